// Whole runs against a printer that fails them: a browser that dies, a
// printer that stops answering, refuses the login or never finishes its list,
// and sessions the printer holds on to. Each case checks the run's outcome,
// the printer's book and session, and that no browser process or profile
// remains. Each long time-out is paid once here.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "automation/printer_pages.hpp"
#include "printer_sim/simulator.hpp"
#include "tests/support/automation_run.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/browser_session.hpp"
#include "tests/support/waiter.hpp"

namespace {

using test_support::describe;
using test_support::entry_named;
using test_support::expect_nothing_left;
using test_support::RunOutcome;
using test_support::RunRequest;
using test_support::SimulatorTest;
using test_support::with_entry_replaced;
using Clock = std::chrono::steady_clock;

using test_support::kAdminPassword;
constexpr char kNewServer[] = "10.20.30.40";

// The simulator fixture with the book as it was at the start, which a failed
// run must leave as it was.
class FaultTest : public SimulatorTest {
 protected:
  printer_sim::Simulator& start(printer_sim::Options options = {}) {
    printer_sim::Simulator& started = start_simulator_with(std::move(options));
    before_ = started.entries();
    return started;
  }

  RunRequest request(const std::string& action, const std::string& target = "scan") const {
    return SimulatorTest::request(action, target, action == "update" ? kNewServer : "");
  }

  // The book as it was when the simulator started.
  void expect_book_unchanged() { EXPECT_EQ(describe(sim().entries()), describe(before_)); }

  std::vector<std::string> login_start() const {
    return {"시스템 브라우저 사용: chromium (" + test_support::test_browser_path().string() + ")",
            "접속: " + automation::pages::entry_url(sim().address()), "클릭: 로그인 (force)",
            "클릭: 로그인 버튼 (force)"};
  }

  std::vector<printer_sim::Entry> before_;
};

// The browser dies once the printer has taken the login: the waiting call
// fails at once, the run ends naming the browser, and the teardown still
// leaves nothing behind. The printer keeps the session the run never ended.
TEST_F(FaultTest, BrowserKilledAfterLoginFailsAtOnce) {
  start();
  std::atomic<long> pid{0};
  test_support::Waiter waiter;
  std::atomic<bool> killed{false};
  Clock::time_point killed_at{};
  std::thread killer([&] {
    const bool logged_in = waiter.wait_for(
        [&] { return pid.load() > 0 && sim().admin_logged_in(); }, std::chrono::seconds(120));
    if (!logged_in) return;
    killed_at = Clock::now();
    killed = ::kill(static_cast<pid_t>(pid.load()), SIGKILL) == 0;
  });

  const RunOutcome outcome =
      test_support::run(request("update"), {.on_line = {}, .on_launch = [&](long p) { pid = p; }});
  const auto returned_at = Clock::now();
  waiter.cancel();
  killer.join();

  ASSERT_TRUE(killed) << "the printer never showed the login; run: " << outcome.message();
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.browser_error()) << outcome.message();
  EXPECT_FALSE(outcome.timed_out()) << outcome.message();
  EXPECT_NE(outcome.message().find("browser"), std::string::npos) << outcome.message();
  // Noticed at once, not by a time-out: every wait the run could be in now
  // lasts 20 s or more. The figure itself (2 s is the goal, teardown
  // included) is a benchmark: tavemir-bench --kill-after-login.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(returned_at - killed_at);
  std::cout << "failed " << took.count() << " ms after the kill: " << outcome.message() << "\n";
  EXPECT_LT(took.count(), 10000) << "the run took " << took.count() << " ms to fail";

  expect_book_unchanged();
  EXPECT_TRUE(sim().admin_logged_in());
  EXPECT_EQ(sim().logins(), 1);
  EXPECT_EQ(sim().logouts(), 0);
  EXPECT_EQ(outcome.trace.phases.back(), "done");
  expect_nothing_left(outcome.trace);
}

// The printer stops answering between typing the new address and saving it:
// the save never arrives, the wait for the confirmation button times out, and
// the book keeps the old address.
TEST_F(FaultTest, PrinterStoppingMidFlowTimesOutSayingItIsGoneAndSavesNothing) {
  start();
  test_support::RunHooks hooks;
  bool stopped = false;
  hooks.on_line = [&](const std::string& line) {
    if (line == "✅ 서버 이름(필수) 입력 OK") {
      sim().stop();
      stopped = true;
    }
  };
  const RunOutcome outcome = test_support::run(request("update"), hooks);

  ASSERT_TRUE(stopped) << outcome.message();
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.timed_out()) << outcome.message();
  // The step still meets its time-out; the refused page comes first.
  const std::string cause = "프린터에 연결할 수 없습니다: " + sim().address() + " (연결 거부) [";
  EXPECT_EQ(outcome.message().substr(0, cause.size()), cause) << outcome.message();
  ASSERT_FALSE(outcome.log.empty());
  EXPECT_EQ(outcome.log.back(), "클릭: 다음으로 이동 (force)");
  expect_book_unchanged();
  EXPECT_TRUE(sim().admin_logged_in());
  EXPECT_EQ(sim().logouts(), 0);
  expect_nothing_left(outcome.trace);
}

// The address book never finishes loading: both completion waits run out and
// the run fails with the completion message, not a time-out.
TEST_F(FaultTest, ListNeverCompletingFailsWithTheCompletionMessage) {
  start({.scenarios = {"never-completes"}});
  const RunOutcome outcome = test_support::run(request("delete"));

  ASSERT_FALSE(outcome.ok());
  EXPECT_FALSE(outcome.browser_error()) << outcome.message();
  EXPECT_EQ(outcome.message(), "주소록에서 '완료됨'을 확인하지 못했습니다.");
  std::vector<std::string> expected = login_start();
  expected.insert(expected.end(),
                  {"hover: 장치 관리 (try 1)", "클릭: 주소록 (force)", "대기: '완료됨'..."});
  EXPECT_EQ(outcome.log, expected);
  expect_book_unchanged();
  EXPECT_TRUE(sim().admin_logged_in());
  EXPECT_EQ(sim().logouts(), 0);
  expect_nothing_left(outcome.trace);
}

struct RefusalCase {
  const char* label;
  std::set<std::string> scenarios;
  bool wrong_password;       // else: an earlier run leaves its session open
  const char* printer_says;  // the simulator's refusal, as its login page shows it
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.label;
}

class LoginRefusedTest : public FaultTest, public ::testing::WithParamInterface<RefusalCase> {};

// The printer refuses the login: the run never reaches the menu, fails on
// that wait's time-out, changes nothing, and shows no password anywhere. Just
// before the failure the log says the login screen is still up, with the
// printer's own words.
TEST_P(LoginRefusedTest, FailsOnTheMenuWaitAndChangesNothing) {
  const RefusalCase& c = GetParam();
  start({.scenarios = c.scenarios});
  RunRequest r = request("update");
  int logins_before = 0;
  if (c.wrong_password) {
    r.admin_pw = "wrong-pw-7?";
  } else {
    // An unknown action fails right after the login, leaving the session.
    const RunOutcome earlier = test_support::run(request("bogus"));
    ASSERT_EQ(earlier.message(), "알 수 없는 동작(action)");
    ASSERT_TRUE(sim().admin_logged_in());
    logins_before = 1;
    expect_nothing_left(earlier.trace);
  }

  const RunOutcome outcome = test_support::run(r);

  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.timed_out()) << outcome.message();
  EXPECT_NE(outcome.message().find(automation::pages::kDeviceManagementLink), std::string::npos)
      << outcome.message();
  ASSERT_EQ(outcome.log.size(), login_start().size() + 1);
  EXPECT_EQ(std::vector<std::string>(outcome.log.begin(), outcome.log.end() - 1), login_start());
  const std::string hint = outcome.log.back();
  EXPECT_EQ(
      hint.rfind("로그인 실패로 보입니다: 로그인 화면이 그대로입니다(ID/비밀번호 확인) 화면: ", 0),
      0u)
      << hint;
  EXPECT_NE(hint.find(c.printer_says), std::string::npos) << hint;
  EXPECT_FALSE(outcome.mentions(r.admin_pw));
  EXPECT_FALSE(outcome.mentions(kAdminPassword));
  expect_book_unchanged();
  EXPECT_EQ(sim().logins(), logins_before);
  EXPECT_EQ(sim().admin_logged_in(), !c.wrong_password);
  EXPECT_EQ(sim().logouts(), 0);
  expect_nothing_left(outcome.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LoginRefusedTest,
    ::testing::Values(
        RefusalCase{
            "wrong_password", {}, true, "로그인 사용자 이름 또는 로그인 암호가 올바르지 않습니다."},
        RefusalCase{
            "second_session_while_one_is_open",
            {"single-session"},
            false,
            "다른 관리자가 로그인되어 있어 로그인할 수 없습니다. 잠시 후 다시 시도하십시오."}),
    [](const auto& info) { return std::string(info.param.label); });

// With one session at a time, a run that logs out frees the printer for the
// next, and a session abandoned by a failed run expires after its idle time,
// after which a run gets in again.
TEST_F(FaultTest, SingleSessionPrinterServesRunAfterRun) {
  // Long enough that a run in progress, on a loaded machine, never idles
  // that long between two requests.
  start({.scenarios = {"single-session"}, .session_timeout_s = 5});
  const RunOutcome first = test_support::run(request("update", "scan"));
  ASSERT_TRUE(first.ok()) << first.message();
  expect_nothing_left(first.trace);

  const RunOutcome second = test_support::run(request("delete", "scan2"));
  ASSERT_TRUE(second.ok()) << second.message();
  expect_nothing_left(second.trace);

  const RunOutcome abandoned = test_support::run(request("bogus"));
  ASSERT_EQ(abandoned.message(), "알 수 없는 동작(action)");
  expect_nothing_left(abandoned.trace);
  test_support::Waiter waiter;
  ASSERT_TRUE(waiter.wait_for([&] { return !sim().admin_logged_in(); }, std::chrono::seconds(30)))
      << "the abandoned session never expired";

  const RunOutcome third = test_support::run(request("update", "김민"));
  ASSERT_TRUE(third.ok()) << third.message();
  expect_nothing_left(third.trace);

  std::vector<printer_sim::Entry> expected = before_;
  for (const char* name : {"scan", "김민"}) {
    printer_sim::Entry changed = entry_named(expected, name);
    changed.protocol = "FTP";
    changed.server = kNewServer;
    expected = with_entry_replaced(expected, name, changed);
  }
  expected = test_support::without_entry(expected, "scan2");
  EXPECT_EQ(describe(sim().entries()), describe(expected));
  EXPECT_EQ(sim().logins(), 4);
  EXPECT_EQ(sim().logouts(), 3);
  EXPECT_FALSE(sim().admin_logged_in());
}

}  // namespace
