// The Windows side of running a helper, against the host_standin executable:
// command-line quoting as the child splits it, merged output, bounded wait,
// and the child with its helper gone afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "host/child_process.hpp"
#include "host/printer_ports.hpp"
#include "tests/support/host_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using host::ChildStatus;
using test_support::host_standin;
using test_support::ScopedEnv;
using test_support::TempDir;
using List = std::vector<std::string>;

TEST(HostChildProcessWin, EveryArgumentArrivesAsGivenAndBothStreamsAreCaptured) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv mode("HOST_FIXTURE_MODE", std::nullopt);
  ScopedEnv record("HOST_FIXTURE_ARGS_FILE", args_file.string());
  // Windows hands a child one command line, which the child splits itself, so blanks, quotes and
  // backslashes before quotes are the hard cases. "C:\my dir\" needs quotes for its blank, and its
  // last backslash has to be doubled or it would escape the closing quote.
  const List args = {"a b",
                     "",
                     "x\\\"y",
                     "C:\\my dir\\",
                     "tail\\\\",
                     "\"",
                     "$_ -match '^(\\d{1,3}\\.){3}\\d{1,3}$'",
                     "\uC7A5 \u3000"};
  const auto result = host::run_child(host_standin(), args, 30s);
  ASSERT_EQ(result.status, ChildStatus::kSucceeded);
  EXPECT_NE(result.output.find("10.0.0.9"), std::string::npos) << "standard error is missing";
  const auto recorded = test_support::read_nul_terminated(args_file);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(*recorded, args);
}

TEST(HostChildProcessWin, PowerShellQueryPassesItsExactArgumentsByFullPath) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv mode("HOST_FIXTURE_MODE", std::nullopt);
  ScopedEnv record("HOST_FIXTURE_ARGS_FILE", args_file.string());
  EXPECT_EQ(host::query_printer_ports_powershell(host_standin(), 30s).addresses,
            (List{"10.0.0.10", "10.0.0.9", "192.168.0.5"}));
  const auto recorded = test_support::read_nul_terminated(args_file);
  ASSERT_TRUE(recorded.has_value());
  // The whole pipeline has to arrive as one argument after -Command, with its blanks, bars and
  // single quotes intact.
  EXPECT_EQ(*recorded, (List{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                             "Get-PrinterPort | Where-Object { $_.PrinterHostAddress -match "
                             "'^(\\d{1,3}\\.){3}\\d{1,3}$' } | Select-Object -ExpandProperty "
                             "PrinterHostAddress"}));
}

TEST(HostChildProcessWin, FailedMissingOrFloodingChildGivesNoOutput) {
  TempDir dir;
  const struct {
    const char* what;
    const char* mode;
    std::filesystem::path program;
    ChildStatus status;
    const char* failure;
  } cases[] = {
      {"non-zero exit", "fail", host_standin(), ChildStatus::kFailed, "PowerShell 종료 코드 3"},
      {"missing", "", dir.path() / "powershell.exe", ChildStatus::kNotStarted,
       "PowerShell 실행 불가(없거나 시작되지 않음)"},
      {"floods its output", "flood", host_standin(), ChildStatus::kOutputTooLarge,
       "PowerShell 출력이 너무 큼(중단함)"},
  };
  for (const auto& c : cases) {
    ScopedEnv mode("HOST_FIXTURE_MODE", std::string(c.mode));
    // The long bound keeps the flood case from ending as a time-out on a slow machine.
    const auto result = host::run_child(c.program, {}, 600s);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.output, "") << c.what;
    // The same program runs a second time through the query, which has to turn the status just
    // checked into an empty list and the matching reason.
    const host::PortQuery query = host::query_printer_ports_powershell(c.program, 600s);
    EXPECT_EQ(query.addresses, List{}) << c.what;
    EXPECT_EQ(query.failure, c.failure) << c.what;
  }
}

TEST(HostChildProcessWin, ChildThatNeverEndsIsKilledWithItsHelperAtTheBound) {
  for (const char* hang : {"hang", "close_and_hang"}) {
    // The bound grows until the stand-in has had time to report its ids.
    for (auto bound = 500ms;; bound *= 2) {
      TempDir dir;
      const auto pids_file = dir.path() / "pids";
      ScopedEnv mode("HOST_FIXTURE_MODE", std::string(hang));
      ScopedEnv pids_env("HOST_FIXTURE_PIDS_FILE", pids_file.string());
      const auto start = std::chrono::steady_clock::now();
      const auto result = host::run_child(host_standin(), {}, bound);
      EXPECT_GE(std::chrono::steady_clock::now() - start, bound) << hang;
      EXPECT_EQ(result.status, ChildStatus::kTimedOut) << hang;
      EXPECT_EQ(result.output, "") << hang;

      const auto pids = test_support::read_file(pids_file);
      // A missing, empty or unfinished line means that the bound struck before the ids were
      // written, so the round is repeated with a fresh directory.
      if (!pids || pids->empty() || pids->back() != '\n') {
        // The bounds run 500 ms, 1 s and so on to 16 s; at 32 s this assertion fails and leaves
        // the test.
        ASSERT_LT(bound, 30s) << "the stand-in never reported its ids";
        continue;
      }
      std::istringstream in(*pids);
      long child = 0;
      long helper = 0;
      ASSERT_TRUE(in >> child >> helper) << *pids;
      // The child itself has to be gone when run_child returns, while its helper is given time to
      // disappear.
      EXPECT_TRUE(test_support::process_has_ended(child)) << hang;
      EXPECT_NE(helper, 0) << "the stand-in started no helper";
      // The zero check keeps the wait from being called with an id that names no helper; the line
      // above has already reported that case.
      EXPECT_TRUE(helper == 0 || test_support::wait_for_process_end(helper, 30s)) << hang;
      break;
    }
  }
}

}  // namespace
