// A run where policy bars the preferred browser: the other one is launched,
// and the log names only that one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "automation/printer_pages.hpp"
#include "browser/errors.hpp"
#include "printer_sim/simulator.hpp"
#include "tests/support/automation_processes.hpp"
#include "tests/support/automation_recording_log.hpp"
#include "tests/support/files.hpp"
#include "tests/support/host_fake_pc.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Offers a run two candidate browsers that are symlinks to the same test browser, so that only
// their names and the fake registry value tell them apart. The simulator lives just long enough to
// give an address; with nothing behind it, the run throws browser::Error after its launch. What
// remains to compare is the whole log, the number of launches and whether the launched process has
// ended.
TEST(BrowserChoiceRun, BarredEdgeGivesWayToChrome) {
  std::string address;
  {
    printer_sim::Simulator gone;
    gone.start();
    address = gone.address();
  }  // nothing listens there any more: the run ends right after its launch
  test_support::TempDir dir;
  fs::create_symlink(test_support::test_browser_path(), dir.path() / "msedge");
  fs::create_symlink(test_support::test_browser_path(), dir.path() / "chrome");
  test_support::FakePc pc;
  // The value 0 bars the first candidate only; no policy is set for the second, so it stays
  // eligible.
  pc.set_dword(host::Hive::LocalMachine, R"(SOFTWARE\Policies\Microsoft\Edge)",
               "RemoteDebuggingAllowed", 0);
  automation::RunOptions options;
  options.browser_candidates = std::vector<host::BrowserLocation>{
      {"edge", dir.path() / "msedge"}, {"chrome", dir.path() / "chrome"}};
  options.pc = pc.lookup();
  std::vector<long> launched;
  options.on_launch = [&](long pid, const fs::path&) { launched.push_back(pid); };
  test_support::RecordingLog log;

  EXPECT_THROW(automation::run_action(address, "admin", "pw", "update", "scan", "10.0.0.1", false,
                                      log, options),
               browser::Error);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "시스템 브라우저 사용: chrome (" + (dir.path() / "chrome").string() + ")",
                "접속: " + automation::pages::entry_url(address)}));
  // An ASSERT, since front() on an empty vector is undefined. The count of 1 also shows that Edge
  // was not started first and then dropped.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_FALSE(automation_test::process_exists(launched.front()));
}

}  // namespace
