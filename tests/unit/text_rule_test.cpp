/*
 * Checks the text rules on plain strings: normalizing white space, comparing texts, and decoding
 * the UTF-8 beneath them. The first test runs a table shared through the test support header, the
 * second feeds malformed bytes to the normalizer, and the last calls the decoder directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_cases.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace {

TEST(TextRule, PlainCasesOfTheSharedTable) {
  int run = 0;
  for (const auto& c : test_support::text_rule_cases()) {
    if (c.markup) continue;
    ++run;
    EXPECT_EQ(text_rule::normalize(c.text), c.normalized) << c.what;
    for (const auto& needle : c.needles) {
      EXPECT_EQ(text_rule::same_text(c.text, needle.text), needle.equal)
          << c.what << ", needle '" << needle.text << "'";
    }
  }
  // Guards against an empty run: if the table were nearly all markup cases, the loop would skip
  // them and still pass.
  EXPECT_GT(run, 10);
}

struct BytesCase {
  const char* what;
  std::string input;
  std::string normalized;
};

// Malformed UTF-8 is never white space and passes through byte for byte.
TEST(TextRule, MalformedBytesAreKept) {
  const BytesCase cases[] = {
      {"lone continuation byte", " \x80 ", "\x80"},
      {"invalid lead byte", "a \xff  b", "a \xff b"},
      {"truncated ideographic space", "x \xe3\x80", "x \xe3\x80"},
      {"overlong space is no space", "\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0"},
      {"overlong no-break space", "a\xe0\x82\xa0z", "a\xe0\x82\xa0z"},
      {"encoded surrogate", "\xed\xa0\x80 ", "\xed\xa0\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_rule::normalize(c.input), c.normalized) << c.what;
  }
}

TEST(Utf8, DecodesAndRejects) {
  EXPECT_EQ(text_rule::decode_utf8("\u3000", 0).code_point, U'\u3000');
  EXPECT_EQ(text_rule::decode_utf8("\u3000", 0).length, 3u);
  EXPECT_EQ(text_rule::decode_utf8("\U0001F4E0", 0).code_point, U'\U0001F4E0');
  EXPECT_FALSE(text_rule::decode_utf8("\xf4\x90\x80\x80", 0).valid);  // past U+10FFFF
  EXPECT_FALSE(text_rule::decode_utf8("\xc1\xbf", 0).valid);          // overlong
  // A truncated sequence has length 1, not 2, so a caller that moves on by the length looks at the
  // next byte afresh.
  EXPECT_EQ(text_rule::decode_utf8("\xe3\x80", 0).length, 1u);
}

}  // namespace
