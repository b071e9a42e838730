/*
 * Walks UTF-8 text one decoded character at a time, forward, to trim it or reduce it to a form
 * that can be compared. Both walks step by the decoded length, which is at least 1 even for a
 * malformed byte, so they end.
 */
#include "text/white_space.hpp"

#include "text/utf8.hpp"

namespace text_rule {

namespace {

constexpr char32_t kZeroWidthSpace = 0x200B;

bool white_at(std::string_view text, std::size_t at, std::size_t* length) {
  const Decoded d = decode_utf8(text, at);
  *length = d.length;
  return d.valid && is_white_space(d.code_point);
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t length = 0;
  while (begin < text.size() && white_at(text, begin, &length)) begin += length;
  // The end is found going forward: a malformed tail cannot be misread when
  // decoding only ever starts at a character boundary.
  std::size_t end = begin;
  // Inner white space is passed over but kept once a later character moves the end: "a b " gives
  // 1, then 3, and the last space leaves it at 3.
  for (std::size_t at = begin; at < text.size(); at += length) {
    if (!white_at(text, at, &length)) end = at + length;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string normalize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_utf8(text, at);
    if (d.valid && is_white_space(d.code_point)) {
      // A space is only noted here and written before the next kept character, so leading and
      // trailing runs vanish. U+200B leaves the note standing, so space, U+200B, space still gives
      // one space.
      pending_space = !out.empty();
    } else if (!(d.valid && d.code_point == kZeroWidthSpace)) {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(text.substr(at, d.length));
    }
    at += d.length;
  }
  return out;
}

bool same_text(std::string_view a, std::string_view b) {
  return normalize(a) == normalize(b);
}

}  // namespace text_rule
