/*
 * Fills page templates: {{name}} inserts an escaped value, {{{name}}} a raw one, {{#name}} opens a
 * section shown when the flag is set and {{^name}} one shown when it is not. render_into copies
 * text up to the next tag, and calls itself for the body of a shown section. A missing value or an
 * unbalanced tag throws std::invalid_argument.
 */
#include "printer_sim/html_template.hpp"

#include <algorithm>
#include <stdexcept>

#include "printer_sim/html_escape.hpp"

namespace printer_sim {

namespace {

// Finds the {{/name}} that closes a section opened just before `from`,
// skipping nested sections of the same name.
std::size_t find_section_end(std::string_view text, std::size_t from, std::string_view name) {
  const std::string open_set = "{{#" + std::string(name) + "}}";
  const std::string open_unset = "{{^" + std::string(name) + "}}";
  const std::string close = "{{/" + std::string(name) + "}}";
  int depth = 1;
  std::size_t pos = from;
  while (true) {
    std::size_t next_close = text.find(close, pos);
    if (next_close == std::string_view::npos) {
      throw std::invalid_argument("unclosed section '" + std::string(name) + "'");
    }
    // When neither opening is found, min gives npos, the largest value, and the closing tag is
    // taken.
    std::size_t next_open = std::min(text.find(open_set, pos), text.find(open_unset, pos));
    if (next_open < next_close) {
      ++depth;
      // Both opening forms have the same length, so one size serves for either.
      pos = next_open + open_set.size();
      continue;
    }
    // For the name a, "x{{#a}}y{{/a}}z{{/a}}" takes depth from 1 to 2, back to 1 and then to 0, so
    // the second closing tag is returned.
    if (--depth == 0) return next_close;
    pos = next_close + close.size();
  }
}

const std::string& value_of(const TemplateData& data, std::string_view name) {
  auto it = data.values.find(name);
  if (it == data.values.end()) {
    // Throws instead of inserting nothing, so a handler that forgets a value fails visibly.
    throw std::invalid_argument("no value for '" + std::string(name) + "'");
  }
  return it->second;
}

void render_into(std::string& out, std::string_view text, const TemplateData& data) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      return;
    }
    out.append(text.substr(pos, open - pos));
    const bool raw = text.compare(open, 3, "{{{") == 0;
    const std::string_view closing = raw ? "}}}" : "}}";
    const std::size_t name_start = open + (raw ? 3 : 2);
    const std::size_t close = text.find(closing, name_start);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed placeholder");
    // The tag is used exactly as written: blanks inside the braces become part of the name.
    std::string_view tag = text.substr(name_start, close - name_start);
    const std::size_t after = close + closing.size();
    if (!raw && !tag.empty() && (tag[0] == '#' || tag[0] == '^')) {
      const std::string_view name = tag.substr(1);
      const std::size_t end = find_section_end(text, after, name);
      const bool set = data.flags.count(name) > 0;
      // Shown for '#' with the flag set and for '^' with it unset. A hidden body is skipped
      // unread, so values used only there may be missing.
      if (set == (tag[0] == '#')) render_into(out, text.substr(after, end - after), data);
      pos = end + name.size() + 5;  // "{{/" + name + "}}"
      continue;
    }
    if (!raw && !tag.empty() && tag[0] == '/') {
      throw std::invalid_argument("unopened section '" + std::string(tag.substr(1)) + "'");
    }
    // Values go straight to the output and are not scanned again, so "{{" in an entry's name stays
    // plain text.
    out += raw ? value_of(data, tag) : escape_html(value_of(data, tag));
    pos = after;
  }
}

}  // namespace

std::string render_template(std::string_view text, const TemplateData& data) {
  std::string out;
  out.reserve(text.size());
  render_into(out, text, data);
  return out;
}

}  // namespace printer_sim
