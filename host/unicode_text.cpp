/*
 * Works on UTF-8 one sequence at a time: decode_at either yields a code point with its length or
 * refuses the bytes at that position. The lossy decoder copies accepted sequences unchanged and
 * steps over refused bytes singly. Trimming walks inward from both ends and stops at the first
 * thing that is not white space, refused bytes included.
 */
#include "host/unicode_text.hpp"

#include <cstddef>
#include <optional>

namespace host {
namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The well-formed sequence that starts at `at`, following the table of
// well-formed byte sequences in the Unicode standard.
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the refusal below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    if (byte < low || byte > high) return std::nullopt;
    // The narrowed bounds hold for the second byte only; later ones may use the full continuation
    // range.
    low = 0x80;
    high = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return Decoded{code_point, length};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (const auto decoded = decode_at(bytes, at)) {
      text.append(bytes.substr(at, decoded->length));
      at += decoded->length;
    } else {
      // Dropping one byte and starting again at the next drops exactly the
      // ill-formed part: a stray continuation byte never begins a sequence.
      ++at;
    }
  }
  return text;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto decoded = decode_at(text, begin);
    if (!decoded || !is_unicode_white_space(decoded->code_point)) break;
    begin += decoded->length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    // Looks back for the lead byte, at most four bytes from `end`: for E3 80 80 (U+3000) it stops
    // at E3.
    while (start > begin && end - start < 4 &&
           is_continuation(static_cast<unsigned char>(text[start]))) {
      --start;
    }
    const auto decoded = decode_at(text, start);
    // The sequence must reach exactly to `end`. With a space followed by a stray 0x80, the space
    // decodes to length 1 but two bytes remain, so both stay.
    if (!decoded || start + decoded->length != end ||
        !is_unicode_white_space(decoded->code_point)) {
      break;
    }
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace host
