// The printer-port queries end to end, with stand-ins for PowerShell (given by
// full path) and for lpstat (put first on PATH).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/host_discovery.hpp"
#include "host/printer_ports.hpp"
#include "tests/support/bounds.hpp"
#include "tests/support/host_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::host_fixture;
using test_support::kSucceedsWithin;
using test_support::ScopedEnv;
using test_support::ScopedProgramOnPath;
using test_support::TempDir;
using List = std::vector<std::string>;

// Runs the printer-port queries from starting the helper to the finished list, with scripts in
// place of PowerShell and lpstat. A PortQuery carries the addresses and a failure reason: a good
// run leaves the reason empty, a failed one leaves the list empty and names the helper in the
// reason. PowerShell is passed in as a path, while lpstat is looked up on PATH, which has to be
// changed before the query. The wording of the reasons is also checked alone, from hand-made child
// results.
TEST(HostPortQuery, PowerShellGetsExactlyItsArgumentsAndItsOutputIsParsed) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv env("HOST_FIXTURE_ARGS_FILE", args_file.string());
  const host::PortQuery query =
      host::query_printer_ports_powershell(host_fixture("ports_ok.sh"), 30s);
  EXPECT_EQ(query.addresses, (List{"10.0.0.10", "10.0.0.9", "192.168.0.5"}));
  EXPECT_EQ(query.failure, "");
  const auto recorded = test_support::read_nul_terminated(args_file);
  ASSERT_TRUE(recorded.has_value());
  // The $_ and the quotes are meant for PowerShell itself, so they have to arrive unexpanded and
  // inside one argument.
  EXPECT_EQ(*recorded, (List{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                             "Get-PrinterPort | Where-Object { $_.PrinterHostAddress -match "
                             "'^(\\d{1,3}\\.){3}\\d{1,3}$' } | Select-Object -ExpandProperty "
                             "PrinterHostAddress"}));
}

// Each failure gives no address and says why, naming the helper.
TEST(HostPortQuery, PowerShellThatFailsOrHangsGivesAnEmptyListAndItsReason) {
  TempDir dir;
  // never_ends.sh writes its process ids to the file named here; this test does not read them.
  ScopedEnv pids("HOST_FIXTURE_PIDS_FILE", (dir.path() / "pids").string());
  const struct {
    const char* what;
    std::filesystem::path program;
    const char* failure;
    std::chrono::milliseconds bound;  // short only where the time-out is the point
  } cases[] = {
      {"non-zero exit", host_fixture("ports_then_fail.sh"), "PowerShell 종료 코드 3",
       kSucceedsWithin},
      {"killed by a signal", host_fixture("killed_by_signal.sh"), "PowerShell 비정상 종료(신호 9)",
       kSucceedsWithin},
      {"missing", dir.path() / "powershell.exe", "PowerShell 실행 불가(없거나 시작되지 않음)",
       kSucceedsWithin},
      {"no path at all", {}, "PowerShell 실행 불가(없거나 시작되지 않음)", kSucceedsWithin},
      {"never ends", host_fixture("never_ends.sh"), "PowerShell 응답 없음(0.3초 초과, 중단함)",
       300ms},
  };
  for (const auto& c : cases) {
    // The bound is both the time limit and part of the reason: 300ms appears as 0.3 seconds in the
    // expected text, so the two have to be changed together.
    const host::PortQuery query = host::query_printer_ports_powershell(c.program, c.bound);
    // ports_then_fail.sh prints before it exits with 3, so the empty list shows that output of a
    // failed helper is not used.
    EXPECT_EQ(query.addresses, List{}) << c.what;
    EXPECT_EQ(query.failure, c.failure) << c.what;
  }
}

// A helper that runs and lists nothing is no failure.
TEST(HostPortQuery, HelperThatListsNothingIsNoFailure) {
  const host::PortQuery query =
      host::query_printer_ports_powershell(host_fixture("ports_none.sh"), 30s);
  EXPECT_EQ(query.addresses, List{});
  // An empty list looks the same after a failure, so only the empty reason tells a PC without
  // printers from a broken query.
  EXPECT_EQ(query.failure, "");
}

TEST(HostPortQuery, FailureReasons) {
  using host::ChildResult;
  using host::ChildStatus;
  const struct {
    // The fields are status, output, exit code and signal number, in that order.
    ChildResult result;
    // Printed in seconds with no needless zeros: 20s gives 20 and 1250ms gives 1.25.
    std::chrono::milliseconds wait;
    const char* reason;
  } cases[] = {
      {{ChildStatus::kSucceeded, "", 0, 0}, 20s, ""},
      {{ChildStatus::kTimedOut, "", 0, 0}, 20s, "PowerShell 응답 없음(20초 초과, 중단함)"},
      {{ChildStatus::kTimedOut, "", 0, 0}, 1250ms, "PowerShell 응답 없음(1.25초 초과, 중단함)"},
      {{ChildStatus::kNotStarted, "", 0, 0}, 20s, "PowerShell 실행 불가(없거나 시작되지 않음)"},
      {{ChildStatus::kFailed, "", 1, 0}, 20s, "PowerShell 종료 코드 1"},
      // How Windows reports a crash.
      {{ChildStatus::kFailed, "", 3221225477LL, 0},
       20s,
       "PowerShell 종료 코드 3221225477(0xC0000005)"},
      {{ChildStatus::kFailed, "", 0, 15}, 20s, "PowerShell 비정상 종료(신호 15)"},
      {{ChildStatus::kOutputTooLarge, "", 0, 0}, 20s, "PowerShell 출력이 너무 큼(중단함)"},
  };
  for (const auto& c : cases) {
    // For kFailed a signal number other than 0 selects the signal wording; otherwise the exit code
    // is shown. Code 1 stays plain decimal, while 3221225477 is followed by its hexadecimal form
    // 0xC0000005, under which Windows crash codes are known. That value does not fit a signed
    // 32-bit integer.
    EXPECT_EQ(host::describe_port_query_failure("PowerShell", c.result, c.wait), c.reason);
  }
}

TEST(HostPortQuery, LpstatOnPathGivesTheDottedQuadHostsOfItsDevices) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv env("HOST_FIXTURE_ARGS_FILE", args_file.string());
  // Has to stay in place until the end of the test, because the last call looks lpstat up again.
  ScopedProgramOnPath lpstat("lpstat", "lpstat_ok.sh");
  const List expected = {"10.0.0.10", "10.0.0.7", "192.168.0.5"};
  EXPECT_EQ(host::query_printer_ports_lpstat(30s).addresses, expected);
  const auto recorded = test_support::read_nul_terminated(args_file);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(*recorded, List{"-v"});
  // The window's entry point takes the same way here.
  EXPECT_EQ(host::get_installed_printer_ips(), expected);
}

TEST(HostPortQuery, LpstatThatFailsHangsOrIsMissingGivesAnEmptyList) {
  TempDir dir;
  ScopedEnv pids("HOST_FIXTURE_PIDS_FILE", (dir.path() / "pids").string());
  const struct {
    const char* what;
    // No value stands for an lpstat that cannot be found, which has to give the not-started
    // reason.
    std::optional<std::string> fixture;
    const char* failure;
    std::chrono::milliseconds bound;  // short only where the time-out is the point
  } cases[] = {
      {"non-zero exit", "ports_then_fail.sh", "lpstat 종료 코드 3", kSucceedsWithin},
      {"never ends", "never_ends.sh", "lpstat 응답 없음(0.3초 초과, 중단함)", 300ms},
      {"missing", std::nullopt, "lpstat 실행 불가(없거나 시작되지 않음)", kSucceedsWithin},
  };
  for (const auto& c : cases) {
    ScopedProgramOnPath lpstat("lpstat", c.fixture);
    const host::PortQuery query = host::query_printer_ports_lpstat(c.bound);
    EXPECT_EQ(query.addresses, List{}) << c.what;
    EXPECT_EQ(query.failure, c.failure) << c.what;
  }
}

}  // namespace
