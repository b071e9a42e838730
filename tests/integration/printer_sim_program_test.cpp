// The printer-sim program: its first line, its serving, and each way to stop it.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "tests/support/printer_sim_client.hpp"
#include "tests/support/printer_sim_process.hpp"

namespace {

using printer_sim_test::SimClient;
using printer_sim_test::SimProcess;

constexpr int kExitWaitMs = 20000;

std::string program() {
  return printer_sim_test::test_bin_dir() + "/printer-sim";
}

// Starts the program and reads its first line; returns the port it names.
int started_port(SimProcess& process) {
  const std::string line = process.read_line();
  std::smatch match;
  const std::regex pattern("^listening on http://127\\.0\\.0\\.1:(\\d+)$");
  if (!std::regex_match(line, match, pattern)) {
    ADD_FAILURE() << "first line: '" << line << "'";
    return -1;
  }
  return std::stoi(match[1]);
}

TEST(PrinterSimProgram, ServesUntilStdinCloses) {
  SimProcess process(program(), {"--port", "0", "--scenario", "menu-visible", "--password", "pw"});
  const int port = started_port(process);
  ASSERT_GT(port, 0);
  SimClient client(port);
  EXPECT_EQ(client.state()["logins"], 0);
  EXPECT_TRUE(client.login("admin", "pw"));
  EXPECT_NE(client.get("/web/guest/ko/websys/webArch/topPage.cgi").body.find("display:block"),
            std::string::npos);
  process.close_stdin();
  EXPECT_EQ(process.wait(kExitWaitMs), 0);
  EXPECT_EQ(process.read_stderr().find("pw"), std::string::npos) << "the password is never printed";
}

TEST(PrinterSimProgram, EndsCleanlyOnSignals) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SimProcess process(program(), {});
    const int port = started_port(process);
    ASSERT_GT(port, 0);
    EXPECT_EQ(SimClient(port).get("/__sim/state").status, 200);
    process.signal(signal_number);
    EXPECT_EQ(process.wait(kExitWaitMs), 0) << "signal " << signal_number;
  }
}

TEST(PrinterSimProgram, RefusesBadCommandLinesAtStart) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--scenario", "hover-brokn"}, "unknown scenario 'hover-brokn'"},
      {{"--port", "http"}, "--port needs a number"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--host", "192.0.2.1"}, "loopback only"},
  };
  for (const Case& c : cases) {
    SimProcess process(program(), c.args);
    EXPECT_EQ(process.read_line(), "") << "nothing on standard output: " << c.message;
    EXPECT_NE(process.wait(kExitWaitMs), 0) << c.message;
    EXPECT_NE(process.read_stderr().find(c.message), std::string::npos) << c.message;
  }
}

}  // namespace
