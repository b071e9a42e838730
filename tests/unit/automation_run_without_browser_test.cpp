// A run with no browser it may drive: it fails before any log line, launch or
// phase, with the text the operator reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "automation/action_run.hpp"
#include "tests/support/automation_early_failure.hpp"
#include "tests/support/host_fake_pc.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/unit/host_browser_policy_cases.hpp"

namespace {

using host::BrowserLocation;
using host::Hive;

// Neither path exists, and giving the candidates explicitly keeps browsers installed on the test
// machine out of the result.
TEST(RunAction, WithoutABrowserFailsAtOnceWithoutALogLine) {
  automation::RunOptions options;
  options.browser_candidates = std::vector<BrowserLocation>{{"edge", "/nonexistent/msedge"},
                                                            {"chrome", "/nonexistent/chrome"}};
  const auto run = test_support::run_failing_before_launch(options);
  EXPECT_EQ(run.error,
            "이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.\n"
            "Edge/Chrome 설치 후 다시 실행하세요.");
  EXPECT_TRUE(run.log.empty());
  EXPECT_FALSE(run.launched);
  EXPECT_TRUE(run.phases.empty());
}

TEST(RunAction, BarredOnlyBrowserFailsBeforeLaunch) {
  test_support::TempDir dir;
  // Being there is enough for the file to count as an installed browser. The temporary stream
  // closes at the end of this statement, so the file is complete before the run looks for it.
  std::ofstream(dir.path() / "msedge") << "stand-in";
  test_support::FakePc pc;
  // Bars Edge through the user's policy. Chrome's file is absent, so no other browser is left, and
  // the error must speak of the policy rather than of a missing browser.
  pc.set_dword(Hive::CurrentUser, test_cases::kEdgePolicyKey, test_cases::kDevTools, 2);
  automation::RunOptions options;
  options.browser_candidates =
      std::vector<BrowserLocation>{{"edge", dir.path() / "msedge"}, {"chrome", dir.path() / "no"}};
  options.pc = pc.lookup();
  const auto run = test_support::run_failing_before_launch(options);
  EXPECT_EQ(run.error, "브라우저 정책이 자동 제어를 막고 있습니다. 이 PC의 관리자에게 문의하세요.");
  EXPECT_TRUE(run.log.empty());
  EXPECT_FALSE(run.launched);
  EXPECT_TRUE(run.phases.empty());
}

}  // namespace
