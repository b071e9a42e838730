// Whole runs as the window starts them: browser choice, failures on the way,
// what is left behind, the password, the browser shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "automation/printer_pages.hpp"
#include "printer_sim/site.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/automation_xvfb.hpp"
#include "tests/support/browser_session.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::expect_nothing_left;
using test_support::kAdminPassword;
using test_support::lines;
using test_support::RunOutcome;
using test_support::test_browser_path;

using Phases = std::vector<std::string>;
// The phases of a run that succeeds, in order. The failing runs below skip some of the middle ones
// but still end with "done".
const Phases kAllPhases = {"launch", "login", "flow", "logout", "close", "done"};

class ActionRunTest : public test_support::SimulatorTest {
 protected:
  // Takes the entries as they were before the run, changes the protocol and server of "scan" in
  // that copy, and compares the whole list, so a change to another entry fails too. The single
  // logout assumes one run per simulator.
  void expect_scan_updated(const std::vector<printer_sim::Entry>& before) {
    auto scan = test_support::entry_named(before, "scan");
    scan.protocol = "FTP";
    scan.server = "10.20.30.40";
    EXPECT_EQ(test_support::describe(sim().entries()),
              test_support::describe(test_support::with_entry_replaced(before, "scan", scan)));
    EXPECT_FALSE(sim().admin_logged_in());
    EXPECT_EQ(sim().logouts(), 1);
  }
};

// Edge is preferred over Chrome; here both are stand-ins for Chromium.
TEST_F(ActionRunTest, UnknownActionFailsAfterLoginAndLeavesTheSessionOpen) {
  start_simulator();
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const fs::path dir =
      fs::temp_directory_path() / ("automation-run-edge-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::create_symlink(test_browser_path(), dir / "msedge");
  fs::create_symlink(test_browser_path(), dir / "chrome");
  auto request = this->request("rename", "scan");
  // The first candidate does not exist and has to be passed over. The second and third both would
  // start, so choosing the second shows that the order of the list decides.
  request.candidates = {
      {"edge", dir / "missing" / "msedge"}, {"edge", dir / "msedge"}, {"chrome", dir / "chrome"}};
  const RunOutcome outcome = test_support::run(request);
  // Removed once the run has returned, because the browser is started through a link in this
  // folder. The expected log line below needs just the path's text.
  fs::remove_all(dir);

  EXPECT_EQ(outcome.message(), "알 수 없는 동작(action)");
  // The failure comes from the run's own check of the action name, not from the browser or a page.
  EXPECT_FALSE(outcome.browser_error());
  std::vector<std::string> expected = start_lines();
  // start_lines() names the default test browser in its first line; here that line has to name the
  // Edge link instead.
  expected.front() = "시스템 브라우저 사용: edge (" + (dir / "msedge").string() + ")";
  EXPECT_EQ(outcome.log, expected);
  // Neither "logout" nor "close" is entered after the failure in "flow", which fits the simulator
  // still having its administrator logged in with 0 logouts.
  EXPECT_EQ(outcome.trace.phases, (Phases{"launch", "login", "flow", "done"}));
  EXPECT_TRUE(sim().admin_logged_in());
  EXPECT_EQ(sim().logins(), 1);
  EXPECT_EQ(sim().logouts(), 0);
  EXPECT_EQ(test_support::describe(sim().entries()),
            test_support::describe(printer_sim::Simulator::seed_entries()));
  expect_nothing_left(outcome.trace);
}

TEST_F(ActionRunTest, UnreachablePrinterFailsWithTheBrowserEnded) {
  std::string address;
  {
    // The simulator lives just long enough to get a port. Its address is copied out before the
    // block destroys it, which leaves an address that refuses connections.
    printer_sim::Simulator gone;
    gone.start();
    address = gone.address();
  }  // nothing listens there any more
  // The fixture's simulator is not started in this test, so the request is filled in by hand with
  // the dead address.
  test_support::RunRequest request;
  request.printer_ip = address;
  request.admin_pw = kAdminPassword;
  request.target_name = "scan";
  request.new_server_ip = "10.20.30.40";
  const RunOutcome outcome = test_support::run(request);

  EXPECT_TRUE(outcome.browser_error()) << outcome.message();
  // A refused connection is reported at once as one of Chromium's net::ERR_ errors, which must
  // stay distinct from a page that was too slow.
  EXPECT_FALSE(outcome.timed_out()) << outcome.message();
  EXPECT_NE(outcome.message().find("net::ERR_"), std::string::npos) << outcome.message();
  EXPECT_EQ(outcome.log,
            (std::vector<std::string>{
                "시스템 브라우저 사용: chromium (" + test_browser_path().string() + ")",
                "접속: " + automation::pages::entry_url(address)}));
  EXPECT_EQ(outcome.trace.phases, (Phases{"launch", "login", "done"}));
  expect_nothing_left(outcome.trace);
}

// The password is typed into the page and nowhere else: not in the log, not
// on standard output or error, not in the error of a failed login.
TEST_F(ActionRunTest, PasswordNeverShows) {
  start_simulator();
  // Taken before the run, since expect_scan_updated works out the expected list from this copy.
  const auto before = sim().entries();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const RunOutcome outcome = run_action("update", "scan", "10.20.30.40");
  // Both captures end before the first check, so an ASSERT that leaves the test early cannot leave
  // the streams redirected and its message is still seen.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_EQ(outcome.log, lines({start_lines(), update_lines("scan"), logout_lines()}));
  EXPECT_EQ(outcome.trace.phases, kAllPhases);
  EXPECT_NE(outcome.trace.command_line.find("--headless"), std::string::npos)
      << outcome.trace.command_line;
  expect_scan_updated(before);
  // The log did reach standard output.
  EXPECT_NE(out.find("] ✅ 대상 체크 완료"), std::string::npos);
  for (const auto& line : outcome.log) EXPECT_EQ(line.find(kAdminPassword), std::string::npos);
  // The log line found above proves that the capture worked; without it, an empty capture would
  // pass this search as well.
  EXPECT_EQ(out.find(kAdminPassword), std::string::npos);
  EXPECT_EQ(err.find(kAdminPassword), std::string::npos);
  expect_nothing_left(outcome.trace);
}

// A wrong password leaves the login page up: the menu never shows and the
// run fails on its wait (20 s), with nothing of the password anywhere; the
// last line says the login screen stayed, in the printer's words.
TEST_F(ActionRunTest, WrongPasswordFailsWithoutShowingIt) {
  start_simulator();
  auto request = this->request("update", "scan", "10.20.30.40");
  // Differs from the fixture's password and is unlikely to occur by chance, so finding it in a log
  // or message could mean just one thing.
  const std::string wrong = "wrong-Pw#9z";
  request.admin_pw = wrong;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const RunOutcome outcome = test_support::run(request);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(outcome.timed_out()) << outcome.message();
  EXPECT_EQ(outcome.log,
            (std::vector<std::string>{
                "시스템 브라우저 사용: chromium (" + test_browser_path().string() + ")",
                "접속: " + automation::pages::entry_url(sim().address()), "클릭: 로그인 (force)",
                "클릭: 로그인 버튼 (force)",
                "로그인 실패로 보입니다: 로그인 화면이 그대로입니다(ID/비밀번호 확인) "
                "화면: Web Image Monitor " +
                    std::string(printer_sim::kModelName) +
                    " 로그인 로그인 사용자 이름 또는 로그인 암호가 올바르지 "
                    "않습니다."}));
  // The error still names the link the run was waiting for, while the likely cause, the login
  // screen, is given in the log.
  EXPECT_NE(outcome.message().find(automation::pages::kDeviceManagementLink), std::string::npos)
      << outcome.message();
  // The simulator counts accepted logins, so the rejected attempt leaves this at 0.
  EXPECT_EQ(sim().logins(), 0);
  EXPECT_FALSE(sim().admin_logged_in());
  for (const auto& line : outcome.log) EXPECT_EQ(line.find(wrong), std::string::npos);
  EXPECT_EQ(outcome.message().find(wrong), std::string::npos);
  EXPECT_EQ(out.find(wrong), std::string::npos);
  EXPECT_EQ(err.find(wrong), std::string::npos);
  expect_nothing_left(outcome.trace);
}

TEST_F(ActionRunTest, ShownBrowserUnderXvfbRunsTheSameWay) {
  // Declared first so that the display outlives the run and is torn down last. Where no display
  // can be had, the test is skipped with the reason, not failed.
  test_support::XDisplay display;
  if (!display.available()) GTEST_SKIP() << display.reason();
  start_simulator();
  const auto before = sim().entries();
  auto request = this->request("update", "scan", "10.20.30.40");
  request.headful = true;
  const RunOutcome outcome = test_support::run(request);

  ASSERT_TRUE(outcome.ok()) << outcome.message();
  // The opposite of the check in PasswordNeverShows: it proves that headful reached the browser's
  // command line, so the equal log below really comes from a shown browser.
  EXPECT_EQ(outcome.trace.command_line.find("--headless"), std::string::npos)
      << outcome.trace.command_line;
  EXPECT_EQ(outcome.log, lines({start_lines(), update_lines("scan"), logout_lines()}));
  expect_scan_updated(before);
  expect_nothing_left(outcome.trace);
}

}  // namespace
