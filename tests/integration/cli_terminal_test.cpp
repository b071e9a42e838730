// tavemir-cli with an operator at a terminal: the deletion's question and the
// password prompt, on a pseudo-terminal the test types into.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "printer_sim/simulator.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/cli_program.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProgram;
using test_support::kAdminPassword;

// tavemir-cli with an operator's terminal: standard input, output and error
// are all one pseudo-terminal, which the test reads (out()) and types into
// (write()). The password comes from the operator unless `env` gives it.
test_support::ProgramLaunch at_terminal(std::vector<std::string> args,
                                      std::map<std::string, std::optional<std::string>> env) {
  test_support::ProgramLaunch request = test_support::tavemir_cli(std::move(args));
  request.input.reset();
  request.terminal = true;
  request.env = std::move(env);
  request.env.emplace("TAVEMIR_PASSWORD", std::nullopt);
  return request;
}

printer_sim::Options with_password() {
  printer_sim::Options options;
  options.password = kAdminPassword;
  return options;
}

TEST(CliTerminal, DeleteAsksOnceNamingEntryAndPrintersAndNoKeepsEverything) {
  printer_sim::Simulator sim(with_password());
  sim.start();
  ChildProgram cli(at_terminal({"delete", "--target", "scan", "--printer", sim.address()},
                               {{"TAVEMIR_PASSWORD", kAdminPassword}}));
  ASSERT_TRUE(cli.wait_for_out("[y/N]", 60s)) << cli.out();
  EXPECT_NE(cli.out().find("정말 삭제할까요?"), std::string::npos);
  EXPECT_NE(cli.out().find("이름: scan"), std::string::npos);
  EXPECT_NE(cli.out().find("프린터: " + sim.address()), std::string::npos);
  cli.write("n\n");
  EXPECT_EQ(cli.wait(60s), 1) << cli.out();
  EXPECT_EQ(sim.logins(), 0);
  EXPECT_EQ(sim.entries(), printer_sim::Simulator::seed_entries());
}

TEST(CliTerminal, PasswordAskedWithoutEchoAndTheYesDeletesOnlyTheNamedEntry) {
  printer_sim::Simulator sim(with_password());
  sim.start();
  ChildProgram cli(at_terminal({"delete", "--target", "scan", "--printer", sim.address()}, {}));
  ASSERT_TRUE(cli.wait_for_out("[y/N]", 60s)) << cli.out();
  cli.write("y\n");
  ASSERT_TRUE(cli.wait_for_out("관리자 PW: ", 60s)) << cli.out();
  cli.write(std::string(kAdminPassword) + "\n");
  EXPECT_EQ(cli.wait(240s), 0) << cli.out();
  // The terminal never showed it: not as typed, not in the log.
  EXPECT_EQ(cli.out().find(kAdminPassword), std::string::npos) << cli.out();
  EXPECT_EQ(sim.entries(),
            test_support::without_entry(printer_sim::Simulator::seed_entries(), "scan"));
  EXPECT_EQ(sim.logouts(), 1);
}

}  // namespace
