// tavemir-cli before any run: bad usage ends with status 2 and the usage line
// before a browser starts; the printer list comes from the print system as
// the window's does; the password variable never reaches a child.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/command_line.hpp"
#include "host/host_discovery.hpp"
#include "tests/support/cli_program.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::lines_of;
using test_support::ProgramLaunch;
using test_support::ProgramResult;

// Given to the program through its environment and, in two usage cases, on its command line. The
// tests search outputs and the helper's environment for it, so it must not occur there for another
// reason.
constexpr char kSecret[] = "cli-usage-Secret-4711";

class CliUsage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, the test name keeps tests within one
    // process apart.
    dir_ = fs::temp_directory_path() /
           ("tavemir-cli-usage-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder of the same name may remain from an aborted run.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "tmp");
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing, so a failed removal does not
    // fail the test.
    fs::remove_all(dir_, ignored);
  }

  // A print system whose `lpstat -v` prints `devices` and records the
  // environment it was given.
  void fake_lpstat(const std::string& devices) {
    const fs::path script = dir_ / "bin" / "lpstat";
    // The temporary stream closes at the end of this statement; Linux refuses to execute a file
    // still open for writing. `devices` sits in single quotes and must contain none. Passing it as
    // an argument to '%s' keeps "IM%20C3000" literal, where a format string would read %20C as a
    // conversion.
    std::ofstream(script) << "#!/bin/sh\nenv > \"" << (dir_ / "lpstat.env").string()
                          << "\"\nprintf '%s' '" << devices << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  ProgramLaunch spawn(std::vector<std::string> args) const {
    ProgramLaunch spawn = test_support::tavemir_cli(std::move(args));
    // The password is set for every launch, so a refusal in these tests cannot come from a missing
    // one. The system folders stay on PATH because the fake lpstat calls env.
    spawn.env = {{"TAVEMIR_PASSWORD", kSecret},
                 {"TMPDIR", (dir_ / "tmp").string()},
                 {"PATH", (dir_ / "bin").string() + ":/usr/bin:/bin"}};
    return spawn;
  }

  fs::path dir_;
};

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  const char* message;  // part of what standard error must say
};

// The cases share one tmp folder that is not emptied between them, so a leftover from one also
// fails those after it.
TEST_F(CliUsage, BadUsageExitsTwoWithTheUsageLineBeforeAnyBrowser) {
  const UsageCase cases[] = {
      {"no command", {}, "명령이 없습니다"},
      {"unknown command", {"remove", "--printer", "10.0.0.5"}, "알 수 없는 명령: 'remove'"},
      {"no printer",
       {"update", "--target", "scan", "--server-ip", "10.0.0.1"},
       "프린터 IP를 선택하세요."},
      {"printer with a scheme",
       {"entries", "--printer", "http://10.0.0.5"},
       "프린터 주소 형식이 올바르지 않습니다"},
      {"bad server address",
       {"update", "--target", "scan", "--server-ip", "10.0.0", "--printer", "10.0.0.5"},
       "서버 IP 형식이 올바르지 않습니다."},
      {"blank target",
       {"delete", "--target", " \u3000", "--yes", "--printer", "10.0.0.5"},
       "대상 이름을 입력하세요."},
      {"password on the command line",
       {"entries", "--printer", "10.0.0.5", "--password", kSecret},
       "--password 옵션은 없습니다"},
      {"password with equals",
       {"entries", "--printer", "10.0.0.5", std::string("--password=") + kSecret},
       "--password 옵션은 없습니다"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramResult result = test_support::run_program(spawn(c.args));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Taken from the program's own function, so rewording the usage line needs no change here.
    EXPECT_NE(result.err.find(cli::usage_line()), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.err.find(kSecret), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "a browser profile was made";
  }
}

TEST_F(CliUsage, HelpAndVersionGoToStandardOutput) {
  const ProgramResult help = test_support::run_program(spawn({"--help"}));
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"update", "delete", "entries", "printers"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
  }
  // The trailing space matters: "--password-stdin" may appear in the help, a plain "--password "
  // may not.
  EXPECT_EQ(help.out.find("--password "), std::string::npos) << help.out;
  const ProgramResult version = test_support::run_program(spawn({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tavemir-cli ", 0), 0u) << version.out;
}

TEST_F(CliUsage, PrintersListsThePortsAndThisPcAsTheWindowWouldAndHidesThePassword) {
  fake_lpstat(
      "device for q1: socket://192.168.0.9:9100\n"
      "device for q2: ipp://10.0.0.10/ipp/print\n"
      "device for q3: socket://192.168.0.9\n"
      "device for usb: usb://Ricoh/IM%20C3000\n");
  const ProgramResult text = test_support::run_program(spawn({"printers"}));
  EXPECT_EQ(text.status, 0) << text.err;
  // Asked of the same host code in the test process, so the expectation follows whatever machine
  // runs the test.
  const std::string local_ip = host::get_local_ip();
  EXPECT_EQ(lines_of(text.out), (std::vector<std::string>{"프린터 IP 목록: 10.0.0.10, 192.168.0.9",
                                                          "내 PC IP 자동 감지: " + local_ip}));
  // Removed from the environment before the helper program started.
  std::ifstream recorded(dir_ / "lpstat.env");
  // The extra parentheses keep this from being parsed as a function declaration; the empty braces
  // are the end-of-stream iterator.
  const std::string env((std::istreambuf_iterator<char>(recorded)), {});
  // Without this check a missing recording would read as an empty string and the two checks below
  // would pass unproved.
  EXPECT_NE(env.find("PATH="), std::string::npos) << "the fake lpstat did not run";
  EXPECT_EQ(env.find("TAVEMIR_PASSWORD"), std::string::npos);
  EXPECT_EQ(env.find(kSecret), std::string::npos);

  const ProgramResult json = test_support::run_program(spawn({"printers", "--json"}));
  EXPECT_EQ(json.status, 0);
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed.at("printers"), nlohmann::json({"10.0.0.10", "192.168.0.9"}));
  EXPECT_EQ(parsed.at("local_ip"), local_ip);
}

// A look-up that failed is not a PC without printers: both say why, as the
// window logs it, and fail.
TEST_F(CliUsage, FailedPortLookUpSaysWhyInsteadOfReportingNoPorts) {
  const struct {
    const char* what;
    const char* script;  // the fake lpstat; none: there is no lpstat
    const char* line;
  } cases[] = {
      {"non-zero exit", "#!/bin/sh\necho 'lpstat: scheduler not responding' >&2\nexit 3\n",
       "프린터 포트 조회 실패: lpstat 종료 코드 3"},
      {"missing", nullptr, "프린터 포트 조회 실패: lpstat 실행 불가(없거나 시작되지 않음)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty bin, so the script of the first case cannot answer for the
    // "missing" one.
    fs::remove_all(dir_ / "bin");
    fs::create_directories(dir_ / "bin");
    if (c.script != nullptr) {
      std::ofstream(dir_ / "bin" / "lpstat") << c.script;
      fs::permissions(dir_ / "bin" / "lpstat", fs::perms::owner_all);
    }
    // Hides an lpstat installed on the machine. The failing script still runs, as it names /bin/sh
    // by full path and uses only shell built-ins.
    const auto only_bin = [this](ProgramLaunch launch) {
      launch.env["PATH"] = (dir_ / "bin").string();
      return launch;
    };
    // The closing bracket of the time stamp and the newline pin the whole message, with nothing
    // before or after it.
    const std::string stamped_line = std::string("] ") + c.line + "\n";

    const ProgramResult text = test_support::run_program(only_bin(spawn({"printers"})));
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find(stamped_line), std::string::npos) << text.err;
    // The PC's address is still printed; the printer line is left out rather than shown empty.
    EXPECT_EQ(lines_of(text.out),
              std::vector<std::string>{"내 PC IP 자동 감지: " + host::get_local_ip()});

    const ProgramResult json = test_support::run_program(only_bin(spawn({"printers", "--json"})));
    EXPECT_EQ(json.status, 1);
    const auto parsed = nlohmann::json::parse(json.out);
    // The JSON error is the bare message, without the time stamp.
    EXPECT_EQ(parsed.at("error"), c.line);
    EXPECT_TRUE(parsed.at("printers").empty());

    const ProgramResult all = test_support::run_program(only_bin(
        spawn({"update", "--target", "scan", "--server-ip", "10.0.0.1", "--all-printers"})));
    // A failed look-up is status 1, unlike the status 2 of a look-up that works but finds no
    // usable port.
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.err.find(stamped_line), std::string::npos) << all.err;
    EXPECT_TRUE(all.out.empty()) << all.out;
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  }
}

// Here lpstat succeeds but lists only a usb queue. The text searched for also begins the look-up
// failure message, so status 2 is what tells the two apart.
TEST_F(CliUsage, AllPrintersWithNoInstalledPortExitsTwoWithoutTheFallbackAddress) {
  fake_lpstat("device for usb: usb://Ricoh/IM%20C3000\n");
  const ProgramResult result = test_support::run_program(
      spawn({"update", "--target", "scan", "--server-ip", "10.0.0.1", "--all-printers"}));
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("프린터 포트"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

}  // namespace
