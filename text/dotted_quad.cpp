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
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3) return false;
  }
  return at == text.size();
}

}  // namespace text_rule
