#include <gtest/gtest.h>

#include <string>

#include "text/white_space.hpp"

namespace {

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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_rule::trim_white_space(c.input), c.expected) << "input: " << c.input;
  }
}

}  // namespace
