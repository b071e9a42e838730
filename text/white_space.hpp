#pragma once
// The one rule by which names on a page are compared with the name the
// operator typed. The selector engine (browser/js/text.js) applies the same
// rule to the texts it matches; one table of cases checks both.
//
// White space is what Unicode's White_Space property names: U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000. U+200B (zero-width space) is invisible and is removed;
// U+FEFF is not white space and stays. Letter case is kept.
//
// None of these functions throws. Malformed UTF-8 is never white space and is
// kept byte for byte.
#include <string>
#include <string_view>

namespace text_rule {

bool is_white_space(char32_t code_point);

// `text` without white space at either end.
std::string trim_white_space(std::string_view text);

// Trimmed, every run of white space replaced by one space, U+200B removed.
std::string normalize(std::string_view text);

// Whether two texts are equal after normalize().
bool same_text(std::string_view a, std::string_view b);

}  // namespace text_rule
