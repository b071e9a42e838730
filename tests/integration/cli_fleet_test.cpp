// tavemir-cli --jobs: several printers at once, each run in a process of its
// own with its own browser. The real program, real headless Chromium, one
// simulated printer per address, each simulator's state checked afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/processes.hpp"
#include "printer_sim/simulator.hpp"
#include "tests/integration/cli_printers_fixture.hpp"
#include "tests/support/automation_processes.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/cli_program.hpp"
#include "tests/support/waiter.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::describe;
using test_support::kAdminPassword;
using test_support::lines_of;
using test_support::ProgramLaunch;
using test_support::ProgramResult;
using namespace std::chrono_literals;

using cli_test::kNewServer;

class CliFleet : public cli_test::CliPrintersTest {
 protected:
  CliFleet() : CliPrintersTest("tvfleet-") {}

  // Each log line is "[HH:MM:SS] msg"; a line of a printer's run names that
  // printer first, and the run's own header line there names it too.
  static void expect_printer_lines(const std::string& err) {
    static const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\] (.*)$)");
    static const std::regex header(R"(^(\S+) \| 프린터: (\S+)$)");
    for (const std::string& line : lines_of(err)) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(line, parts, stamp)) << "not a log line: " << line;
      const std::string message = parts[1];
      if (std::regex_match(message, parts, header)) {
        EXPECT_EQ(parts[1], parts[2]) << line;
      }
    }
  }
};

// Three at once over four printers, one of them down, two of them from a
// printers file: the others' books change, the table keeps the order given.
TEST_F(CliFleet, ThreeAtOnceOverFourWithOneDownFailsAloneInTheOrderGiven) {
  auto& first = add_printer();
  std::string down;
  {
    printer_sim::Simulator gone;
    gone.start();
    down = gone.address();
  }  // nothing listens there any more
  auto& third = add_printer();
  auto& fourth = add_printer();
  const fs::path file = tmp_.parent_path() / ("tvfleet-printers-" + std::to_string(::getpid()));
  std::ofstream(file) << "# 2층\n"
                      << down << "\n"
                      << third.address() << "  # 복도\n"
                      << first.address() << "\n";
  const ProgramResult result = test_support::run_program(
      spawn({"update", "--target", "scan", "--server-ip", kNewServer, "--jobs", "3", "--printer",
             first.address(), "--printers-file", file.string(), "--printer", fourth.address()}));
  fs::remove(file);
  EXPECT_EQ(result.status, 1) << result.err;
  for (const auto* sim : {&first, &third, &fourth}) {
    EXPECT_EQ(describe(sim->entries()), describe(updated("scan")));
    EXPECT_FALSE(sim->admin_logged_in());
    EXPECT_EQ(sim->logins(), 1);
    EXPECT_EQ(sim->logouts(), 1);
  }
  // --printer first, then the file's, each once.
  const auto out = lines_of(result.out);
  ASSERT_EQ(out.size(), 5u) << result.out;
  EXPECT_EQ(out[0], "프린터\t결과\t시간\t오류");
  EXPECT_EQ(out[1].rfind(first.address() + "\t성공\t", 0), 0u) << out[1];
  EXPECT_EQ(out[2].rfind(fourth.address() + "\t성공\t", 0), 0u) << out[2];
  EXPECT_EQ(out[3].rfind(down + "\t실패\t", 0), 0u) << out[3];
  EXPECT_NE(out[3].find("ERR_CONNECTION_REFUSED"), std::string::npos) << out[3];
  EXPECT_EQ(out[4].rfind(third.address() + "\t성공\t", 0), 0u) << out[4];
  expect_printer_lines(result.err);
  for (const auto* sim : {&first, &third, &fourth}) {
    EXPECT_NE(result.err.find("] " + sim->address() + " | ✅ 수정 완료(로그아웃 포함)\n"),
              std::string::npos)
        << result.err;
  }
  EXPECT_NE(result.err.find("] " + down + " | ❌ 오류: "), std::string::npos) << result.err;
  expect_clean(result);
}

// Ctrl-C while two runs wait on their printers at the same time: both
// browsers and profiles end, each run says its printer may still be logged
// in, the third printer is never started and named, and the status is 130.
// The members had the password from a pipe: neither their arguments nor
// their environment hold it.
TEST_F(CliFleet, CtrlCDuringTwoAtOnceEndsEveryBrowserAndNamesThePrinterNotStarted) {
  // Their lists never load: without the stop the runs would wait 80 s.
  auto& stuck = add_printer({"never-completes"});
  auto& also_stuck = add_printer({"never-completes"});
  auto& next = add_printer();
  test_support::ChildProgram cli(
      spawn({"update", "--target", "scan", "--server-ip", kNewServer, "--jobs", "2", "--json",
             "--printer", stuck.address(), "--printer", also_stuck.address(), "--printer",
             next.address()}));
  for (const auto* sim : {&stuck, &also_stuck}) {
    ASSERT_TRUE(cli.wait_for_err(sim->address() + " | 대기: '완료됨'", 120s)) << cli.err();
  }
  // Both logged in at once: the runs overlap.
  EXPECT_TRUE(stuck.admin_logged_in());
  EXPECT_TRUE(also_stuck.admin_logged_in());
  int members = 0;
  for (const platform::ProcessEntry& process : platform::list_processes()) {
    if (process.parent != cli.pid()) continue;
    ++members;
    const std::string where = "/proc/" + std::to_string(process.pid);
    EXPECT_NE(platform::read_proc_file(where + "/cmdline").find("--fleet-member"),
              std::string::npos);
    for (const char* file : {"/cmdline", "/environ"}) {
      EXPECT_EQ(platform::read_proc_file(where + file).find(kAdminPassword), std::string::npos)
          << file;
    }
  }
  EXPECT_EQ(members, 2);

  cli.signal(SIGINT);
  const int status = cli.wait(60s);
  EXPECT_EQ(status, 130) << cli.err();
  for (const auto* sim : {&stuck, &also_stuck}) {
    EXPECT_NE(cli.err().find(sim->address() + " | ❌ 중단됨(Ctrl-C(SIGINT))"), std::string::npos)
        << cli.err();
    EXPECT_EQ(describe(sim->entries()), describe(printer_sim::Simulator::seed_entries()));
  }
  EXPECT_NE(cli.err().find("로그인된 채 남아 있을 수 있습니다"), std::string::npos) << cli.err();
  EXPECT_NE(cli.err().find("] ❌ 중단됨(Ctrl-C(SIGINT)): 실행하지 않은 프린터: " + next.address()),
            std::string::npos)
      << cli.err();
  EXPECT_EQ(next.logins(), 0);
  // One JSON line per printer started, each as its run ended.
  const auto out = lines_of(cli.out());
  ASSERT_EQ(out.size(), 2u) << cli.out();
  std::set<std::string> printers;
  for (const std::string& line : out) {
    const auto json = nlohmann::json::parse(line);
    printers.insert(json.at("printer").get<std::string>());
    EXPECT_EQ(json.at("ok"), false);
    EXPECT_EQ(json.at("error"), "중단됨(Ctrl-C(SIGINT))");
    EXPECT_FALSE(json.contains("timed_out")) << line;
  }
  EXPECT_EQ(printers, (std::set<std::string>{stuck.address(), also_stuck.address()}));
  expect_printer_lines(cli.err());
  expect_clean({status, cli.out(), cli.err()});
}

}  // namespace
