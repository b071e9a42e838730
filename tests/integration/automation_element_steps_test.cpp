// The element steps on small pages of their own, in real headless Chromium,
// with short time-outs passed in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/element_steps.hpp"
#include "automation/entry_list.hpp"
#include "browser/errors.hpp"
#include "tests/support/automation_recording_log.hpp"
#include "tests/support/browser_fixture.hpp"
#include "tests/support/browser_session.hpp"
#include "text/white_space.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::BrowserSession;
using test_support::checked_states;
using test_support::html_escape;
using test_support::kSucceedsWithin;
using test_support::RecordingLog;
using test_support::text_of;

// Drives the steps that click, fill, wait and pick list rows against HTML built here, and compares
// the page's final state and the complete log with tables of expected results. Most tests loop
// over cases: load the page, run the step through outcome_of, then compare the Failure, the log
// and what the page holds. One BrowserSession serves all cases of a test, so each case loads its
// page anew, while the pointer stays where the case before left it. Failure keeps time-outs apart
// from plain runtime errors, because an element that never comes and a result that is wrong are
// reported differently.
enum class Failure { None, Timeout, Message };

// Runs `step` and reports how it failed; a Message failure must not be a
// browser error.
template <typename Step>
Failure outcome_of(Step&& step, std::string* message = nullptr) {
  // Handlers are tried in order, so the narrower types must stand before the wider ones:
  // TimeoutError before browser::Error, and both before std::runtime_error. Swapped, a time-out
  // would be taken for another kind of failure. An exception that fits none of them leaves this
  // function and fails the test.
  try {
    step();
    return Failure::None;
  } catch (const browser::TimeoutError& e) {
    if (message) *message = e.what();
    return Failure::Timeout;
  } catch (const browser::Error& e) {
    // Fails the test at once, whatever the case expects. The return value only lets the caller
    // carry on, and `message` is left as it was.
    ADD_FAILURE() << "unexpected browser error: " << e.what();
    return Failure::Message;
  } catch (const std::runtime_error& e) {
    if (message) *message = e.what();
    return Failure::Message;
  }
}

// Gives a mismatch readable words instead of a bare number. EXPECT_EQ on two `const char*`
// compares addresses, not text; that serves here because both sides come from this function and
// equal values reach the same literal. To compare the result with a literal written elsewhere, use
// EXPECT_STREQ.
const char* name_of(Failure failure) {
  switch (failure) {
    case Failure::None:
      return "success";
    case Failure::Timeout:
      return "time-out";
    case Failure::Message:
      return "error";
  }
  // Reached only by a value outside the enumerators. Leaving out a `default` label lets the
  // compiler warn when a new enumerator has no case.
  return "?";
}

// googletest builds a new fixture object for each TEST_F, so no test sees another's session; the
// cases looped over inside one test do share it.
class ElementStepsTest : public ::testing::Test {
 protected:
  BrowserSession session_;
};

// ---------------------------------------------------------------- safe_click

constexpr char kClickPage[] = R"HTML(<!DOCTYPE html>
<meta charset="utf-8">
<style>
  #cover { position: absolute; left: 0; top: 0; width: 100%; height: 120px; }
  #covered { display: block; margin-top: 40px; }
  #hidden { display: none; }
</style>
<a id="covered" href="javascript:void(0)" onclick="mark('covered')">가려진 링크</a>
<div id="cover" onclick="mark('cover')"></div>
<p style="margin-top: 140px">
  <a id="plain" href="javascript:void(0)" onclick="mark('plain')">이동</a>
  <a id="hidden" href="javascript:void(0)" onclick="mark('hidden')">숨김</a>
  <span id="later"></span>
</p>
<p id="out"></p>
<p style="margin-top: 3000px"><a id="far" href="javascript:void(0)" onclick="mark('far')">멀리</a></p>
<script>
  function mark(what) { document.getElementById('out').textContent += what + ';'; }
  setTimeout(() => {
    document.getElementById('later').innerHTML =
        '<a id="late" href="javascript:void(0)" onclick="mark(\'late\')">나중</a>';
  }, 300);
</script>
)HTML";

// `log` is the complete expected log and `clicks` the complete text of #out, to which mark()
// appends one word and a semicolon per click. A click that lands on the overlay therefore reads
// "cover;", one on the link below it "covered;", and a doubled click "plain;plain;".
struct ClickCase {
  const char* what;
  const char* css;
  bool force;
  browser::Ms timeout;
  std::vector<std::string> log;
  Failure failure;
  std::string clicks;  // what the page saw
};

// In the covered case the link starts 40px down, under an overlay that spans the top 120px, so a
// click at the link's place reaches the overlay. The ordinary click must give up before the forced
// retry can run, which is why that case has a time-out of its own, 3000ms. The log suffix tells
// the three ways apart: none for an ordinary click, "(force)" when asked for, "(force-retry)"
// after giving up.
TEST_F(ElementStepsTest, SafeClick) {
  const ClickCase cases[] = {
      {"plain click", "#plain", false, kSucceedsWithin, {"클릭: 라벨"}, Failure::None, "plain;"},
      {"forced click",
       "#plain",
       true,
       kSucceedsWithin,
       {"클릭: 라벨 (force)"},
       Failure::None,
       "plain;"},
      {"element shown later",
       "#late",
       true,
       kSucceedsWithin,
       {"클릭: 라벨 (force)"},
       Failure::None,
       "late;"},
      // The overlay takes the events: the ordinary click gives up, the forced
      // retry clicks at the link's place, which is the overlay.
      {"covered element",
       "#covered",
       false,
       3000ms,
       {"클릭: 라벨 (force-retry)"},
       Failure::None,
       "cover;"},
      // Far below the window: the click brings it into view, forced or not.
      {"element below the fold",
       "#far",
       false,
       kSucceedsWithin,
       {"클릭: 라벨"},
       Failure::None,
       "far;"},
      {"element below the fold, forced",
       "#far",
       true,
       kSucceedsWithin,
       {"클릭: 라벨 (force)"},
       Failure::None,
       "far;"},
      {"element never appears", "#missing", true, 500ms, {}, Failure::Timeout, ""},
      {"element never visible", "#hidden", false, 500ms, {}, Failure::Timeout, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading the page again empties #out and restarts the 300 ms timer that draws #late. Without
    // it, marks of earlier cases would add up and #late would already be there.
    session_.open_work_html(kClickPage);
    const auto work = session_.work();
    RecordingLog log;
    const Failure failure = outcome_of(
        [&] { automation::safe_click(work.locator(c.css), log, "라벨", c.force, c.timeout); });
    EXPECT_EQ(name_of(failure), name_of(c.failure));
    EXPECT_EQ(log.lines(), c.log);
    // An empty `clicks` belongs to the cases that time out before clicking, so there is no mark to
    // wait for.
    if (!c.clicks.empty()) {
      // Clicks land asynchronously in the page; wait for the mark, then
      // check nothing else was clicked.
      work.locator("#out").filter_has_text(c.clicks).wait_for(browser::WaitState::Attached,
                                                              kSucceedsWithin);
    }
    EXPECT_EQ(text_of(work.locator("#out")), c.clicks);
  }
}

// A click whose events went out but which the browser confirms late may have
// acted (a submit): the forced retry must not click a second time. The
// button's handler waits on a request that the test holds until the step
// has given up.
TEST_F(ElementStepsTest, SafeClickDoesNotRepeatAClickSentButNotConfirmed) {
  test_support::PageServer server;
  server.add("/submit", "saved", "text/plain");
  server.add("/form", R"HTML(<button onclick="
      const r = new XMLHttpRequest(); r.open('GET', '/submit', false); r.send();
      document.title += 'saved;'">저장</button>)HTML");
  // Must be held before the click. The handler's request is synchronous, so while it is unanswered
  // the page's script cannot go on and the browser cannot confirm the click.
  server.hold("/submit");
  session_.page().navigate(server.url("/form"));
  // Shorter than the time-out given to the step, so it is the missing confirmation that ends the
  // step and not its wait for the button.
  session_.page().set_input_acknowledge_timeout(300ms);
  RecordingLog log;
  try {
    automation::safe_click(session_.page().locator("button"), log, "저장", true, kSucceedsWithin);
    ADD_FAILURE() << "expected an error";
  } catch (const browser::TimeoutError& e) {
    ADD_FAILURE() << "the click went out; not a time-out: " << e.what();
  } catch (const browser::InputNotAcknowledged& e) {
    EXPECT_NE(std::string(e.what()).find("sent but"), std::string::npos) << e.what();
  }
  // The "클릭" line is written only once a click is confirmed, so a click whose fate is unknown
  // leaves the log empty.
  EXPECT_TRUE(log.lines().empty());
  // Proves that the click did reach the page although the step failed. It is an ASSERT because
  // without that request the rest of the test would have nothing to observe.
  ASSERT_TRUE(server.wait_for_hits("/submit", 1));
  server.release("/submit");
  // The form has no title element; assigning document.title creates it. Its presence therefore
  // tells that the handler has run to its end.
  session_.page().locator("title").wait_for(browser::WaitState::Attached, kSucceedsWithin);
  // A repeated click would run the handler again, showing as "saved;saved;" here and as a second
  // hit below.
  EXPECT_EQ(session_.page().evaluate("() => document.title"), "saved;");
  EXPECT_EQ(server.hits("/submit"), 1);
}

// ----------------------------------------------------------- fill_and_verify

std::string input_page(const std::string& handlers) {
  return R"(<!DOCTYPE html><meta charset="utf-8"><form>
    <input type="hidden" name="hiddenTemplate" value="x">
    <input id="f" name="folderServerNameIn" value="192.168.0.1" )" +
         handlers + R"(>
    <input id="next" name="other"></form>)";
}

// `message` is the full error text, but it counts only for a Message failure. For a time-out it
// stays empty and is not compared.
struct FillCase {
  const char* what;
  std::string handlers;
  std::string value;
  const char* css;
  Failure failure;
  std::string message;
};

TEST_F(ElementStepsTest, FillAndVerify) {
  const std::string ok = "✅ 서버 이름(필수) 입력 OK";
  const FillCase cases[] = {
      {"value taken", "", "10.0.0.1", "#f", Failure::None, ""},
      {"page pads with spaces", R"(onchange="this.value = '  ' + this.value + '  '")", "10.0.0.1",
       "#f", Failure::None, ""},
      {"page pads with ideographic space",
       R"(onchange="this.value = '\u3000' + this.value + '\n'")", "10.0.0.1", "#f", Failure::None,
       ""},
      {"page changes the value", R"(onchange="this.value = this.value + '0'")", "10.0.0.1", "#f",
       Failure::Message, "서버 이름(필수) 입력 실패. 현재값='10.0.0.10' 기대='10.0.0.1'"},
      {"expected value is compared trimmed", "", " 10.0.0.1 ", "#f", Failure::None, ""},
      // The input is gone when the value is read: it counts as empty.
      {"value cannot be read back",
       R"JS(onblur="const s = document.createElement('span'); s.id = 'f'; this.replaceWith(s)")JS",
       "10.0.0.1", "#f", Failure::Message, "서버 이름(필수) 입력 실패. 현재값='' 기대='10.0.0.1'"},
      {"value cannot be read back but none was expected",
       R"JS(onblur="const s = document.createElement('span'); s.id = 'f'; this.replaceWith(s)")JS",
       "", "#f", Failure::None, ""},
      {"input never visible", "", "10.0.0.1", "input[name='hiddenTemplate']", Failure::Timeout, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session_.open_work_html(input_page(c.handlers));
    const auto work = session_.work();
    RecordingLog log;
    std::string message;
    // Only the case expected to time out keeps a short bound.
    const browser::Ms timeout = c.failure == Failure::Timeout ? 1000ms : kSucceedsWithin;
    const Failure failure = outcome_of(
        [&] {
          automation::fill_and_verify(work.locator(c.css).first(), c.value, log, "서버 이름(필수)",
                                      timeout);
        },
        &message);
    EXPECT_EQ(name_of(failure), name_of(c.failure));
    if (c.failure == Failure::Message) {
      EXPECT_EQ(message, c.message);
    }
    // The OK line may follow only a value that was read back and matched, so each failing case
    // expects an empty log.
    EXPECT_EQ(log.lines(), c.failure == Failure::None ? std::vector<std::string>{ok}
                                                      : std::vector<std::string>{});
  }
}

// ------------------------------------------------------------ wait_completed

struct CompletionCase {
  const char* what;
  std::string body;
  // The complete log. The waiting line is there even when the step fails, because it is written
  // before the outcome is known.
  std::vector<std::string> log;
  Failure failure;
};

// The status text takes precedence over the list. In the first case the table is there from the
// start and the text turns to '완료됨' only 300 ms later, yet the log must name the text; a step that
// settled for the table at first sight would fail here. The table decides only when no visible
// status text comes, and a hidden one counts as absent.
TEST_F(ElementStepsTest, WaitCompleted) {
  const std::string table =
      "<table><tbody id='ReportListArea_TableBody'><tr><td><input type='checkbox'></td>"
      "<td>scan</td></tr></tbody></table>";
  const std::string waiting = "대기: '완료됨'...";
  const CompletionCase cases[] = {
      {"status text shows after a while",
       "<span id='s'>읽는 중</span>" + table +
           "<script>setTimeout(() => { document.getElementById('s').textContent = '완료됨'; }, "
           "300);</script>",
       {waiting, "✅ '완료됨' 감지"},
       Failure::None},
      {"status text inside a longer text",
       "<div>목록: 완료됨 (1건)</div>" + table,
       {waiting, "✅ '완료됨' 감지"},
       Failure::None},
      {"list body alone",
       table,
       {waiting, "✅ 주소록 목록 테이블 감지(완료됨 fallback)"},
       Failure::None},
      {"hidden status text and the list body",
       "<span style='display:none'>완료됨</span>" + table,
       {waiting, "✅ 주소록 목록 테이블 감지(완료됨 fallback)"},
       Failure::None},
      {"neither", "<p>읽는 중</p>", {waiting}, Failure::Message},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session_.open_work_html("<!DOCTYPE html><meta charset='utf-8'>" + c.body);
    RecordingLog log;
    std::string message;
    // Waits expected to succeed get room on a loaded machine; the one
    // expected to fail keeps its short bound.
    const browser::Ms timeout = c.failure == Failure::None ? kSucceedsWithin : 1000ms;
    const Failure failure =
        outcome_of([&] { automation::wait_completed(session_.work(), log, timeout); }, &message);
    EXPECT_EQ(name_of(failure), name_of(c.failure));
    if (c.failure == Failure::Message) {
      EXPECT_EQ(message, "주소록에서 '완료됨'을 확인하지 못했습니다.");
    }
    EXPECT_EQ(log.lines(), c.log);
  }
}

// -------------------------------------------------------- select_row_by_name

std::string entry_row(const std::string& name, const std::string& tick = "checkbox") {
  // Escaping keeps a name such as "<b>" visible text instead of a tag. The ticks share one `name`,
  // so radio buttons made here form a group in which ticking one releases the others. An empty
  // `tick` leaves the first cell blank, which makes a row that cannot be chosen.
  return "<tr><td>" + (tick.empty() ? "" : "<input type='" + tick + "' name='entryIndex'>") +
         "</td><td>" + html_escape(name) + "</td><td>SMB</td><td>\\\\server\\share</td></tr>";
}

// Keeps order and duplicates, so on a page with no other inputs the index of a name is also its
// index in RowCase::checked.
std::string rows_of(const std::vector<std::string>& names) {
  std::string rows;
  for (const auto& name : names) rows += entry_row(name);
  return rows;
}

// The list is nested in a layout table whose own row contains the text of all entries. A lookup
// that took the first row containing the name would end up with that outer row.
std::string list_page(const std::string& rows) {
  return "<!DOCTYPE html><meta charset='utf-8'><table id='layout'><tr><td>"
         "<table><tbody id='ReportListArea_TableBody'>" +
         rows + "</tbody></table></td></tr></table>";
}

// No list body: the rows sit in a table inside a layout row that has a
// check box of its own.
std::string layout_page(const std::string& rows) {
  // The box #all stands before the list, so it takes index 0 in RowCase::checked. With the rows
  // "scan2", "scan", "홍길동", the entry "scan" is at index 2.
  return "<!DOCTYPE html><meta charset='utf-8'><table id='layout'><tr>"
         "<td><input type='checkbox' id='all'> 전체</td><td><table>" +
         rows + "</table></td></tr></table>";
}

// The list body is filled by script after a while, as the printer does.
std::string late_list_page(const std::string& rows) {
  // The body stays empty for 300 ms, so the step has to keep looking and may not judge by its
  // first look. dump() turns the rows into a quoted JavaScript string, which keeps their quotes
  // and backslashes intact.
  return "<!DOCTYPE html><meta charset='utf-8'><table><tbody id='ReportListArea_TableBody'>"
         "</tbody></table><script>setTimeout(() => { "
         "document.getElementById('ReportListArea_TableBody').innerHTML = " +
         nlohmann::json(rows).dump() + "; }, 300);</script>";
}

// A row whose name cell holds a small table (an icon and the name), as some
// models draw it.
std::string nested_row(const std::string& name) {
  // The inner table has a row of its own that holds the name but no check box. The row to tick is
  // the outer one, and the icon's cell has no text to offer.
  return "<tr><td><input type='checkbox'></td><td><table><tr><td><img alt=''></td><td>" +
         html_escape(name) + "</td></tr></table></td><td>SMB</td></tr>";
}

// A list that runs `script` (with `rows`, the list body, in scope) once, on
// the first event of `event_name` inside the list; the list sits lower than
// in the other pages, away from where earlier pages left the pointer.
std::string list_page_reacting(const std::vector<std::string>& names, const std::string& event_name,
                               const std::string& script) {
  // The listener sits on the list body in the capture phase, so it also hears events aimed at the
  // boxes and cells inside. It removes itself before `script` runs, which keeps changes made by
  // the script from setting it off again. `script` is inserted as it is and must be complete
  // JavaScript statements.
  return "<!DOCTYPE html><meta charset='utf-8'><table style='margin-top: 260px'>"
         "<tbody id='ReportListArea_TableBody'>" +
         rows_of(names) +
         "</tbody></table><script>"
         "const rows = document.getElementById('ReportListArea_TableBody');"
         "const react = () => { rows.removeEventListener('" +
         event_name + "', react, true); " + script +
         " };"
         "rows.addEventListener('" +
         event_name + "', react, true);</script>";
}

// Draws the list anew with its rows rotated by one: the row under the
// pointer now belongs to another entry.
constexpr char kRotateRows[] =
    "const html = Array.from(rows.rows, (r) => r.outerHTML);"
    "html.unshift(html.pop()); rows.innerHTML = html.join('');";

// What must hold once the step has ended, whether it returned or threw. `in_message` lists parts
// of the error text, not the whole of it.
struct RowCase {
  const char* what;
  std::string page;
  std::string name;
  Failure failure;
  std::vector<bool> checked;  // every input of the page, in document order
  std::vector<std::string> in_message;
  // Left empty when the step settles on no entry. Some Message cases set it too, because the entry
  // is logged before its tick is verified.
  std::string taken = {};  // the entry the log names
  bool partial = false;    // taken as the only row containing the name
};

// An exact match wins over partial ones and respects case, after white space is evened out.
// Without one, a single row containing the name in any case is taken: "scan" finds "Scan". Several
// matches of the same rank are refused with nothing ticked, and the message names at most ten: 12
// rows give "12개" and "외 2개". After ticking, the step checks that the target and nothing else is
// ticked; if not, it unticks what it can and throws.
TEST_F(ElementStepsTest, SelectRowByName) {
  // Quotes, brackets, the backslash and "<b>" mean something in selectors, patterns or HTML. The
  // name has to match as literal text all the same.
  const std::string special = "a'b\"c*[x](y)^$\\ <b>";
  // The rotating page turns scan2, scan, myscan into myscan, scan2, scan, so the right tick is at
  // index 2 and not where the row first stood. Where "scan" is drawn only after the tick, "myscan"
  // was the sole partial match at first; the new exact row overturns that choice, and all three
  // boxes end up unticked. A ticked radio button cannot be cleared by clicking it, so the case
  // with the lone radio ends as {true, false}: the target's tick is withdrawn and the foreign one
  // stays.
  const RowCase cases[] = {
      // First, while the pointer is nowhere near the list.
      {"list drawn anew on the first pointer event over it",
       list_page_reacting({"scan2", "scan", "myscan"}, "pointerover", kRotateRows),
       "scan",
       Failure::None,
       {false, false, true},
       {},
       "scan"},
      {"exact name after names that contain it",
       list_page(rows_of({"myscan", "scan2", "scan"})),
       "scan",
       Failure::None,
       {false, false, true},
       {},
       "scan"},
      {"layout row around the rows is no candidate",
       layout_page(rows_of({"scan2", "scan", "홍길동"})),
       "scan",
       Failure::None,
       {false, false, true, false},
       {},
       "scan"},
      {"layout row around a single partial match",
       layout_page(rows_of({"홍길동", "myscan"})),
       "scan",
       Failure::None,
       {false, false, true},
       {},
       "myscan",
       true},
      {"single partial match",
       list_page(rows_of({"홍길동", "myscan", "김철수"})),
       "scan",
       Failure::None,
       {false, true, false},
       {},
       "myscan",
       true},
      {"case-only twin is the single partial match",
       list_page(rows_of({"홍길동", "Scan"})),
       "scan",
       Failure::None,
       {false, true},
       {},
       "Scan",
       true},
      {"exact match is case-sensitive",
       list_page(rows_of({"Scan", "scan"})),
       "scan",
       Failure::None,
       {false, true},
       {},
       "scan"},
      {"cell text is trimmed",
       list_page(rows_of({"scan2", "\u3000scan "})),
       "scan",
       Failure::None,
       {false, true},
       {},
       "scan"},
      {"no-break space in the name cell",
       list_page(rows_of({"a\u00A0b", "a b2"})),
       "a b",
       Failure::None,
       {true, false},
       {},
       "a b"},
      {"name cell holding a nested table",
       list_page(nested_row("scan2") + nested_row("scan") + nested_row("myscan")),
       "scan",
       Failure::None,
       {false, true, false},
       {},
       "scan"},
      {"hidden template row and collapsed copy",
       list_page("<tr style='display:none'><td><input type='checkbox'></td><td>scan</td></tr>" +
                 entry_row("scan") +
                 "<tr style='visibility:collapse'><td><input type='checkbox'></td>"
                 "<td>scan</td></tr>"),
       "scan",
       Failure::None,
       {false, true, false},
       {},
       "scan"},
      {"row ticked beforehand elsewhere is unticked",
       list_page("<tr><td><input type='checkbox' checked></td><td>scan2</td></tr>" +
                 entry_row("scan")),
       "scan",
       Failure::None,
       {false, true},
       {},
       "scan"},
      {"row ticked beforehand that does not hold the name is unticked",
       list_page("<tr><td><input type='checkbox' checked></td><td>홍길동</td></tr>" +
                 entry_row("scan")),
       "scan",
       Failure::None,
       {false, true},
       {},
       "scan"},
      {"name is plain text",
       list_page(rows_of({"ab", special})),
       special,
       Failure::None,
       {false, true},
       {},
       special},
      {"radio button",
       list_page(entry_row("scan2", "radio") + entry_row("scan", "radio")),
       "scan",
       Failure::None,
       {false, true},
       {},
       "scan"},
      {"rows filled in later",
       late_list_page(rows_of({"scan2", "scan"})),
       "scan",
       Failure::None,
       {false, true},
       {},
       "scan"},
      {"list drawing its exact row only after the tick",
       list_page_reacting({"myscan", "홍길동"}, "change",
                          "rows.insertAdjacentHTML('beforeend', " +
                              nlohmann::json(entry_row("scan")).dump() + ");"),
       "scan",
       Failure::Message,
       {false, false, false},
       {"체크를 확인하지 못했습니다", "다른 행이 대상", "체크를 모두 해제했으며"},
       "myscan",
       true},
      {"page moving the tick to another row",
       list_page_reacting({"scan", "scan2"}, "change",
                          "const boxes = rows.querySelectorAll('input');"
                          "boxes[0].checked = false; boxes[1].checked = true;"),
       "scan",
       Failure::Message,
       {false, false},
       {"체크를 확인하지 못했습니다", "체크되지 않았습니다"},
       "scan"},
      {"page ticking a row that does not hold the name as well",
       list_page_reacting({"scan", "홍길동"}, "change",
                          "rows.querySelectorAll('input')[1].checked = true;"),
       "scan",
       Failure::Message,
       {false, false},
       {"다른 항목에도 체크가 있습니다", "체크를 모두 해제했으며"},
       "scan"},
      {"tick elsewhere that cannot be taken back",
       list_page("<tr><td><input type='radio' name='other' checked></td><td>scan2</td></tr>" +
                 entry_row("scan")),
       "scan",
       Failure::Message,
       {true, false},
       {"다른 항목에도 체크가 있습니다", "체크를 모두 해제하지 못했으며"},
       "scan"},
      {"several partial matches",
       list_page(rows_of({"myscan", "scan2", "홍길동"})),
       "scan",
       Failure::Message,
       {false, false, false},
       {"'myscan', 'scan2'"}},
      {"several exact matches",
       list_page(rows_of({"scan", "scan2", "scan"})),
       "scan",
       Failure::Message,
       {false, false, false},
       {"'scan', 'scan'"}},
      {"more exact matches than a message names",
       list_page(rows_of(std::vector<std::string>(12, "scan"))),
       "scan",
       Failure::Message,
       std::vector<bool>(12, false),
       {"12개", "외 2개"}},
      {"more partial matches than a message names",
       list_page(rows_of(std::vector<std::string>(11, "myscan")) + entry_row("scan2")),
       "scan",
       Failure::Message,
       std::vector<bool>(12, false),
       {"12개", "외 2개"}},
      {"no row holds the name",
       list_page(rows_of({"홍길동", "scan"})),
       "김철수",
       Failure::Timeout,
       {false, false},
       {}},
      {"row without a check box",
       list_page(entry_row("scan", "") + entry_row("홍길동")),
       "scan",
       Failure::Timeout,
       {false},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the ticks and arms the page's one-time listener again. The pointer is not reset, so
    // the order of the cases matters.
    session_.open_work_html(c.page);
    const auto work = session_.work();
    RecordingLog log;
    std::string message;
    // Stays empty when the step throws, so it may be read only after a success.
    std::optional<browser::Locator> row;
    // Only the cases expected to time out keep a short bound.
    const browser::Ms timeout = c.failure == Failure::Timeout ? 1000ms : kSucceedsWithin;
    const Failure failure = outcome_of(
        [&] { row = automation::select_row_by_name(work, log, c.name, timeout); }, &message);
    EXPECT_EQ(name_of(failure), name_of(c.failure)) << message;
    // Compared after failures too: a step that gives up may not leave a tick behind, except one
    // that the page will not release.
    EXPECT_EQ(checked_states(work.locator("input")), c.checked);
    for (const auto& text : c.in_message) {
      EXPECT_NE(message.find(text), std::string::npos) << message;
    }
    // Built in the order in which the step writes. For "scan" matched by "myscan" alone that makes
    // four lines: the search, the note that it is the only entry containing the name, the entry
    // taken, and the finished tick.
    std::vector<std::string> expected_log = {"대상 찾기: '" + c.name + "'"};
    if (c.partial) {
      expected_log.push_back("대상: '" + c.taken + "' ('" + c.name +
                             "'을(를) 포함하는 유일한 항목)");
    }
    if (!c.taken.empty()) expected_log.push_back("대상 항목: '" + c.taken + "'");
    if (c.failure == Failure::None) {
      // Expected only on success, since this line reports a tick that has been verified.
      expected_log.push_back("✅ 대상 체크 완료");
      // An ASSERT, because the next check dereferences `row`. If it fails, the remaining cases are
      // not run.
      ASSERT_TRUE(row);
      EXPECT_NE(text_rule::normalize(text_of(*row)).find(c.taken), std::string::npos)
          << text_of(*row);
    }
    EXPECT_EQ(log.lines(), expected_log);
  }
}

// ---------------------------------------------------------- list_entry_names

TEST_F(ElementStepsTest, ListEntryNames) {
  // A layout row with a tick of its own around the list, a hidden template,
  // a row without a tick, a nested name table and a no-break space.
  session_.open_work_html(layout_page(
      "<tr style='display:none'><td><input type='checkbox'></td><td>template</td></tr>" +
      entry_row("a\u00A0 b") + nested_row("scan") + entry_row("no tick", "") +
      entry_row("홍길동", "radio")));
  // Of the five rows inside the layout row, three remain: the hidden template and the row without
  // a tick are left out, and the layout row does not count as an entry despite its own check box.
  // A radio button qualifies a row as well as a check box does.
  const auto entries = automation::list_entry_names(session_.work(), kSucceedsWithin);
  std::vector<std::vector<std::string>> cells;
  for (const auto& entry : entries) cells.push_back(entry.cells);
  // The entries come in page order. The tick's cell adds no text, and neither does the icon's, so
  // the nested row gives just "scan" and "SMB". The no-break space followed by a space in the
  // first name shrinks to a single plain space.
  EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{
                       {"a b", "SMB", "\\\\server\\share"},
                       {"scan", "SMB"},
                       {"홍길동", "SMB", "\\\\server\\share"},
                   }));
}

}  // namespace
