// A run on Windows whose every installed browser is barred by policy, read
// from the real registry (a private key standing for both hives): it fails
// before any log line, launch or phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "tests/support/automation_early_failure.hpp"
#include "tests/unit/host_browser_policy_cases.hpp"
#include "tests/windows/registry_fixture.hpp"

namespace {

using host::BrowserLocation;
using host::Hive;
using test_cases::policy_key;
using test_support::PrivateRegistry;
using test_support::StandIns;

TEST(BrowserPolicyWin, BarredEverywhereFailsBeforeAnyLaunch) {
  const std::vector<test_cases::PolicyValue> bars = {
      {Hive::LocalMachine, test_cases::kRemoteDebugging, 0},
      {Hive::CurrentUser, test_cases::kRemoteDebugging, 0},
      {Hive::LocalMachine, test_cases::kDevTools, 2},
      {Hive::CurrentUser, test_cases::kDevTools, 2},
  };
  const StandIns stand_ins;
  PrivateRegistry registry;
  for (const auto& value : bars) {
    SCOPED_TRACE(std::string(value.hive == Hive::LocalMachine ? "HKLM " : "HKCU ") + value.name);
    registry.clear();
    for (const std::string kind : {"edge", "chrome"}) {
      registry.set_dword(value.hive, policy_key(kind), value.name, value.data);
    }
    automation::RunOptions options;
    options.browser_candidates =
        std::vector<BrowserLocation>{{"edge", stand_ins.edge}, {"chrome", stand_ins.chrome}};
    options.pc = registry.lookup();
    const auto run = test_support::run_failing_before_launch(options);
    EXPECT_EQ(run.error,
              "브라우저 정책이 자동 제어를 막고 있습니다. 이 PC의 관리자에게 문의하세요.");
    EXPECT_TRUE(run.log.empty());
    EXPECT_FALSE(run.launched);
    EXPECT_TRUE(run.phases.empty());
  }
}

}  // namespace
