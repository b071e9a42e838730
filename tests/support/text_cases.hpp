#pragma once
// The one table of cases for the text rule by which typed names meet page
// texts. The C++ side (text/white_space) runs the cases that are plain text;
// a real-Chromium test runs every case against the selector engine
// (browser/js/text.js, walk.js) and against the C++ side on the text the engine
// reads out of the markup, so the two can never drift apart.
#include <string>
#include <vector>

namespace test_support {

struct Needle {
  std::string text;
  bool equal;     // the same text after the rule (letter case kept)
  bool contains;  // contained after the rule, letter case ignored (locators' rule)
};

struct TextCase {
  const char* what;
  std::string text;  // plain text, or markup when `markup`
  bool markup;
  std::string normalized;
  std::vector<Needle> needles;
};

inline const std::vector<TextCase>& text_rule_cases() {
  static const std::vector<TextCase> all = {
      {"empty", "", false, "", {{"", true, true}, {"a", false, false}}},
      {"plain", "scan", false, "scan", {{"scan", true, true}, {"sca", false, true}}},
      {"outer spaces", "  scan  ", false, "scan", {{" scan", true, true}}},
      {"ASCII controls", "\t\n\r\v\fscan\n", false, "scan", {{"scan", true, true}}},
      {"ideographic space", "\u3000스캔\u3000", false, "스캔", {{"스캔", true, true}}},
      {"no-break space inside",
       "a\u00A0b",
       false,
       "a b",
       {{"a b", true, true}, {"a\u00A0b", true, true}, {"a  b", true, true}, {"ab", false, false}}},
      {"mixed run", "a \u00A0\u3000\u2003 b", false, "a b", {{"a b", true, true}}},
      {"every other White_Space character",
       "\u2000\u200A\u2028\u2029\u202F\u205F\u1680x\u2001",
       false,
       "x",
       {{"x", true, true}}},
      {"next line U+0085 is white space", "a\u0085b\u0085", false, "a b", {{"a b", true, true}}},
      {"U+FEFF is not white space",
       "\uFEFFx\uFEFF",
       false,
       "\uFEFFx\uFEFF",
       {{"x", false, true}, {"\uFEFFx\uFEFF", true, true}}},
      {"U+180E and U+2060 are not white space", "a\u180Eb\u2060", false, "a\u180Eb\u2060", {}},
      {"information separators U+001C..U+001F are not white space",
       "\x1C\x1Dx\x1E\x1F",
       false,
       "\x1C\x1Dx\x1E\x1F",
       {{"x", false, true}}},
      {"zero-width space removed",
       "sc\u200Ban",
       false,
       "scan",
       {{"scan", true, true}, {"sc\u200Ban", true, true}}},
      {"zero-width space inside a run", "a \u200B b\u200B", false, "a b", {{"a b", true, true}}},
      {"only white space", " \u3000\u00A0\u200B ", false, "", {{"", true, true}}},
      {"letter case kept",
       "Scan",
       false,
       "Scan",
       {{"scan", false, true}, {"SCAN", false, true}, {"Scan", true, true}}},
      {"Korean, inner ideographic space",
       "영업\u3000스캔",
       false,
       "영업 스캔",
       {{"영업 스캔", true, true}, {"영업스캔", false, false}}},
      {"pattern characters are plain",
       "a*[x](y)^$\\.",
       false,
       "a*[x](y)^$\\.",
       {{"*[x]", false, true}}},
      {"line break element", "새로<br>고침", true, "새로 고침", {{"새로 고침", true, true}}},
      {"block boundaries",
       "<div>새로</div><div>고침</div>",
       true,
       "새로 고침",
       {{"새로 고침", true, true}, {"새로고침", false, false}}},
      {"paragraph then text", "<p>a</p>b", true, "a b", {{"a b", true, true}}},
      {"inline elements join",
       "<span>새로</span><b>고침</b>",
       true,
       "새로고침",
       {{"새로고침", true, true}}},
      {"nested table in a cell",
       "<table><tr><td><img src='' alt='아이콘'></td><td>\n  scan\n</td></tr></table>",
       true,
       "scan",
       {{"scan", true, true}}},
      {"table cells are separate words",
       "<table><tr><td>my</td><td>scan</td></tr></table>",
       true,
       "my scan",
       {{"myscan", false, false}, {"my scan", true, true}}},
      {"script and style are no text",
       "scan<script>var x = 1;</script><style>p {}</style>",
       true,
       "scan",
       {{"scan", true, true}}},
      {"button input's value", "<input type='button' value='확인'> 누름", true, "확인 누름", {}},
      {"an image's alt text is no text (only a name's)",
       "<img src='' alt='아이콘'>scan",
       true,
       "scan",
       {{"scan", true, true}, {"아이콘", false, false}}},
      {"hidden text is text",
       "<span hidden>숨김</span> 보임",
       true,
       "숨김 보임",
       {{"숨김 보임", true, true}}},
      {"nested inline elements join",
       "<b>주<i>소<span>록</span></i></b>",
       true,
       "주소록",
       {{"주소록", true, true}, {"주소", false, true}}},
      {"entity no-break space", "a&nbsp;&nbsp;b&#x200B;c", true, "a bc", {{"a bc", true, true}}},
      {"a comment in a cell is no text",
       "<span>영업<!-- 메모 -->팀</span>",
       true,
       "영업팀",
       {{"영업팀", true, true}, {"메모", false, false}}},
  };
  return all;
}

}  // namespace test_support
