#pragma once
// UTF-8 text as it comes from other programs: decoding that never fails, and
// trimming by Unicode's own notion of white space.
#include <string>
#include <string_view>

namespace host {

// Decodes `bytes` as UTF-8 and leaves out every byte that is not part of a
// well-formed sequence (overlong forms, surrogates and values past U+10FFFF
// are ill-formed). The result is valid UTF-8. Never throws but std::bad_alloc.
std::string decode_utf8_lossy(std::string_view bytes);

// True for the code points that have Unicode's White_Space property
// (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000).
bool is_unicode_white_space(char32_t code_point);

// `text` without Unicode white space at either end. Ill-formed bytes count as
// content, not as space. The view points into `text`.
std::string_view trim_white_space(std::string_view text);

}  // namespace host
