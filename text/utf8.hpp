#pragma once
// UTF-8 decoding that never throws: a malformed sequence (an overlong form, a
// surrogate, a code point past U+10FFFF, a stray or missing continuation
// byte) is reported as such, one byte long, so that callers keep it as it is.
#include <cstddef>
#include <string>
#include <string_view>

namespace text_rule {

struct Decoded {
  char32_t code_point = 0;  // U+FFFD when malformed
  std::size_t length = 1;   // bytes taken, at least 1
  bool valid = false;
};

// The character that starts at byte `at` of `text` (`at` < text.size()).
Decoded decode_utf8(std::string_view text, std::size_t at);

// `bytes` with every byte left out that is not part of a well-formed sequence,
// for text that comes from other programs. The result is valid UTF-8. Never
// throws but std::bad_alloc.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace text_rule
