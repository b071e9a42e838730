// Login, the way to the address book and logout, against the printer
// simulator in real headless Chromium.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "automation/printer_pages.hpp"
#include "tests/support/automation_recording_log.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/browser_session.hpp"

namespace {

using test_support::BrowserSession;
using test_support::kAdminPassword;
using test_support::lines;
using test_support::RecordingLog;

class LoginTest : public test_support::SimulatorTest {
 protected:
  // Logs in and checks that the address book is loaded and the session
  // counted; returns the header frame.
  browser::FrameHandle login(BrowserSession& session, RecordingLog& log) {
    auto [header, work, page] =
        automation::ricoh_login(session.page(), log, sim().address(), "admin", kAdminPassword);
    EXPECT_TRUE(sim().admin_logged_in());
    EXPECT_EQ(sim().logins(), 1);
    EXPECT_EQ(work.locator("#ReportListArea_TableBody tr").count(),
              static_cast<int>(sim().entries().size()));
    return header;
  }
};

// Menus that open on hover, that show without it, and a slow device all take
// the same road: the first hover opens the menu.
class LoginMenuTest : public LoginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoginMenuTest, ReachesTheLoadedAddressBookAndLogsOut) {
  std::set<std::string> scenarios;
  if (*GetParam() != '\0') scenarios.insert(GetParam());
  start_simulator(scenarios);
  BrowserSession session;
  RecordingLog log;
  const browser::FrameHandle header = login(session, log);
  EXPECT_EQ(log.lines(), login_lines());

  automation::ricoh_logout(header, log);
  EXPECT_EQ(log.lines(), lines({login_lines(), {"클릭: 로그아웃 (force)"}}));
  EXPECT_FALSE(sim().admin_logged_in());
  EXPECT_EQ(sim().logouts(), 1);
}

INSTANTIATE_TEST_SUITE_P(Menus, LoginMenuTest, ::testing::Values("", "menu-visible", "slow"),
                         [](const auto& info) {
                           std::string name = *info.param ? info.param : "hover_menu";
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// Hovering cannot open the menu: each of the five attempts clicks the menu
// instead, then the text "주소록" elsewhere in the frame is clicked. Pays the
// five attempts' full waits.
TEST_F(LoginTest, HoverThatNeverWorksEndsOnTheTextFallback) {
  start_simulator({"hover-broken"});
  BrowserSession session;
  RecordingLog log;
  login(session, log);
  std::vector<std::string> expected = {"접속: " + automation::pages::entry_url(sim().address()),
                                       "클릭: 로그인 (force)", "클릭: 로그인 버튼 (force)"};
  for (int n = 1; n <= 5; ++n) {
    expected.push_back("클릭: 장치 관리 클릭(hover 대체) try " + std::to_string(n) + " (force)");
  }
  expected.push_back("클릭: 주소록(fallback text) (force)");
  expected = lines({expected, completion_lines()});
  EXPECT_EQ(log.lines(), expected);
}

// The status text never shows: the list body is taken after the full wait.
TEST_F(LoginTest, ListBodyServesWhenTheStatusTextNeverShows) {
  start_simulator({"no-completed-text"});
  BrowserSession session;
  RecordingLog log;
  login(session, log);
  std::vector<std::string> expected = login_lines();
  expected.back() = "✅ 주소록 목록 테이블 감지(완료됨 fallback)";
  EXPECT_EQ(log.lines(), expected);
}

}  // namespace
