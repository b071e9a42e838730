// A run stays with the printer it was given. Printer pages that lead
// elsewhere (another port of the same host, another host, https) never get
// the administrator's credentials or a click: the other address receives no
// request at all, the run fails naming it, and nothing of the browser is
// left. A system proxy never sees the run either.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "browser/process/request_guard.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/scoped_env.hpp"

namespace {

using test_support::describe;
using test_support::expect_nothing_left;
using test_support::RunOutcome;

constexpr char kTarget[] = "영업팀 공유";
constexpr char kNewServer[] = "10.20.30.40";

struct WayAway {
  const char* scenario;
  const char* away_host;  // where the other printer listens
  // The run had logged in at the named printer before it was led away.
  bool logged_in_first;
};

void PrintTo(const WayAway& way, std::ostream* os) {
  *os << way.scenario << " to " << way.away_host;
}

std::string led_away_text(const std::string& origin) {
  return "프린터 페이지가 다른 주소로 이동하려 했습니다: " + origin +
         " (그 주소에는 로그인 정보와 변경을 보내지 않았습니다)";
}

class LedAwayTest : public test_support::SimulatorTest,
                    public ::testing::WithParamInterface<WayAway> {};

TEST_P(LedAwayTest, NothingReachesTheOtherAddressAndTheRunFailsNamingIt) {
  // The same pages, the same password: a copy that would take everything.
  printer_sim::Options away_options;
  away_options.host = GetParam().away_host;
  away_options.password = test_support::kAdminPassword;
  printer_sim::Simulator away(away_options);
  away.start();

  printer_sim::Options options;
  options.scenarios = {GetParam().scenario};
  options.away_url = away.base_url();
  start_simulator_with(options);
  const auto book = describe(sim().entries());
  const auto away_book = describe(away.entries());

  const RunOutcome outcome = run_action("update", kTarget, kNewServer);

  ASSERT_FALSE(outcome.ok());
  EXPECT_FALSE(outcome.timed_out()) << outcome.message();
  EXPECT_EQ(outcome.message(), led_away_text(away.base_url()));
  EXPECT_TRUE(outcome.mentions("차단한 요청: " + away.base_url())) << outcome.message();
  EXPECT_EQ(away.requests(), 0) << "the other address was reached";
  EXPECT_EQ(away.logins(), 0);
  EXPECT_EQ(describe(away.entries()), away_book);
  EXPECT_EQ(describe(sim().entries()), book);
  EXPECT_EQ(sim().logins(), GetParam().logged_in_first ? 1 : 0);
  // The other address's login button was never pressed, nor anything after.
  const bool pressed_login = std::find(outcome.log.begin(), outcome.log.end(),
                                       "클릭: 로그인 버튼 (force)") != outcome.log.end();
  EXPECT_EQ(pressed_login, GetParam().logged_in_first);
  for (const auto& line : outcome.log) EXPECT_EQ(line.find("대상 찾기"), std::string::npos);
  expect_nothing_left(outcome.trace);
}

INSTANTIATE_TEST_SUITE_P(Ways, LedAwayTest,
                         ::testing::Values(WayAway{"entry-redirect-away", "127.0.0.1", false},
                                           WayAway{"auth-redirect-away", "127.0.0.1", false},
                                           WayAway{"auth-meta-away", "127.0.0.1", false},
                                           WayAway{"auth-script-away", "127.0.0.1", false},
                                           WayAway{"login-link-away", "127.0.0.1", false},
                                           WayAway{"login-link-away", "127.0.0.2", false},
                                           WayAway{"login-redirect-away", "127.0.0.1", true},
                                           WayAway{"work-frame-away", "127.0.0.1", true}),
                         [](const auto& info) {
                           std::string name =
                               std::string(info.param.scenario) + "_" + info.param.away_host;
                           for (char& c : name) {
                             if (c == '-' || c == '.') c = '_';
                           }
                           return name;
                         });

class OriginTest : public test_support::SimulatorTest {};

// A printer that answers its entry page with a redirect to https on its own
// host moves the run there (automation_https_test.cpp); a page that does so
// later, once the run has typed, asks for what the run will not do.
TEST_F(OriginTest, RedirectToHttpsOnTheSameHostAfterTheEntryIsNamedAsSuch) {
  printer_sim::Options options;
  options.scenarios = {"login-redirect-away"};
  // Never reached: the run stops before.
  options.away_url = "https://127.0.0.1:1";
  start_simulator_with(options);
  const RunOutcome outcome = run_action("update", kTarget, kNewServer);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message(), "프린터가 HTTPS 연결을 요구합니다: https://127.0.0.1:1");
  EXPECT_EQ(outcome.trace.launches.size(), 1u);
  expect_nothing_left(outcome.trace);
}

// Notes every address that requests through it asked for, answering none:
// a system proxy that would see the run's traffic.
class RecordingProxy {
 public:
  RecordingProxy() {
    proxy_.set_refused_handler([this](const std::string& origin) {
      std::lock_guard lock(mutex_);
      seen_.insert(origin);
    });
  }
  std::string url() const { return proxy_.proxy_url(); }
  std::set<std::string> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  browser::detail::RequestGuard proxy_;
  std::mutex mutex_;
  std::set<std::string> seen_;
};

// The printer reached by name (a proxy resolves names itself, so Chromium
// would send it there; a loopback address it never proxies), with the
// system's proxy set: the proxy sees nothing of the run, the browser's own
// requests included, and the run succeeds directly.
TEST_F(OriginTest, SystemProxyNeverSeesTheRun) {
  start_simulator();
  RecordingProxy proxy;
  const test_support::ScopedEnv http_proxy("http_proxy", proxy.url());
  const test_support::ScopedEnv https_proxy("https_proxy", proxy.url());
  const test_support::ScopedEnv all_proxy("all_proxy", proxy.url());
  const test_support::ScopedEnv no_proxy("no_proxy", std::nullopt);

  auto run_request = request("update", kTarget, kNewServer);
  run_request.printer_ip = "printer.test:" + std::to_string(sim().port());
  run_request.extra_browser_args = {"--host-resolver-rules=MAP printer.test 127.0.0.1"};
  const RunOutcome outcome = test_support::run(run_request);

  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_EQ(proxy.seen(), std::set<std::string>{});
  EXPECT_EQ(test_support::entry_named(sim().entries(), kTarget).server, kNewServer);
  EXPECT_EQ(sim().logouts(), 1);
  expect_nothing_left(outcome.trace);
}

}  // namespace
