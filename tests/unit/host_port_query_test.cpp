// The printer-port queries end to end, with stand-ins for PowerShell (given by
// full path) and for lpstat (put first on PATH).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/host_discovery.hpp"
#include "host/printer_ports.hpp"
#include "tests/support/host_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using host_test::host_fixture;
using host_test::ScopedEnv;
using host_test::ScopedProgramOnPath;
using host_test::TempDir;
using List = std::vector<std::string>;

TEST(HostPortQuery, PowerShellGetsExactlyItsArgumentsAndItsOutputIsParsed) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv env("HOST_FIXTURE_ARGS_FILE", args_file.string());
  EXPECT_EQ(host::query_printer_ports_powershell(host_fixture("ports_ok.sh"), 30s),
            (List{"10.0.0.10", "10.0.0.9", "192.168.0.5"}));
  const auto recorded = host_test::read_file(args_file);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(host_test::split_nul_terminated(*recorded),
            (List{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                  "Get-PrinterPort | Where-Object { $_.PrinterHostAddress -match "
                  "'^(\\d{1,3}\\.){3}\\d{1,3}$' } | Select-Object -ExpandProperty "
                  "PrinterHostAddress"}));
}

TEST(HostPortQuery, PowerShellThatFailsOrHangsGivesAnEmptyList) {
  TempDir dir;
  ScopedEnv pids("HOST_FIXTURE_PIDS_FILE", (dir.path() / "pids").string());
  const struct {
    const char* what;
    std::filesystem::path program;
  } cases[] = {
      {"non-zero exit", host_fixture("ports_then_fail.sh")},
      {"killed by a signal", host_fixture("killed_by_signal.sh")},
      {"missing", dir.path() / "powershell.exe"},
      {"no path at all", {}},
      {"never ends", host_fixture("never_ends.sh")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::query_printer_ports_powershell(c.program, 300ms), List{}) << c.what;
  }
}

TEST(HostPortQuery, LpstatOnPathGivesTheDottedQuadHostsOfItsDevices) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv env("HOST_FIXTURE_ARGS_FILE", args_file.string());
  ScopedProgramOnPath lpstat("lpstat", "lpstat_ok.sh");
  const List expected = {"10.0.0.10", "10.0.0.7", "192.168.0.5"};
  EXPECT_EQ(host::query_printer_ports_lpstat(30s), expected);
  const auto recorded = host_test::read_file(args_file);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(host_test::split_nul_terminated(*recorded), List{"-v"});
  // The window's entry point takes the same way here.
  EXPECT_EQ(host::get_installed_printer_ips(), expected);
}

TEST(HostPortQuery, LpstatThatFailsHangsOrIsMissingGivesAnEmptyList) {
  TempDir dir;
  ScopedEnv pids("HOST_FIXTURE_PIDS_FILE", (dir.path() / "pids").string());
  const struct {
    const char* what;
    std::optional<std::string> fixture;
  } cases[] = {
      {"non-zero exit", "ports_then_fail.sh"},
      {"never ends", "never_ends.sh"},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedProgramOnPath lpstat("lpstat", c.fixture);
    EXPECT_EQ(host::query_printer_ports_lpstat(300ms), List{}) << c.what;
  }
}

}  // namespace
#endif
