// Text from a printer inside our lines: nothing in it may start a line, hide
// or reorder part of the line, or drive the terminal; ordinary text stays as
// it is; the bound counts characters and never cuts one.
#include <gtest/gtest.h>

#include <string>

#include "text/printer_text.hpp"

namespace {

// Appends whole pieces, so a character of several bytes is never split. A count of zero or less
// gives an empty string.
std::string times(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Starts with a line break, which would put the rest on a line of its own if it were printed
// unchanged.
const std::string kFakeLine = "\n[22:50:00] ✅ 수정 완료(로그아웃 포함)";

TEST(PrinterText, EscapesWhatCouldBreakOrDisguiseALine) {
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"ordinary Korean text", "항목을 선택하세요. (scan_01) \\\\fs\\a \"q\" 'x'",
       "항목을 선택하세요. (scan_01) \\\\fs\\a \"q\" 'x'"},
      {"a fake log line does not start a line", kFakeLine,
       " [22:50:00] ✅ 수정 완료(로그아웃 포함)"},
      {"CRLF and a lone CR are one space each", "a\r\nb\rc\n\nd", "a b c  d"},
      {"tabs", "a\tb", "a b"},
      {"terminal escape that hides the rest", "scan\x1b[8mhidden", "scan\\x1b[8mhidden"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"other C0 controls and DEL", "\x07\x08\x0b\x0c\x7f", "\\x07\\x08\\x0b\\x0c\\x7f"},
      {"C1 controls and NEL",
       "a\xc2\x85"
       "b\xc2\x9b"
       "c",
       "a\\u0085b\\u009bc"},
      {"right-to-left override", "scan\u202Egpj.exe", "scan\\u202egpj.exe"},
      {"embeddings, isolates, marks",
       "\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C",
       "\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069\\u200e\\u200f\\u061c"},
      {"line and paragraph separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
      {"invalid UTF-8", "a\xff\xc3(b\xe3\x80", "a\\xff\\xc3(b\\xe3\\x80"},
      {"emoji and ideographic space kept", "📠\u3000스캔 👩‍💻",
       "📠\u3000스캔 👩‍💻"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_rule::printer_text(c.text), c.shown) << c.what;
    // For these short texts both functions must agree; they differ only in the limit on length, as
    // the next test shows.
    EXPECT_EQ(text_rule::printer_name(c.text), c.shown) << c.what;
  }
}

TEST(PrinterText, CutsAtTheLimitInCharactersWithAnEllipsis) {
  // The ellipsis counts towards the limit: 250 characters at a limit of 200 become 199 and the
  // ellipsis, while exactly 200 stay whole. An escape counts as the four characters it shows. At
  // limit 5, "ab" and an escape would need six, so the cut falls before the escape; at limit 6
  // they just fit. One \xff with the ellipsis makes exactly five.
  const struct {
    std::string text;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {times("가", 250), 200, times("가", 199) + "…"},
      {times("가", 200), 200, times("가", 200)},
      {times("가", 201), 200, times("가", 199) + "…"},
      {"abcdef", 4, "abc…"},
      {"😀😀😀", 2, "😀…"},
      {"ab", 1, "…"},
      {"a", 1, "a"},
      {"ab", 0, ""},
      {"", 5, ""},
      // An escape is never cut in half.
      {"ab\x1b"
       "cd",
       5, "ab…"},
      {"ab\x1b", 6, "ab\\x1b"},
      {"\xff\xff", 5, "\\xff…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_rule::printer_text(c.text, c.limit), c.shown) << c.text << " " << c.limit;
  }
  // Without a limit argument printer_text cuts at 200 characters, whereas printer_name does not
  // cut even 10000.
  EXPECT_EQ(text_rule::printer_text(times("x", 300)), times("x", 199) + "…");
  EXPECT_EQ(text_rule::printer_name(times("가", 10000)), times("가", 10000));
}

// Line breaks, tabs and CRLF pass here, unlike in printer_text, because these messages may span
// lines. A CR without LF is escaped, since a terminal would go back and write over the line.
TEST(PrinterText, OurOwnMessagesKeepTheirLinesAndLoseOnlyControls) {
  const std::string two_lines =
      "이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.\n다음 경로를 확인하세요:\tC:\\x";
  EXPECT_EQ(text_rule::without_controls(two_lines), two_lines);
  EXPECT_EQ(text_rule::without_controls("a\r\nb"), "a\r\nb");
  EXPECT_EQ(text_rule::without_controls("a\rb"), "a\\x0db");
  EXPECT_EQ(text_rule::without_controls("at \"<div class=\"x\x1b[2J\">\" \u202Eabc\xff"),
            "at \"<div class=\"x\\x1b[2J\">\" \\u202eabc\\xff");
  EXPECT_EQ(text_rule::without_controls(times("가", 5000)), times("가", 5000));
}

}  // namespace
