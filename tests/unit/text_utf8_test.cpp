// Decoding text that other programs print: well-formed UTF-8 is kept, every
// other byte is left out.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.hpp"

namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(Utf8Lossy, KeepsWellFormedTextAndDropsEveryOtherByte) {
  const DecodeCase cases[] = {
      {"ascii", "10.0.0.1\r\n", "10.0.0.1\r\n"},
      {"hangul and ideographic space", "\uC7A5\uCE58\u3000", "\uC7A5\uCE58\u3000"},
      {"four-byte sequence", "a\U0001F5A8z", "a\U0001F5A8z"},
      {"stray continuation byte", "10.0\x80.0.1", "10.0.0.1"},
      {"invalid bytes 0xFF and 0xFE", "1.2\xFF.3.4\xFE", "1.2.3.4"},
      {"truncated sequence before ascii", "1.2\xE3\x80.3.4", "1.2.3.4"},
      {"truncated sequence at the end", "1.2.3.4\xF0\x9F\x96", "1.2.3.4"},
      {"overlong slash", "x\xC0\xAFz", "xz"},
      {"overlong three-byte", "x\xE0\x80\xAFz", "xz"},
      {"overlong space", "x\xC0\xA0z", "xz"},
      {"surrogate", "x\xED\xA0\x80z", "xz"},
      {"past U+10FFFF", "x\xF4\x90\x80\x80z", "xz"},
      {"lead byte F5", "x\xF5\x80\x80\x80z", "xz"},
      {"lead byte followed by a new lead", "\xC3\xC3\xA9", "\u00E9"},
      // In the Korean code page's bytes for "한글", "\xD1\xB1" happens to be
      // well-formed UTF-8 (U+0471) and stays.
      {"cp949 bytes of Korean", "\xC7\xD1\xB1\xDB 10.0.0.1", "\u0471 10.0.0.1"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_rule::decode_utf8_lossy(c.bytes), c.text) << c.what;
  }
}

}  // namespace
