// Decoding helper output, trimming it, and the dotted-quad form.
#include <gtest/gtest.h>

#include <string>

#include "host/dotted_quad.hpp"
#include "host/unicode_text.hpp"

namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(HostUnicodeText, DecodeKeepsWellFormedTextAndDropsEveryOtherByte) {
  const DecodeCase cases[] = {
      {"ascii", "10.0.0.1\r\n", "10.0.0.1\r\n"},
      {"hangul and ideographic space", "\xEC\x9E\xA5\xEC\xB9\x98\xE3\x80\x80",
       "\xEC\x9E\xA5\xEC\xB9\x98\xE3\x80\x80"},
      {"four-byte sequence", "a\xF0\x9F\x96\xA8z", "a\xF0\x9F\x96\xA8z"},
      {"stray continuation byte", "10.0\x80.0.1", "10.0.0.1"},
      {"invalid bytes 0xFF and 0xFE", "\xFF" "1.2.3.4\xFE", "1.2.3.4"},
      {"truncated sequence before ascii", "1.2\xE3\x80.3.4", "1.2.3.4"},
      {"truncated sequence at the end", "1.2.3.4\xF0\x9F\x96", "1.2.3.4"},
      {"overlong slash", "a\xC0\xAF" "b", "ab"},
      {"overlong three-byte", "a\xE0\x80\xAF" "b", "ab"},
      {"surrogate", "a\xED\xA0\x80" "b", "ab"},
      {"past U+10FFFF", "a\xF4\x90\x80\x80" "b", "ab"},
      {"lead byte followed by a new lead", "\xC3\xC3\xA9", "\xC3\xA9"},
      // "\xD1\xB1" happens to be well-formed (U+0471) and stays.
      {"cp949 bytes of Korean", "\xC7\xD1\xB1\xDB 10.0.0.1", "\xD1\xB1 10.0.0.1"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::decode_utf8_lossy(c.bytes), c.text) << c.what;
  }
}

struct TrimCase {
  const char* what;
  std::string text;
  std::string trimmed;
};

TEST(HostUnicodeText, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"spaces and tabs", " \t10.0.0.1 \t", "10.0.0.1"},
      {"carriage return and line feed", "10.0.0.1\r\n", "10.0.0.1"},
      {"vertical tab and form feed", "\v\f10.0.0.1\v\f", "10.0.0.1"},
      {"ideographic space U+3000", "\xE3\x80\x80" "10.0.0.1\xE3\x80\x80", "10.0.0.1"},
      {"no-break space U+00A0", "\xC2\xA0" "10.0.0.1\xC2\xA0", "10.0.0.1"},
      {"next line U+0085", "\xC2\x85" "10.0.0.1", "10.0.0.1"},
      {"ogham space mark U+1680", "10.0.0.1\xE1\x9A\x80", "10.0.0.1"},
      {"en quad U+2000 and hair space U+200A", "\xE2\x80\x80" "10.0.0.1\xE2\x80\x8A", "10.0.0.1"},
      {"line and paragraph separators", "\xE2\x80\xA8" "10.0.0.1\xE2\x80\xA9", "10.0.0.1"},
      {"narrow no-break U+202F, math space U+205F", "\xE2\x80\xAF" "10.0.0.1\xE2\x81\x9F",
       "10.0.0.1"},
      {"inner space kept", " 10.0.0.1 x ", "10.0.0.1 x"},
      {"zero width space U+200B is no white space", "\xE2\x80\x8B" "10.0.0.1",
       "\xE2\x80\x8B" "10.0.0.1"},
      {"byte order mark U+FEFF is no white space", "\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a"},
      {"information separator U+001F is no white space", "\x1F" "a\x1F", "\x1F" "a\x1F"},
      {"ill-formed byte is content", "\xFF \xE3\x80", "\xFF \xE3\x80"},
      {"hangul kept whole", " \xEC\x9E\xA5 ", "\xEC\x9E\xA5"},
      {"only white space", " \xE3\x80\x80\r\n", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(host::trim_white_space(c.text)), c.trimmed) << c.what;
  }
}

TEST(HostUnicodeText, WhiteSpaceIsExactlyTheUnicodeWhiteSpaceSet) {
  const char32_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000,
                            0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  const char32_t other[] = {0x08, 0x0E, 0x1C, 0x1F, 0x21, 0x84, 0x86, 0x180E, 0x200B,
                            0x200C, 0x2060, 0x3001, 0xFEFF, 0x10FFFF};
  for (const char32_t c : white) EXPECT_TRUE(host::is_unicode_white_space(c)) << std::hex << +c;
  for (const char32_t c : other) EXPECT_FALSE(host::is_unicode_white_space(c)) << std::hex << +c;
}

TEST(HostDottedQuad, MatchesFourGroupsOfOneToThreeDigitsAndNothingElse) {
  const char* matching[] = {"192.168.0.5", "0.0.0.0", "1.2.3.4", "300.1.1.1", "999.999.999.999",
                            "010.001.000.1"};
  const char* other[] = {"",           "1.2.3",        "1.2.3.4.5",  "1234.1.1.1",
                         "1.2.3.4 ",   " 1.2.3.4",     "1.2.3.4\n",  "1..3.4",
                         ".1.2.3",     "1.2.3.",       "a.b.c.d",    "1.2.3.4a",
                         "1,2,3,4",    "printer.example", "::1",     "-1.2.3.4",
                         "\xEF\xBC\x91.2.3.4" /* fullwidth digit one */};
  for (const char* text : matching) EXPECT_TRUE(host::is_dotted_quad(text)) << text;
  for (const char* text : other) EXPECT_FALSE(host::is_dotted_quad(text)) << text;
}

}  // namespace
