#pragma once
// Fills the page files: {{name}} inserts a value HTML-escaped, {{{name}}}
// inserts it as it is (markup built and escaped by the caller),
// {{#flag}}...{{/flag}} keeps its content only when the flag is set,
// {{^flag}}...{{/flag}} only when it is not.
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace printer_sim {

struct TemplateData {
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;
};

// Throws std::invalid_argument on a name without a value or an unclosed
// section: the pages are ours, so either is a bug.
std::string render_template(std::string_view text, const TemplateData& data);

}  // namespace printer_sim
