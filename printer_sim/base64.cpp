/*
 * Decodes padded base64 in groups of four characters, each giving three bytes, or fewer in a
 * padded last group. Any bad length, character or padding refuses the whole text; an empty text
 * decodes to an empty string.
 */
#include "printer_sim/base64.hpp"

namespace printer_sim {

namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only in the last two places of the last group; elsewhere '=' reaches sextet
      // and is refused as an unknown character.
      if (c == '=' && last && k >= 2) {
        values[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after '='
      values[k] = sextet(c);
      if (values[k] < 0) return std::nullopt;
    }
    // "QUI=" has the values 16, 20, 8 and 0, which join to 0x414200; with one padding character
    // the first two bytes are kept, giving "AB".
    const unsigned bits = (unsigned(values[0]) << 18) | (unsigned(values[1]) << 12) |
                          (unsigned(values[2]) << 6) | unsigned(values[3]);
    out += static_cast<char>((bits >> 16) & 0xFF);
    if (padding < 2) out += static_cast<char>((bits >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

}  // namespace printer_sim
