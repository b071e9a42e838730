// The printer-sim program: its first line, its serving, and each way to stop it.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "tests/support/child_program.hpp"
#include "tests/support/files.hpp"
#include "tests/support/printer_sim_client.hpp"

namespace {

using test_support::ChildProgram;
using test_support::SimClient;

using namespace std::chrono_literals;

// Runs the printer-sim binary as a child process and judges it from outside, by its output, its
// exit status and its HTTP replies. The tests that serve pass no port or port 0, and
// started_port() reads the real one from the first output line, so that line must be read before a
// client can be made. This constant is the time limit handed to each wait for the exit.
constexpr auto kExitWait = 20s;

// printer-sim with `args`, its standard input a pipe that stays open.
test_support::ProgramLaunch printer_sim(std::vector<std::string> args) {
  test_support::ProgramLaunch request;
  request.program = test_support::test_bin_dir() / "printer-sim";
  request.args = std::move(args);
  return request;
}

// Starts the program and reads its first line; returns the port it names.
int started_port(ChildProgram& process) {
  const std::string line = process.read_line();
  std::smatch match;
  const std::regex pattern("^listening on http://127\\.0\\.0\\.1:(\\d+)$");
  // regex_match needs the whole line to fit, so extra text on it fails too. The -1 makes the
  // callers' ASSERT_GT(port, 0) end the test before a client is built.
  if (!std::regex_match(line, match, pattern)) {
    ADD_FAILURE() << "first line: '" << line << "'";
    return -1;
  }
  return std::stoi(match[1]);
}

TEST(PrinterSimProgram, ServesUntilStdinCloses) {
  ChildProgram process(
      printer_sim({"--port", "0", "--scenario", "menu-visible", "--password", "pw"}));
  const int port = started_port(process);
  ASSERT_GT(port, 0);
  SimClient client(port);
  EXPECT_EQ(client.state()["logins"], 0);
  EXPECT_TRUE(client.login("admin", "pw"));
  EXPECT_NE(client.get("/web/guest/ko/websys/webArch/topPage.cgi").body.find("display:block"),
            std::string::npos);
  process.close_input();
  EXPECT_EQ(process.wait(kExitWait), 0);
  // This searches all of standard error for the two letters, so any message that happens to
  // contain "pw" fails it as well.
  EXPECT_EQ(process.err().find("pw"), std::string::npos) << "the password is never printed";
}

TEST(PrinterSimProgram, EndsCleanlyOnSignals) {
  // Each signal gets its own process, since the first one ends the program. Both must lead to exit
  // status 0, not to death by the signal.
  for (int signal_number : {SIGTERM, SIGINT}) {
    ChildProgram process(printer_sim({}));
    const int port = started_port(process);
    ASSERT_GT(port, 0);
    EXPECT_EQ(SimClient(port).get("/__sim/state").status, 200);
    process.signal(signal_number);
    EXPECT_EQ(process.wait(kExitWait), 0) << "signal " << signal_number;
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
    ChildProgram process(printer_sim(c.args));
    // No listening line may appear, which shows that the arguments are refused before the program
    // reports that it serves.
    EXPECT_EQ(process.read_line(), "") << "nothing on standard output: " << c.message;
    EXPECT_NE(process.wait(kExitWait), 0) << c.message;
    EXPECT_NE(process.err().find(c.message), std::string::npos) << c.message;
  }
}

}  // namespace
