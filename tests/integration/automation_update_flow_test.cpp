// The action "update" run whole against the printer simulator: the log line
// by line, and the book afterwards (exactly the named entry changed, or
// nothing when the run failed before the confirmation).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/automation_sim_fixture.hpp"

namespace {

using printer_sim::Entry;
using test_support::describe;
using test_support::entry_named;
using test_support::expect_nothing_left;
using test_support::lines;
using test_support::RunOutcome;
using test_support::with_entry_replaced;

constexpr char kNewServer[] = "10.20.30.40";
// The name packs in characters that mean something in HTML, in selectors and in regular
// expressions, so a lookup that pasted it unescaped into any of these would miss the entry. It
// ends in a single backslash once C++ has read the escapes. The entry starts as SMB on another
// server, so that both changed fields show.
const Entry kOddEntry = {"견적 <\"&'>*[1](2)^$\\", "SMB", "192.168.1.9", "\\quote"};

// How a case's expected log departs from the usual one. The first two edits after None alter a
// step of the flow; LogoutWarning replaces the logout lines and also turns round the session
// checks at the end of the test.
enum class LogEdit { None, NoSmbLine, FtpRadio, LogoutWarning };

struct SuccessCase {
  const char* label;
  std::set<std::string> scenarios;
  std::string target;
  std::vector<Entry> extra;  // added to the book before the run
  LogEdit edit = LogEdit::None;
  std::string partial_match = {};  // the entry taken as the only one containing the name
  int book_size = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SuccessCase. Without it a failing case would be printed as raw bytes instead of its label.
void PrintTo(const SuccessCase& c, std::ostream* os) {
  *os << c.label;
}

// Works on its own copy of the log and swaps the first line equal to `from` for all of `to`; an
// empty `to` just drops the line. A missing `from` fails the test, so a reworded step cannot turn
// an edit into a silent no-op.
std::vector<std::string> replaced(std::vector<std::string> lines, const std::string& from,
                                  const std::vector<std::string>& to) {
  const auto it = std::find(lines.begin(), lines.end(), from);
  EXPECT_NE(it, lines.end()) << from;
  // EXPECT_NE records the failure but does not stop, and erasing end() is undefined, so the
  // function has to leave here.
  if (it == lines.end()) return lines;
  // erase returns the position after the removed line, and insert puts the new lines before it.
  // With {a, b, c} and b replaced by {x}, `at` points to c and the result is {a, x, c}.
  const auto at = lines.erase(it);
  lines.insert(at, to.begin(), to.end());
  return lines;
}

class UpdateTest : public test_support::SimulatorTest,
                   public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(UpdateTest, ChangesOnlyTheNamedEntry) {
  const SuccessCase& c = GetParam();
  start_simulator(c.scenarios, c.book_size);
  for (const auto& entry : c.extra) sim().add_entry(entry);
  // Taken after the extra entries are added and before the run, because the expected book is built
  // from this list.
  const auto before = sim().entries();
  // The entry that should change, which is not always the one asked for: in "case_only_twin" the
  // target is "scan" and the entry taken is "Scan".
  const std::string taken = c.partial_match.empty() ? c.target : c.partial_match;

  const RunOutcome outcome = run_action("update", c.target, kNewServer);

  ASSERT_TRUE(outcome.ok()) << outcome.message();
  std::vector<std::string> flow = update_lines(c.target, c.partial_match);
  std::vector<std::string> logout = logout_lines();
  switch (c.edit) {
    case LogEdit::None:
      break;
    case LogEdit::NoSmbLine:
      flow = replaced(flow, "클릭: SMB(프로토콜 화면) (force)", {});
      break;
    case LogEdit::FtpRadio:
      flow = replaced(flow, "클릭: FTP(프로토콜 확정) (force)", {"체크: FTP 라디오(fallback)"});
      break;
    case LogEdit::LogoutWarning:
      logout = {"주의: 로그아웃 클릭 실패(이미 로그아웃일 수 있음)"};
      break;
  }
  // Stray dialogs may come between any two steps, so their lines are taken out first; the
  // remaining steps can then be compared as one exact sequence.
  const auto split = test_support::split_dialog_lines(outcome.log);
  EXPECT_EQ(split.steps, lines({start_lines(), flow, logout}));
  if (c.scenarios.count("stray-dialog")) {
    // Each dismissed dialog is told, wherever it came in the run.
    EXPECT_FALSE(split.dialogs.empty());
    for (const auto& line : split.dialogs) EXPECT_EQ(line, test_support::stray_dialog_line());
  } else {
    // The streamed front() is evaluated only when the check fails, that is when there is at least
    // one dialog line, so it is not called on an empty list.
    EXPECT_TRUE(split.dialogs.empty()) << split.dialogs.front();
  }

  // Starts from the entry as it was, so the fields not assigned below are expected to keep their
  // old values.
  Entry changed = entry_named(before, taken);
  changed.protocol = "FTP";
  changed.server = kNewServer;
  // Compares the whole book and not just the changed entry, so a change to a neighbour with a
  // similar name fails the test too.
  EXPECT_EQ(describe(sim().entries()), describe(with_entry_replaced(before, taken, changed)));
  EXPECT_EQ(sim().logins(), 1);
  // Without a logout link the run still counts as a success, as asserted above, but the simulator
  // keeps the admin session open.
  if (c.edit == LogEdit::LogoutWarning) {
    EXPECT_TRUE(sim().admin_logged_in());
    EXPECT_EQ(sim().logouts(), 0);
  } else {
    EXPECT_FALSE(sim().admin_logged_in());
    EXPECT_EQ(sim().logouts(), 1);
  }
  expect_nothing_left(outcome.trace);
}

// The labels become parts of the test names, so they must be unique and hold only letters, digits
// and underscores. Members left out at the end of a case take their defaults.
INSTANTIATE_TEST_SUITE_P(
    Variations, UpdateTest,
    ::testing::Values(
        // "myscan" and "scan2" come first in the book.
        SuccessCase{"smb_entry_among_longer_names", {}, "scan", {}},
        SuccessCase{"ftp_entry", {}, "scan2", {}},
        SuccessCase{"korean_name_after_a_longer_one", {}, "김민", {}},
        SuccessCase{"name_with_markup_and_pattern_characters", {}, kOddEntry.name, {kOddEntry}},
        SuccessCase{"slow_device", {"slow"}, "scan", {}},
        SuccessCase{"no_smb_text", {"no-smb-text"}, "scan", {}, LogEdit::NoSmbLine},
        SuccessCase{"ftp_radio_only", {"ftp-radio-only"}, "scan", {}, LogEdit::FtpRadio},
        SuccessCase{"page_pads_the_server_name", {"pad-server-name"}, "scan", {}},
        SuccessCase{"stray_dialogs", {"stray-dialog"}, "scan", {}},
        SuccessCase{"no_logout_link", {"no-logout-link"}, "scan", {}, LogEdit::LogoutWarning},
        // Address-book markups of other models.
        SuccessCase{"name_cell_holding_a_table", {"nested-name-table"}, "scan", {}},
        SuccessCase{"hidden_template_and_collapsed_copies", {"hidden-rows"}, "scan", {}},
        SuccessCase{"no_break_spaces_in_names",
                    {"nbsp-names"},
                    "영업팀 공유",
                    {{"영업팀 공유 2", "SMB", "192.168.10.70", "\\sales\\2"}}},
        SuccessCase{"list_drawn_anew_under_the_pointer", {"redraw-on-pointer"}, "scan", {}},
        // "Scan" is the only entry that holds "scan": taken, and said so.
        SuccessCase{"case_only_twin", {"case-twin"}, "scan", {}, LogEdit::None, "Scan"},
        SuccessCase{"two_thousand_entries", {}, "scan", {}, LogEdit::None, {}, 2000}),
    [](const auto& info) { return std::string(info.param.label); });

// Message stands for a refusal by the action itself: the test then accepts neither a time-out nor
// any other browser error.
enum class Failure { Timeout, Message };

struct FailureCase {
  const char* label;
  std::set<std::string> scenarios;
  std::string target;
  Failure failure;
  std::string message;    // part of the error's text
  std::string last_line;  // the last line of the flow that is logged
  bool saved;             // whether the confirmation went through
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.label;
}

class UpdateFailureTest : public test_support::SimulatorTest,
                          public ::testing::WithParamInterface<FailureCase> {};

// The expected log is the successful flow cut off after the case's last line, with no logout
// lines. A failed run is expected to leave the admin logged in.
TEST_P(UpdateFailureTest, StopsWithoutLoggingOut) {
  const FailureCase& c = GetParam();
  start_simulator(c.scenarios);
  const auto before = sim().entries();

  const RunOutcome outcome = run_action("update", c.target, kNewServer);

  ASSERT_FALSE(outcome.ok());
  // Compared as equal booleans, so it works both ways: a Timeout case must time out and a Message
  // case must not.
  EXPECT_EQ(outcome.timed_out(), c.failure == Failure::Timeout) << outcome.message();
  if (c.failure == Failure::Message) {
    EXPECT_FALSE(outcome.browser_error()) << outcome.message();
  }
  EXPECT_NE(outcome.message().find(c.message), std::string::npos) << outcome.message();

  std::vector<std::string> flow = update_lines(c.target);
  const auto last = std::find(flow.begin(), flow.end(), c.last_line);
  ASSERT_NE(last, flow.end()) << c.last_line;
  // Keeps last_line itself and drops what follows. `last + 1` is valid because the assertion above
  // has ruled out end().
  flow.erase(last + 1, flow.end());
  EXPECT_EQ(outcome.log, lines({start_lines(), flow}));

  // A failed run does not imply an unchanged book: when the confirmation went through before the
  // error, the new protocol and server are already stored.
  if (c.saved) {
    Entry changed = entry_named(before, c.target);
    changed.protocol = "FTP";
    changed.server = kNewServer;
    EXPECT_EQ(describe(sim().entries()), describe(with_entry_replaced(before, c.target, changed)));
  } else {
    EXPECT_EQ(describe(sim().entries()), describe(before));
  }
  EXPECT_TRUE(sim().admin_logged_in());
  EXPECT_EQ(sim().logins(), 1);
  EXPECT_EQ(sim().logouts(), 0);
  expect_nothing_left(outcome.trace);
}

// The cases stop at different points: on reading back the server name, on waiting for the
// confirmation, after confirming, and on choosing the entry. Only the one that fails after
// confirming expects a changed book.
INSTANTIATE_TEST_SUITE_P(
    Variations, UpdateFailureTest,
    ::testing::Values(
        FailureCase{"page_changes_the_server_name",
                    {"mangle-server-name"},
                    "scan",
                    Failure::Message,
                    "서버 이름(필수) 입력 실패. 현재값='10.20.30.400' 기대='10.20.30.40'",
                    "클릭: FTP(프로토콜 확정) (force)",
                    false},
        FailureCase{"no_dialog_and_no_confirmation",
                    {"no-dialog"},
                    "scan",
                    Failure::Timeout,
                    "",
                    "클릭: 다음으로 이동 (force)",
                    false},
        FailureCase{"no_refresh_link_after_the_confirmation",
                    {"no-refresh-link"},
                    "scan",
                    Failure::Timeout,
                    "",
                    "클릭: 확인(페이지 버튼) (force)",
                    true},
        // "김" is in "김민수" and "김민" and is neither: nothing is ticked.
        FailureCase{"ambiguous_name",
                    {},
                    "김",
                    Failure::Message,
                    "'김민수', '김민'",
                    "대상 찾기: '김'",
                    false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
