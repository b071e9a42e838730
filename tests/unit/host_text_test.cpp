// Decoding helper output, trimming it, and the dotted-quad form.
#include <gtest/gtest.h>

#include <string>

#include "host/dotted_quad.hpp"
#include "host/unicode_text.hpp"

namespace {

// Checks the text steps behind the port parsers: decoding, trimming and the test for a dotted
// quad. Decoding drops the bytes that are not well-formed UTF-8, trimming takes Unicode white
// space off both ends but leaves ill-formed bytes alone, and the quad test accepts only a text
// that is an address form from its first character to its last. The tables pair an input with its
// expected result, and a label names the failing row.
struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;
};

TEST(HostUnicodeText, DecodeKeepsWellFormedTextAndDropsEveryOtherByte) {
  // A broken sequence costs only its own bytes: in "1.2\xE3\x80.3.4" the two bytes go and the dot
  // after them stays, and in "\xC3\xC3\xA9" the second lead byte starts a new character. UTF-8
  // allows only the shortest form, so C0 AF is not read as a slash. ED A0 80 would be the
  // surrogate U+D800 and F4 90 80 80 would be U+110000, past the last code point.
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
      {"surrogate", "x\xED\xA0\x80z", "xz"},
      {"past U+10FFFF", "x\xF4\x90\x80\x80z", "xz"},
      {"lead byte followed by a new lead", "\xC3\xC3\xA9", "\u00E9"},
      // In the Korean code page's bytes for "한글", "\xD1\xB1" happens to be
      // well-formed UTF-8 (U+0471) and stays.
      {"cp949 bytes of Korean", "\xC7\xD1\xB1\xDB 10.0.0.1", "\u0471 10.0.0.1"},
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
  // White space has to be matched as whole characters, not bytes. U+3000 is E3 80 80, so the
  // cut-off E3 80 in the ill-formed row is content and stops the trimming, and so does the byte FF
  // at the front.
  const TrimCase cases[] = {
      {"spaces and tabs", " \t10.0.0.1 \t", "10.0.0.1"},
      {"carriage return and line feed", "10.0.0.1\r\n", "10.0.0.1"},
      {"vertical tab and form feed", "\v\f10.0.0.1\v\f", "10.0.0.1"},
      {"ideographic space U+3000", "\u300010.0.0.1\u3000", "10.0.0.1"},
      {"no-break space U+00A0", "\u00A010.0.0.1\u00A0", "10.0.0.1"},
      {"next line U+0085", "\u008510.0.0.1", "10.0.0.1"},
      {"ogham space mark U+1680", "10.0.0.1\u1680", "10.0.0.1"},
      {"en quad U+2000 and hair space U+200A", "\u200010.0.0.1\u200A", "10.0.0.1"},
      {"line and paragraph separators", "\u202810.0.0.1\u2029", "10.0.0.1"},
      {"narrow no-break U+202F, math space U+205F", "\u202F10.0.0.1\u205F", "10.0.0.1"},
      {"mixed run", " \u3000\t\u00A010.0.0.1\r\u3000 ", "10.0.0.1"},
      {"inner space kept", " 10.0.0.1 x ", "10.0.0.1 x"},
      {"zero width space U+200B is no white space", "\u200B10.0.0.1", "\u200B10.0.0.1"},
      {"byte order mark U+FEFF is no white space", "\uFEFFa", "\uFEFFa"},
      {"information separator U+001F is no white space", "\x1Fz\x1F", "\x1Fz\x1F"},
      {"ill-formed byte is content", "\xFF \xE3\x80", "\xFF \xE3\x80"},
      {"hangul kept whole", " \uC7A5 ", "\uC7A5"},
      {"only white space", " \u3000\r\n", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(host::trim_white_space(c.text)), c.trimmed) << c.what;
  }
}

TEST(HostUnicodeText, WhiteSpaceIsExactlyTheUnicodeWhiteSpaceSet) {
  const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                            0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Most of these sit just outside a white-space range: 0x08 and 0x0E around 0x09 to 0x0D, 0x84
  // and 0x86 around 0x85, and 0x200B right after 0x200A.
  const char32_t other[] = {0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,   0x86,
                            0x180E, 0x200B, 0x200C, 0x2060, 0x3001, 0xFEFF, 0x10FFFF};
  // The unary plus turns the character into a plain integer, so that a failure prints its code
  // point in hexadecimal.
  for (const char32_t c : white) EXPECT_TRUE(host::is_unicode_white_space(c)) << std::hex << +c;
  for (const char32_t c : other) EXPECT_FALSE(host::is_unicode_white_space(c)) << std::hex << +c;
}

TEST(HostDottedQuad, MatchesFourGroupsOfOneToThreeDigitsAndNothingElse) {
  const char* matching[] = {"192.168.0.5", "0.0.0.0",         "1.2.3.4",
                            "300.1.1.1",   "999.999.999.999", "010.001.000.1"};
  // The final line feed has to be refused too, which a pattern ending in $ lets through in some
  // regex dialects, and only ASCII digits count, so the fullwidth one fails.
  const char* other[] = {"",         "1.2.3",       "1.2.3.4.5", "1234.1.1.1",      "1.2.3.4 ",
                         " 1.2.3.4", "1.2.3.4\n",   "1..3.4",    ".1.2.3",          "1.2.3.",
                         "a.b.c.d",  "1.2.3.4a",    "1,2,3,4",   "printer.example", "::1",
                         "-1.2.3.4", "\uFF11.2.3.4" /* fullwidth digit one */};
  for (const char* text : matching) EXPECT_TRUE(host::is_dotted_quad(text)) << text;
  for (const char* text : other) EXPECT_FALSE(host::is_dotted_quad(text)) << text;
}

}  // namespace
