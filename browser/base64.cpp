/*
 * Converts between bytes and Base64 text through a small bit buffer: decoding gathers six bits a
 * character and releases a byte once eight are there, encoding packs three bytes into 24 bits and
 * cuts them into four characters.
 */
#include "browser/base64.hpp"

#include <algorithm>
#include <cstdint>

namespace browser::detail {

std::string base64_decode(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int v = value_of(c);
    if (v < 0) break;
    // Older bits run off the top of the unsigned buffer; only the lowest `bits` of them are still
    // to be written.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      const auto b = j < n ? static_cast<std::uint8_t>(bytes[i + j]) : 0;
      group = (group << 8) | b;
    }
    for (std::size_t j = 0; j < 4; ++j) {
      // n input bytes fill n + 1 characters and '=' the rest: "M" becomes "TQ==".
      out.push_back(j <= n ? kAlphabet[(group >> (18 - 6 * j)) & 0x3f] : '=');
    }
  }
  return out;
}

}  // namespace browser::detail
