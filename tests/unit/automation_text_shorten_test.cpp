/*
 * Runs shorten_text over ASCII, Korean and emoji text at limits from 100 down to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "automation/login_refusal.hpp"

namespace {

std::string times(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Counted in characters, never cutting one in half.
TEST(ShortenText, CountsCharactersNotBytes) {
  // The ellipsis uses up one character of the limit: "abcdef" at 4 gives "abc…". Limit 1 leaves
  // only the ellipsis, and limit 0 nothing.
  const struct {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"", 100, ""},
      {times("가", 100), 100, times("가", 100)},
      {times("가", 101), 100, times("가", 99) + "…"},
      {"abcdef", 4, "abc…"},
      {"😀😀😀", 2, "😀…"},
      {"ab", 1, "…"},
      {"ab", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automation::shorten_text(c.text, c.limit), c.expected) << c.text << " " << c.limit;
  }
}

}  // namespace
