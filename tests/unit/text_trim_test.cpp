#include <gtest/gtest.h>

#include <string>

#include "text/white_space.hpp"

namespace {

// UTF-8 of one code point.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Every code point that Unicode gives the White_Space property.
constexpr char32_t kWhiteSpace[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                    0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                    0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                    0x2029, 0x202F, 0x205F, 0x3000};

// Characters that look empty, or sit next to white space in the tables,
// without the property.
constexpr char32_t kNotWhiteSpace[] = {0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,   0x86,
                                       0x180E, 0x200B, 0x200C, 0x2060, 0x3001, 0xFEFF, 0x10FFFF};

TEST(WhiteSpace, IsExactlyTheUnicodeWhiteSpaceSet) {
  for (const char32_t c : kWhiteSpace) EXPECT_TRUE(text_rule::is_white_space(c)) << std::hex << +c;
  for (const char32_t c : kNotWhiteSpace) {
    EXPECT_FALSE(text_rule::is_white_space(c)) << std::hex << +c;
  }
}

struct TrimCase {
  std::string input;
  std::string expected;
};

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"", ""},
      {"scan", "scan"},
      {"  scan  ", "scan"},
      {"\t\n\r\v\fscan\n", "scan"},
      {"\u3000스캔\u3000", "스캔"},  // ideographic space
      {"\u00A0a b\u00A0", "a b"},    // no-break space, inner space kept
      {"\u2003\u200A\u2028\u2029\u202F\u205F\u1680\u0085x", "x"},
      {"x\u3000 \u3000", "x"},
      {" \u3000 ", ""},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not white space
      {"a  b", "a  b"},
      {"10.0.0.1", "10.0.0.1"},
      {"  \xff  ", "\xff"},      // malformed UTF-8 is kept
      {"\xe3\x80", "\xe3\x80"},  // truncated U+3000 is kept
      {" \t10.0.0.1 \t", "10.0.0.1"},
      {"10.0.0.1\r\n", "10.0.0.1"},
      {"\v\f10.0.0.1\v\f", "10.0.0.1"},
      {"\u300010.0.0.1\u3000", "10.0.0.1"},
      {"\u00A010.0.0.1\u00A0", "10.0.0.1"},
      {"\u008510.0.0.1", "10.0.0.1"},  // next line
      {"10.0.0.1\u1680", "10.0.0.1"},  // ogham space mark
      {"\u200010.0.0.1\u200A", "10.0.0.1"},
      {"\u202810.0.0.1\u2029", "10.0.0.1"},
      {"\u202F10.0.0.1\u205F", "10.0.0.1"},
      {" \u3000\t\u00A010.0.0.1\r\u3000 ", "10.0.0.1"},
      {" 10.0.0.1 x ", "10.0.0.1 x"},
      {"\u200B10.0.0.1", "\u200B10.0.0.1"},
      {"\uFEFFa", "\uFEFFa"},                      // byte order mark is no white space
      {"\x1Fz\x1F", "\x1Fz\x1F"},                  // information separator is no white space
      {"\xFF \xE3\x80", "\xFF \xE3\x80"},          // ill-formed bytes are content
      {"\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0"},  // an overlong space is no space
      {" \uC7A5 ", "\uC7A5"},
      {" \u3000\r\n", ""},
      {"\t\u3000 스캔 폴더 \u00a0\r\n", "스캔 폴더"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_rule::trim_white_space(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(TrimWhiteSpace, RemovesEveryWhiteSpaceCharacterAtBothEndsAndKeepsItInside) {
  for (const char32_t space : kWhiteSpace) {
    const std::string s = utf8(space);
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(space));
    EXPECT_EQ(text_rule::trim_white_space(s + s + "10.0.0.1" + s), "10.0.0.1");
    EXPECT_EQ(text_rule::trim_white_space("a" + s + "b"), "a" + s + "b");
    EXPECT_EQ(text_rule::trim_white_space(s), "");
  }
}

TEST(TrimWhiteSpace, KeepsCharactersThatOnlyLookEmpty) {
  for (const char32_t other : kNotWhiteSpace) {
    const std::string s = utf8(other);
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(other));
    EXPECT_EQ(text_rule::trim_white_space(s + "x" + s), s + "x" + s);
  }
}

}  // namespace
