/*
 * Trims by moving two byte offsets inward, one whole code point at a time, and copies what lies
 * between them. The lead byte tells how long a sequence is, decode turns it into a code point, and
 * the first one that is not white space stops the scan on its side.
 */
#include "automation/text_trim.hpp"

#include <cstdint>

namespace automation {

namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes the code point of `length` bytes at `p`; 0xFFFFFFFF when malformed.
std::uint32_t decode(const unsigned char* p, std::size_t length) {
  constexpr std::uint32_t kInvalid = 0xFFFFFFFF;
  if (length == 1) return p[0] < 0x80 ? p[0] : kInvalid;
  std::uint32_t c = 0;
  if (length == 2 && (p[0] & 0xE0) == 0xC0) {
    c = p[0] & 0x1F;
  } else if (length == 3 && (p[0] & 0xF0) == 0xE0) {
    c = p[0] & 0x0F;
  } else if (length == 4 && (p[0] & 0xF8) == 0xF0) {
    c = p[0] & 0x07;
  } else {
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(p[i])) return kInvalid;
    // Each continuation byte adds six bits: E3 80 80 starts as 3, becomes 0xC0, then 0x3000.
    c = (c << 6) | (p[i] & 0x3F);
  }
  return c;
}

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    const std::size_t length = sequence_length(bytes[begin]);
    // The length is checked before decode runs, so a sequence cut off by the end is not read past
    // it.
    if (length == 0 || begin + length > end || !is_white_space(decode(bytes + begin, length))) {
      break;
    }
    begin += length;
  }
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && is_continuation(bytes[start])) --start;
    const std::size_t length = end - start;
    // The lead byte must announce exactly the bytes stepped over: for "a" and a stray 0x80, start
    // reaches the "a" with length 2 against 1, and trimming stops.
    if (sequence_length(bytes[start]) != length || !is_white_space(decode(bytes + start, length))) {
      break;
    }
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace automation
