// tavemir-cli as a script runs it: the real program, real headless Chromium,
// one simulated printer per address on loopback, and each simulator's state
// checked afterwards.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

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
using test_support::with_entry_replaced;
using test_support::without_entry;
using namespace std::chrono_literals;

using cli_test::kNewServer;

class CliRuns : public cli_test::CliPrintersTest {
 protected:
  CliRuns() : CliPrintersTest("tvcli-") {}

  // Every line on standard error is a log line, "[HH:MM:SS] msg".
  static void expect_log_lines(const std::string& err) {
    static const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\] .*)");
    for (const std::string& line : lines_of(err)) {
      EXPECT_TRUE(std::regex_match(line, stamp)) << "not a log line: " << line;
    }
  }
};

TEST_F(CliRuns, UpdateOnTwoPrintersChangesOnlyTheNamedEntryOnEachWithJsonLines) {
  auto& first = add_printer();
  auto& second = add_printer();
  const ProgramResult result = test_support::run_program(
      spawn({"update", "--target", "scan", "--server-ip", kNewServer, "--printer", first.address(),
             "--printer", second.address(), "--json"}));
  EXPECT_EQ(result.status, 0) << result.err;
  for (const auto* sim : {&first, &second}) {
    EXPECT_EQ(describe(sim->entries()), describe(updated("scan")));
    EXPECT_FALSE(sim->admin_logged_in());
    EXPECT_EQ(sim->logins(), 1);
    EXPECT_EQ(sim->logouts(), 1);
  }
  // Standard output: one JSON object per printer run, nothing else.
  const auto out = lines_of(result.out);
  ASSERT_EQ(out.size(), 2u) << result.out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto line = nlohmann::json::parse(out[i]);
    EXPECT_EQ(line.at("printer"), (i == 0 ? first : second).address());
    EXPECT_EQ(line.at("action"), "update");
    EXPECT_EQ(line.at("ok"), true);
    EXPECT_TRUE(line.at("error").is_null());
    EXPECT_GT(line.at("elapsed_ms").get<long>(), 0);
  }
  expect_log_lines(result.err);
  EXPECT_NE(result.err.find("✅ 수정 완료(로그아웃 포함)"), std::string::npos);
  expect_clean(result);
}

TEST_F(CliRuns, OnePrinterDownAmongThreeFailsAloneAndTheSummarySaysWhich) {
  auto& first = add_printer();
  std::string down;
  {
    printer_sim::Simulator gone;
    gone.start();
    down = gone.address();
  }  // nothing listens there any more
  auto& third = add_printer();
  const ProgramResult result = test_support::run_program(
      spawn({"delete", "--target", "scan", "--yes", "--printer", first.address(), "--printer", down,
             "--printer", third.address()}));
  EXPECT_EQ(result.status, 1) << result.err;
  for (const auto* sim : {&first, &third}) {
    EXPECT_EQ(describe(sim->entries()),
              describe(without_entry(printer_sim::Simulator::seed_entries(), "scan")));
    EXPECT_EQ(sim->logouts(), 1);
  }
  // The closing table, in the order of the printers.
  const auto out = lines_of(result.out);
  ASSERT_EQ(out.size(), 4u) << result.out;
  EXPECT_EQ(out[0], "프린터\t결과\t시간\t오류");
  EXPECT_EQ(out[1].rfind(first.address() + "\t성공\t", 0), 0u) << out[1];
  EXPECT_EQ(out[2].rfind(down + "\t실패\t", 0), 0u) << out[2];
  EXPECT_NE(out[2].find("ERR_CONNECTION_REFUSED"), std::string::npos) << out[2];
  EXPECT_EQ(out[3].rfind(third.address() + "\t성공\t", 0), 0u) << out[3];
  expect_log_lines(result.err);
  EXPECT_NE(result.err.find("❌ 오류: "), std::string::npos);
  expect_clean(result);
}

TEST_F(CliRuns, DeleteWithoutYesAndWithoutATerminalIsRefusedBeforeAnyBrowser) {
  auto& sim = add_printer();
  const ProgramResult result =
      test_support::run_program(spawn({"delete", "--target", "scan", "--printer", sim.address()}));
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--yes"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(describe(sim.entries()), describe(printer_sim::Simulator::seed_entries()));
  EXPECT_EQ(sim.logins(), 0);
  expect_clean(result);
}

TEST_F(CliRuns, EntriesPrintsTheBookExactlyAndChangesNothing) {
  // The plain list, and other models' markups together: the name in a small
  // table of its own, hidden template rows, no-break spaces, a case twin.
  const std::set<std::string> markups[] = {
      {}, {"nested-name-table", "hidden-rows", "nbsp-names", "case-twin"}};
  for (const auto& markup : markups) {
    SCOPED_TRACE(markup.empty() ? "plain" : "other markups");
    auto& sim = add_printer(markup);
    std::vector<std::string> expected;
    for (const auto& entry : sim.entries()) expected.push_back(entry.name);
    // White space as printers show it: runs and no-break spaces collapse.
    sim.add_entry({"스캔  폴더\u00A02", "SMB", "192.168.10.70", "\\scan2"});
    sim.add_entry({"  앞뒤 공백 ", "FTP", "192.168.10.71", "/pad"});
    expected.push_back("스캔 폴더 2");
    expected.push_back("앞뒤 공백");
    const auto before = describe(sim.entries());
    const ProgramResult result =
        test_support::run_program(spawn({"entries", "--printer", sim.address()}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines_of(result.out), expected);
    EXPECT_EQ(describe(sim.entries()), before);
    EXPECT_EQ(sim.logouts(), 1);
    EXPECT_FALSE(sim.admin_logged_in());
    expect_log_lines(result.err);
    expect_clean(result);
  }
}

TEST_F(CliRuns, EntriesJsonCarriesTheNames) {
  auto& sim = add_printer();
  const ProgramResult result =
      test_support::run_program(spawn({"--json", "entries", "--printer", sim.address()}));
  EXPECT_EQ(result.status, 0) << result.err;
  const auto out = lines_of(result.out);
  ASSERT_EQ(out.size(), 1u) << result.out;
  const auto line = nlohmann::json::parse(out[0]);
  EXPECT_EQ(line.at("action"), "entries");
  EXPECT_EQ(line.at("names").size(), printer_sim::Simulator::seed_entries().size());
  EXPECT_EQ(line.at("names").at(0), "myscan");
  expect_clean(result);
}

// Names are printed whole, but a name can neither start a line nor drive
// the terminal; --json keeps the exact names.
TEST_F(CliRuns, EntriesPrintsControlCharactersInNamesEscaped) {
  auto& sim = add_printer();
  using namespace std::string_literals;
  const std::string name = "숨김\x1b[8m끝\0널\u202E역순"s;
  sim.add_entry({name, "SMB", "192.168.10.72", "\\hostile"});
  const ProgramResult plain =
      test_support::run_program(spawn({"entries", "--printer", sim.address()}));
  EXPECT_EQ(plain.status, 0) << plain.err;
  const auto out = lines_of(plain.out);
  ASSERT_FALSE(out.empty()) << plain.out;
  EXPECT_EQ(out.back(), "숨김\\x1b[8m끝\\x00널\\u202e역순");
  EXPECT_EQ(plain.out.find_first_of("\x1b"s + '\0'), std::string::npos);

  const ProgramResult json =
      test_support::run_program(spawn({"entries", "--json", "--printer", sim.address()}));
  EXPECT_EQ(json.status, 0) << json.err;
  const auto line = nlohmann::json::parse(lines_of(json.out).at(0));
  EXPECT_EQ(line.at("names").back(), name);
  expect_clean(json);
}

// Zero-padded addresses are decimal, whatever a browser would make of them:
// the run goes to the printer named, fills the server name in its one form
// and logs both so.
TEST_F(CliRuns, PaddedAddressesAreUsedAndLoggedInCanonicalForm) {
  auto& sim = add_printer();
  const std::string padded = "127.000.000.001:0" + std::to_string(sim.port());
  const ProgramResult result = test_support::run_program(
      spawn({"update", "--target", "scan", "--server-ip", "010.077.000.009", "--printer", padded}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(describe(sim.entries()), describe(updated("scan")));
  EXPECT_NE(result.err.find("] 프린터: " + sim.address() + "\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("] 새 서버 IP: 10.77.0.9\n"), std::string::npos) << result.err;
  const auto out = lines_of(result.out);
  ASSERT_EQ(out.size(), 2u) << result.out;
  EXPECT_EQ(out[1].rfind(sim.address() + "\t성공\t", 0), 0u) << out[1];
  expect_clean(result);
}

// Scripts see which entry a run actually ticked, a unique partial match
// included; a run that ticked none names none.
TEST_F(CliRuns, JsonNamesTheEntryTicked) {
  auto& sim = add_printer();
  const ProgramResult partial = test_support::run_program(
      spawn({"delete", "--target", "backup", "--yes", "--json", "--printer", sim.address()}));
  EXPECT_EQ(partial.status, 0) << partial.err;
  const auto line = nlohmann::json::parse(lines_of(partial.out).at(0));
  EXPECT_EQ(line.at("entry"), "scan_backup");
  EXPECT_EQ(describe(sim.entries()),
            describe(without_entry(printer_sim::Simulator::seed_entries(), "scan_backup")));

  // "김민수" and "김민" both contain "김": ambiguous, nothing ticked.
  const ProgramResult ambiguous = test_support::run_program(
      spawn({"delete", "--target", "김", "--yes", "--json", "--printer", sim.address()}));
  EXPECT_EQ(ambiguous.status, 1) << ambiguous.err;
  const auto failed = nlohmann::json::parse(lines_of(ambiguous.out).at(0));
  EXPECT_EQ(failed.at("ok"), false);
  EXPECT_FALSE(failed.contains("entry")) << failed.dump();
  expect_clean(ambiguous);
}

// The password read from the environment is gone from the environment block
// the process started with, which /proc/<pid>/environ shows.
TEST_F(CliRuns, PasswordIsWipedFromTheProcessEnvironmentBlock) {
  // The list never loads: the program waits while the block is read.
  auto& stuck = add_printer({"never-completes"});
  test_support::ChildProgram cli(spawn({"entries", "--printer", stuck.address()}));
  ASSERT_TRUE(cli.wait_for_err("대기: '완료됨'", 120s)) << cli.err();
  std::ifstream file("/proc/" + std::to_string(cli.pid()) + "/environ", std::ios::binary);
  const std::string block{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The block was read: the variable set beside the password is there.
  EXPECT_NE(block.find("TMPDIR=" + tmp_.string()), std::string::npos);
  EXPECT_EQ(block.find(kAdminPassword), std::string::npos);
  cli.signal(SIGTERM);
  const int status = cli.wait(30s);
  EXPECT_EQ(status, 130) << cli.err();
  expect_clean({status, cli.out(), cli.err()});
}

TEST_F(CliRuns, PasswordFromStandardInputIsUsedAndNeverEchoed) {
  auto& sim = add_printer();
  ProgramLaunch from_stdin = spawn({"update", "--target", "scan", "--server-ip", kNewServer,
                                    "--printer", sim.address(), "--password-stdin"});
  from_stdin.env["TAVEMIR_PASSWORD"] = std::nullopt;
  from_stdin.input = std::string(kAdminPassword) + "\r\n";
  const ProgramResult result = test_support::run_program(from_stdin);
  // The simulator takes no other password: success proves it came through.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(describe(sim.entries()), describe(updated("scan")));
  expect_clean(result);
}

TEST_F(CliRuns, WithoutAnyPasswordSourceItRefusesBeforeAnyBrowser) {
  auto& sim = add_printer();
  ProgramLaunch none = spawn({"entries", "--printer", sim.address()});
  none.env["TAVEMIR_PASSWORD"] = std::nullopt;
  const ProgramResult result = test_support::run_program(none);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("TAVEMIR_PASSWORD"), std::string::npos) << result.err;
  EXPECT_EQ(sim.logins(), 0);
  expect_clean(result);
}

// A stop request while the run waits on the printer: the browser and its
// profile end at once, the log says the printer may still be logged in, the
// next printer is never started, and the status is 130.
class CliStop : public CliRuns, public ::testing::WithParamInterface<int> {};

TEST_P(CliStop, MidRunEndsTheBrowserAndProfileAndExits130) {
  // The list never loads: without the stop the run would wait 80 s.
  auto& stuck = add_printer({"never-completes"});
  auto& next = add_printer();
  test_support::ChildProgram cli(
      spawn({"update", "--target", "scan", "--server-ip", kNewServer, "--printer", stuck.address(),
             "--printer", next.address()}));
  ASSERT_TRUE(cli.wait_for_err("대기: '완료됨'", 120s)) << cli.err();
  ASSERT_TRUE(stuck.admin_logged_in());
  cli.signal(GetParam());
  // Far below the completion wait it interrupted.
  const int status = cli.wait(30s);
  EXPECT_EQ(status, 130) << cli.err();
  EXPECT_NE(cli.err().find("❌ 중단됨("), std::string::npos) << cli.err();
  EXPECT_NE(cli.err().find("로그인된 채 남아 있을 수 있습니다"), std::string::npos) << cli.err();
  EXPECT_NE(cli.err().find("실행하지 않은 프린터: " + next.address()), std::string::npos);
  EXPECT_EQ(next.logins(), 0);
  EXPECT_EQ(describe(stuck.entries()), describe(printer_sim::Simulator::seed_entries()));
  const auto out = lines_of(cli.out());
  ASSERT_EQ(out.size(), 2u) << cli.out();
  EXPECT_EQ(out[1].rfind(stuck.address() + "\t중단됨\t", 0), 0u) << out[1];
  expect_clean({status, cli.out(), cli.err()});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStop, ::testing::Values(SIGINT, SIGTERM, SIGQUIT),
                         [](const auto& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param));
                         });

// A program killed outright cannot clean up: its browser ends with its pipe
// and its profile stays, until the next launch removes it at once, its owner
// being gone however young the folder.
TEST_F(CliRuns, ProfileOfAKilledProgramGoesAtTheNextLaunch) {
  auto& stuck = add_printer({"never-completes"});
  {
    test_support::ChildProgram cli(spawn({"entries", "--printer", stuck.address()}));
    ASSERT_TRUE(cli.wait_for_err("대기: '완료됨'", 120s)) << cli.err();
    cli.signal(SIGKILL);
    EXPECT_EQ(cli.wait(30s), 128 + SIGKILL);
  }
  test_support::Waiter waiter;
  ASSERT_TRUE(waiter.wait_for(
      [&] { return automation_test::processes_mentioning(tmp_.string()).empty(); }, 30000ms));
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(tmp_)) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].filename().string().rfind("tavemir-profile-", 0), 0u) << left[0];

  auto& next = add_printer();
  const ProgramResult result =
      test_support::run_program(spawn({"entries", "--printer", next.address()}));
  EXPECT_EQ(result.status, 0) << result.err;
  expect_clean(result);
}

// A printer that serves https with its own certificate: refused until its
// fingerprint is given, the failure line saying which option to add; given
// (as a person may type it), the deletion goes through.
TEST_F(CliRuns, HttpsPrinterIsTrustedOnlyByTheFingerprintGiven) {
  printer_sim::Options options;
  options.password = kAdminPassword;
  options.tls = printer_sim::Options::Tls::kOn;
  printer_sim::Simulator sim(options);
  sim.start();
  const std::string fingerprint = sim.certificate_fingerprint();
  const std::vector<std::string> args{"delete", "--target",  "scan",
                                      "--yes",  "--printer", sim.base_url()};

  const ProgramResult refused = test_support::run_program(spawn(args));
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("❌ 오류: 프린터의 HTTPS 인증서를 확인할 수 없습니다. 인증서 "
                             "지문(SHA-256): " +
                             fingerprint),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--trust-cert " + fingerprint), std::string::npos) << refused.err;
  EXPECT_EQ(sim.logins(), 0);
  EXPECT_EQ(describe(sim.entries()), describe(printer_sim::Simulator::seed_entries()));
  expect_clean(refused);

  std::string typed;
  for (const char c : fingerprint) {
    if (c != ':') typed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  auto trusted_args = args;
  trusted_args.insert(trusted_args.end(), {"--trust-cert", typed});
  const ProgramResult trusted = test_support::run_program(spawn(trusted_args));
  EXPECT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_EQ(describe(sim.entries()),
            describe(without_entry(printer_sim::Simulator::seed_entries(), "scan")));
  EXPECT_EQ(sim.logins(), 1);
  EXPECT_EQ(sim.logouts(), 1);
  expect_clean(trusted);
}

}  // namespace
