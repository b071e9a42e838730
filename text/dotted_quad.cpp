/*
 * Checks addresses and rewrites them purely as text, so a group is never converted to a number and
 * cannot overflow. The canonical form relies on the check having passed first.
 */
#include "text/dotted_quad.hpp"

#include <cstddef>

namespace text_rule {

bool is_dotted_quad(std::string_view text) {
  std::size_t at = 0;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      if (at == text.size() || text[at] != '.') return false;
      ++at;
    }
    std::size_t digits = 0;
    // Stops after a fourth digit, which is enough to reject the group below.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3) return false;
  }
  return at == text.size();
}

std::optional<std::string> canonical_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const std::size_t first = digits.find_first_not_of('0');
  // All zeros leave nothing to keep, so one "0" stands for them.
  return std::string(first == std::string_view::npos ? std::string_view("0")
                                                     : digits.substr(first));
}

std::optional<std::string> canonical_dotted_quad(std::string_view text) {
  if (!is_dotted_quad(text)) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  for (int group = 0; group < 4; ++group) {
    const std::size_t end = group < 3 ? text.find('.', start) : text.size();
    if (group > 0) out += '.';
    // Dereferencing is valid because the check guarantees one to three digits here.
    out += *canonical_decimal(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace text_rule
