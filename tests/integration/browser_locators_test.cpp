// Lookups by role and accessible name, by text and by title, evaluated in the
// page: which element each one finds.
#include <gtest/gtest.h>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;
using test_support::text_of;

namespace {

// Every candidate carries data-id; a lookup's result is the data-id of what
// it found first ("" when it finds nothing).
constexpr const char* kRoles = R"HTML(<html><body>
  <a href="javascript:void(0)" data-id="link-img"><img src="x.gif" alt="">주소록</a>
  <a data-id="anchor-no-href">주소록</a>
  <a href="#" role="button" data-id="link-as-button">장치 관리</a>
  <input type="button" value="다음으로 이동" data-id="input-button">
  <input type="submit" value="로그인" data-id="input-submit">
  <button data-id="button-el"><img src="y.gif" alt="확인 아이콘"> 확인</button>
  <input type="checkbox" id="folder" data-id="checkbox-label-for"><label for="folder">폴더 수신처</label>
  <label><input type="radio" name="p" data-id="radio-wrapped"> FTP 프로토콜</label>
  <input type="radio" name="p" aria-label="SMB" data-id="radio-aria">
  <span style="display:none"><a href="#" data-id="hidden-link">숨김 링크</a></span>
  <a href="#" title="도움말" data-id="link-title-only"></a>
</body></html>)HTML";

// Only the first match is compared with expected, so document order in kRoles matters: link-img
// stands before anchor-no-href, which shows the same text.
struct RoleCase {
  Role role;
  const char* name;
  bool exact;
  const char* expected;  // data-id, or "" for no match
};

// The rows cover the places a name can come from: an element's text, an input's value, a label
// tied by for, a label wrapped around the input, aria-label and title. The two rows for "장치 관리"
// belong together: the same element must be missed as a link and found as a button.
const RoleCase kRoleCases[] = {
    RoleCase{Role::Link, "주소록", false, "link-img"},  // img beside the text
    RoleCase{Role::Link, "장치 관리", false, ""},       // explicit role wins
    RoleCase{Role::Button, "장치 관리", false, "link-as-button"},
    RoleCase{Role::Button, "다음으로 이동", false, "input-button"},
    RoleCase{Role::Button, "로그인", true, "input-submit"},
    RoleCase{Role::Button, "확인", false, "button-el"},  // name includes img alt
    RoleCase{Role::Button, "확인", true, ""},            // "확인 아이콘 확인" != "확인"
    RoleCase{Role::Checkbox, "폴더 수신처", false, "checkbox-label-for"},
    RoleCase{Role::Radio, "FTP", false, "radio-wrapped"},  // part of its label
    RoleCase{Role::Radio, "ftp", false, "radio-wrapped"},  // not exact: any case
    RoleCase{Role::Radio, "FTP", true, ""},
    RoleCase{Role::Radio, "SMB", false, "radio-aria"},
    RoleCase{Role::Link, "숨김 링크", false, ""},  // hidden elements skipped
    RoleCase{Role::Link, "도움말", false, "link-title-only"}};

// One lookup by text in the /text page; expected is a data-id as in RoleCase, with "" for no
// match.
struct TextCase {
  const char* text;
  bool exact;
  const char* expected;
};

// "FTP" without exact fits both ftp-exact and ftp-long, and the earlier cell is the one expected.
// "완료됨" must give the b element, not the cell around it. "새로 고침" has one plain space while the
// page has two U+3000 there, so both rows need runs of white space to count as a single space.
const TextCase kTextCases[] = {
    TextCase{"SMB", false, "smb"},         TextCase{"FTP", true, "ftp-exact"},
    TextCase{"FTP", false, "ftp-exact"},   TextCase{"FTP 프로토콜", true, "ftp-long"},
    TextCase{"완료됨", false, "done-b"},   TextCase{"새로 고침", false, "spaced"},
    TextCase{"새로 고침", true, "spaced"}, TextCase{"없음", false, ""}};

// The base supplies server_ and page(). Each test adds its routes to server_ before it navigates,
// since the page is requested at that moment.
class BrowserLocators : public test_support::BrowserTest {};

TEST_F(BrowserLocators, FindsByRoleAndAccessibleName) {
  server_.add("/roles", kRoles);
  page().navigate(server_.url("/roles"));
  for (const auto& c : kRoleCases) {
    // A failed EXPECT lets the loop go on, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string(browser::role_name(c.role)) + " " + c.name +
                 (c.exact ? " exact" : ""));
    // An empty result is turned into '' inside the page, because reading dataset from els[0] of an
    // empty list would throw instead of giving the "" that the table expects.
    const auto found = page()
                           .get_by_role(c.role, c.name, c.exact)
                           .evaluate_all("(els) => els.length ? els[0].dataset.id : ''");
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(BrowserLocators, FindsTheInnermostElementWithTheText) {
  // The spaces around FTP in its cell are deliberate: the exact lookup of "FTP" has to ignore
  // them.
  server_.add("/text", R"HTML(<html><body><table><tr>
      <td data-id="td-smb"><span data-id="smb">SMB</span> 설정</td>
      <td data-id="ftp-exact"> FTP </td>
      <td data-id="ftp-long">FTP 프로토콜</td>
      <td data-id="done">상태: <b data-id="done-b">완료됨</b></td>
      <td data-id="spaced">새로&#x3000;&#x3000;고침</td>
    </tr></table><script>var hidden = "완료됨";</script></body></html>)HTML");
  page().navigate(server_.url("/text"));
  for (const auto& c : kTextCases) {
    SCOPED_TRACE(std::string(c.text) + (c.exact ? " exact" : ""));
    const auto found = page()
                           .get_by_text(c.text, c.exact)
                           .evaluate_all("(els) => els.length ? els[0].dataset.id : ''");
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(BrowserLocators, NamesWithMetacharactersMatchAsPlainText) {
  // These hold quotes, backslashes, a closing script tag, and regular expression, selector and
  // template literal syntax. A name spliced unescaped into a script or selector would change the
  // query or break it.
  const std::vector<std::string> names = {"it's \"quoted\"", R"(back\slash\)", "</script><b>x</b>",
                                          "*[]()^$.+?{}|",   "a:has(b) > c",   "이름\u3000전각",
                                          "😀 emoji",         "${x}`y`"};
  std::string rows;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each row has exactly one cell, so the i-th td on the page lies in the row whose data-id is
    // i. The script that fills in the names relies on this.
    rows += "<tr data-id='" + std::to_string(i) + "'><td></td></tr>";
  }
  server_.add("/names", "<table id=t>" + rows + "</table>");
  page().navigate(server_.url("/names"));
  // Put each name in as data, so that the markup holds it literally.
  page().evaluate(
      "(names) => names.forEach((n, i) => document.querySelectorAll('td')[i].textContent = n)",
      names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // The name sits in the td while the filter is applied to the tr, so text of descendants has to
    // count.
    const auto row = page().locator("#t tr").filter_has_text(names[i]);
    EXPECT_EQ(row.count(), 1);
    EXPECT_EQ(row.evaluate_all("(els) => els[0].dataset.id"), std::to_string(i));
    // A count of one also shows that the row and table around the cell, which contain the same
    // text, are not counted as matches.
    EXPECT_EQ(page().get_by_text(names[i], true).count(), 1);
  }
}

// Each button writes its own word to the title, so the title tells which of the three equal
// buttons was pressed.
TEST_F(BrowserLocators, SeveralMatchesActOnTheFirstVisibleOne) {
  server_.add("/many", R"HTML(<body>
      <button style="display:none" onclick="document.title='hidden'">확인</button>
      <button onclick="document.title='first-visible'">확인</button>
      <button onclick="document.title='second-visible'">확인</button></body>)HTML");
  page().navigate(server_.url("/many"));
  page().locator("button").click({.timeout = kSucceedsWithin});
  EXPECT_EQ(page().evaluate("() => document.title"), "first-visible");
  // nth counts hidden elements too: index 0 is the hidden button, 1 the first visible one and 2
  // the second visible one.
  page().locator("button").nth(2).click({.timeout = kSucceedsWithin});
  EXPECT_EQ(page().evaluate("() => document.title"), "second-visible");
  EXPECT_EQ(page().locator("button").count(), 3);
  EXPECT_EQ(page().locator("button").first().count(), 1);
}

TEST_F(BrowserLocators, NarrowingByCssAndTextInsideAnElement) {
  server_.add("/narrow", R"HTML(<body>
      <div id="form_FOLDER"><span>SMB</span></div><span id=outside>SMB</span>
      <table id=list><tr><td>scan2</td><td><input type=checkbox id=c1></td></tr>
      <tr><td>scan</td><td><input type=checkbox id=c2></td></tr></table></body>)HTML");
  page().navigate(server_.url("/narrow"));
  EXPECT_EQ(page().locator("#form_FOLDER").get_by_text("SMB").count(), 1);
  // The two are the span inside the div and the one outside; the div itself contains the text but
  // is not counted.
  EXPECT_EQ(page().get_by_text("SMB").count(), 2);
  const auto box = page()
                       .locator("#list tr")
                       .filter_has_text("scan2")
                       .first()
                       .locator("input[type='checkbox'], input[type='radio']");
  // All the ids are joined, so a checkbox from the other row would show up as "c1,c2" and fail.
  EXPECT_EQ(box.evaluate_all("(els) => els.map(e => e.id).join()"), "c1");
}

// The heading is found in the table around the first match, its text read
// as the rows' cells are (a heading written by a script is read without the
// script) and compared by the one white-space rule (U+0085 and no-break space
// are white space).
TEST_F(BrowserLocators, HeaderColumnOfTheTableAroundTheFirstMatch) {
  server_.add("/heads",
              "<body><table id=named><thead><tr><th>번호</th><th>\u00a0이름\u0085</th>"
              "<th>주소</th></tr></thead><tbody id=rows><tr><td>1</td><td>scan</td><td>x</td>"
              "</tr></tbody></table><table id=bare><tr><td>이름</td></tr></table>"
              "<table id=written><thead><tr><th>번호</th><th><script>document.write('이름')"
              "</script></th></tr></thead><tr><td>1</td><td>scan</td></tr></table></body>");
  page().navigate(server_.url("/heads"));
  struct Case {
    const char* css;
    const char* heading;
    // Counted from zero, with -1 when no heading is found: "이름" is the second th of its row, hence
    // 1.
    int column;
  };
  // White space at the ends is dropped, so " 이름 " matches, but a space inside is kept, so "이 름"
  // does not. The bare table has the word only in a td, which is no heading, and a selector that
  // matches nothing gives -1 instead of an error.
  for (const Case& c : {Case{"#rows", "이름", 1}, Case{"#named td", " 이름 ", 1},
                        Case{"#rows", "이 름", -1}, Case{"#bare td", "이름", -1},
                        Case{"#absent", "이름", -1}, Case{"#written td", "이름", 1}}) {
    EXPECT_EQ(page().locator(c.css).header_column(c.heading), c.column)
        << c.css << " / " << c.heading;
  }
}

// The engine, joined from its parts, leaves one name in our isolated world
// and none in the page's: its own functions stay inside its closure. The
// binding through which our world reports a click is in our world alone: a
// page cannot report a click for us.
TEST_F(BrowserLocators, EngineLeavesOneNameInItsWorldAndNoneInThePage) {
  server_.add("/names", R"HTML(<body><button onclick="document.getElementById('seen')
      .textContent = [typeof __tavemir, typeof walkText, typeof query,
                      typeof __tavemir_reached__].join()">look</button>
      <p id="seen"></p></body>)HTML");
  page().navigate(server_.url("/names"));
  page().get_by_role(browser::Role::Button, "look").click();
  page()
      .get_by_text("undefined,undefined,undefined,undefined", true)
      .wait_for(browser::WaitState::Visible, 10s);
  EXPECT_EQ(page().evaluate("() => [typeof __tavemir, typeof walkText, typeof normalize, "
                            "typeof query, typeof __tavemir_reached__].join()"),
            "object,undefined,undefined,undefined,function");
}

// What a page's calls cost is kept apart: waits inside the page on one side,
// the calls that answer at once on the other.
TEST_F(BrowserLocators, CostsTellWaitsInThePageFromOtherCalls) {
  // The paragraph is added on the fifth animation frame: the first four calls of later only ask
  // for another frame.
  server_.add("/late", R"HTML(<body><script>
      let frames = 0;
      const later = () => {
        if (++frames < 5) return requestAnimationFrame(later);
        document.body.insertAdjacentHTML('beforeend', '<p id=late>늦게</p>');
      };
      requestAnimationFrame(later);
    </script></body>)HTML");
  page().navigate(server_.url("/late"));
  // The costs are running totals, so each step is judged by comparing snapshots taken before and
  // after it.
  const browser::PageCosts before = page().costs();
  page().locator("#late").wait_for(browser::WaitState::Visible, kSucceedsWithin);
  const browser::PageCosts waited = page().costs();
  EXPECT_GT(waited.calls, before.calls);
  EXPECT_GT(waited.waiting_for_page, before.waiting_for_page);
  EXPECT_EQ(page().locator("p").count(), 1);
  const browser::PageCosts counted = page().costs();
  EXPECT_GT(counted.calls, waited.calls);
  EXPECT_GT(counted.own_calls, waited.own_calls);
  // The count must leave the waiting total exactly as it was; its cost shows up in own_calls
  // alone.
  EXPECT_EQ(counted.waiting_for_page, waited.waiting_for_page);
}

TEST_F(BrowserLocators, InvalidCssIsAClearError) {
  server_.add("/p", "<p>x</p>");
  page().navigate(server_.url("/p"));
  try {
    // The bracket is never closed, so the selector cannot be parsed and waiting longer would not
    // help.
    page().locator("p[").click({.timeout = kSucceedsWithin});
    FAIL() << "expected an error";
  } catch (const browser::TimeoutError& e) {
    // This handler has to stand before the one for Error, which would otherwise take a time-out as
    // the expected failure.
    FAIL() << "not a time-out: " << e.what();
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("p["), std::string::npos) << e.what();
  }
}

}  // namespace
