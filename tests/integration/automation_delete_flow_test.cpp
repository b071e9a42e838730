// The action "delete" run whole against the printer simulator: the log line
// by line, and the book afterwards (exactly the named entry gone, or nothing
// changed when the run failed).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/automation_xvfb.hpp"

namespace {

using test_support::describe;
using test_support::expect_nothing_left;
using test_support::lines;
using test_support::RunOutcome;
using test_support::without_entry;

struct SuccessCase {
  const char* label;
  std::set<std::string> scenarios;
  std::string target;   // the name the operator gives
  std::string deleted;  // the entry that goes
  bool refresh_link = true;
  bool partial = false;  // `deleted` is the only entry that contains `target`
  int book_size = 0;
  std::vector<printer_sim::Entry> extra = {};  // added to the book before the run
};

void PrintTo(const SuccessCase& c, std::ostream* os) {
  *os << c.label;
}

class DeleteTest : public test_support::SimulatorTest,
                   public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(DeleteTest, RemovesOnlyTheNamedEntry) {
  const SuccessCase& c = GetParam();
  start_simulator(c.scenarios, c.book_size);
  for (const auto& entry : c.extra) sim().add_entry(entry);
  const auto before = sim().entries();

  const RunOutcome outcome = run_action("delete", c.target);

  ASSERT_TRUE(outcome.ok()) << outcome.message();
  std::vector<std::string> flow = delete_lines(c.target, c.partial ? c.deleted : "");
  if (!c.refresh_link) {
    flow.erase(std::find(flow.begin(), flow.end(), "클릭: 새로 고침 (force)"));
  }
  const auto split = test_support::split_dialog_lines(outcome.log);
  EXPECT_EQ(split.steps, lines({start_lines(), flow, logout_lines()}));
  if (c.scenarios.count("stray-dialog")) {
    // Each dismissed dialog is told, wherever it came in the run.
    EXPECT_FALSE(split.dialogs.empty());
    for (const auto& line : split.dialogs) EXPECT_EQ(line, test_support::stray_dialog_line());
  } else {
    EXPECT_TRUE(split.dialogs.empty()) << split.dialogs.front();
  }
  EXPECT_EQ(describe(sim().entries()), describe(without_entry(before, c.deleted)));
  EXPECT_FALSE(sim().admin_logged_in());
  EXPECT_EQ(sim().logins(), 1);
  EXPECT_EQ(sim().logouts(), 1);
  expect_nothing_left(outcome.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Variations, DeleteTest,
    ::testing::Values(
        // "myscan" and "scan2" come first in the book.
        SuccessCase{"entry_among_longer_names", {}, "scan", "scan"},
        SuccessCase{"korean_name_after_a_longer_one", {}, "김민", "김민"},
        // Only one entry contains it: the partial match stands,
        // and the log says which entry was taken.
        SuccessCase{"single_partial_match", {}, "Archive", "Scan Archive", true, true},
        SuccessCase{"no_refresh_link", {"no-refresh-link"}, "scan", "scan", false},
        SuccessCase{"stray_dialogs", {"stray-dialog"}, "scan", "scan"},
        SuccessCase{"name_cell_holding_a_table", {"nested-name-table"}, "scan", "scan"},
        SuccessCase{"hidden_template_and_collapsed_copies", {"hidden-rows"}, "scan", "scan"},
        SuccessCase{"no_break_spaces_in_names",
                    {"nbsp-names"},
                    "영업팀 공유",
                    "영업팀 공유",
                    true,
                    false,
                    0,
                    {{"영업팀 공유 2", "SMB", "192.168.10.70", "\\sales\\2"}}},
        SuccessCase{"list_drawn_anew_under_the_pointer", {"redraw-on-pointer"}, "scan", "scan"},
        SuccessCase{"case_only_twin", {"case-twin"}, "scan", "Scan", true, true},
        SuccessCase{"two_thousand_entries", {}, "scan", "scan", true, false, 2000}),
    [](const auto& info) { return std::string(info.param.label); });

struct FailureCase {
  const char* label;
  std::set<std::string> scenarios;
  std::string target;
  bool timed_out;
  std::string message;    // part of the error's text
  std::string last_line;  // the last line of the flow that is logged
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.label;
}

class DeleteFailureTest : public test_support::SimulatorTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeleteFailureTest, DeletesNothingAndDoesNotLogOut) {
  const FailureCase& c = GetParam();
  start_simulator(c.scenarios);
  const auto before = sim().entries();

  const RunOutcome outcome = run_action("delete", c.target);

  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.timed_out(), c.timed_out) << outcome.message();
  if (!c.timed_out) {
    EXPECT_FALSE(outcome.browser_error()) << outcome.message();
  }
  EXPECT_NE(outcome.message().find(c.message), std::string::npos) << outcome.message();
  std::vector<std::string> flow = delete_lines(c.target);
  const auto last = std::find(flow.begin(), flow.end(), c.last_line);
  ASSERT_NE(last, flow.end()) << c.last_line;
  flow.erase(last + 1, flow.end());
  EXPECT_EQ(outcome.log, lines({start_lines(), flow}));
  EXPECT_EQ(describe(sim().entries()), describe(before));
  EXPECT_TRUE(sim().admin_logged_in());
  EXPECT_EQ(sim().logouts(), 0);
  expect_nothing_left(outcome.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Variations, DeleteFailureTest,
    ::testing::Values(
        FailureCase{
            "no_dialog_and_no_confirmation", {"no-dialog"}, "scan", true, "", "클릭: 삭제 (force)"},
        // Pays the row wait's default time-out.
        FailureCase{"name_not_in_the_book", {}, "없는 이름", true, "", "대상 찾기: '없는 이름'"},
        FailureCase{"ambiguous_name", {}, "김", false, "'김민수', '김민'", "대상 찾기: '김'"}),
    [](const auto& info) { return std::string(info.param.label); });

// The confirmation page lays its link out again when the pointer first moves
// over it (as one whose styles come late does): the forced click, measured
// before, lands beside the link. It must not pass for a click: the forced
// retry measures again and the entry goes. In a shown window, as the demo
// runs, and in a hidden one.
TEST_F(DeleteTest, ConfirmationLinkThatMovesUnderThePointerIsClickedAgain) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    std::optional<test_support::XDisplay> display;
    if (shown) {
      display.emplace();
      if (!display->available()) GTEST_SKIP() << display->reason();
    }
    start_simulator({"confirm-link-moves"});
    const auto before = sim().entries();
    auto request = this->request("delete", "scan");
    request.headful = shown;
    const RunOutcome outcome = test_support::run(request);

    ASSERT_TRUE(outcome.ok()) << outcome.message();
    std::vector<std::string> flow = delete_lines("scan");
    std::replace(flow.begin(), flow.end(), std::string("클릭: 확인(페이지 링크) (force)"),
                 std::string("클릭: 확인(페이지 링크) (force-retry)"));
    EXPECT_EQ(outcome.log, lines({start_lines(), flow, logout_lines()}));
    EXPECT_EQ(describe(sim().entries()), describe(without_entry(before, "scan")));
    EXPECT_EQ(sim().logouts(), 1);
    expect_nothing_left(outcome.trace);
  }
}

}  // namespace
