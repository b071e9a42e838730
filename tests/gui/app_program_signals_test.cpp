// The window program as a process (tests/gui/window_probe.cpp runs it as
// main() does), told to stop by a signal during a run against a printer that
// never answers, and between runs: it ends through its own cleanup, leaves
// no browser and no profile, and its standard output (a pipe) is whole.
#include <signal.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/app_silent_server.hpp"
#include "tests/support/automation_processes.hpp"
#include "tests/support/child_program.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kLines = 1000;  // more than any output buffer holds

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's temporary folder: every profile lands here.
    tmp_ = fs::temp_directory_path() / ("tvwin-" + std::to_string(::getpid()));
    runtime_ = tmp_.string() + "-runtime";
    for (const auto& folder : {tmp_, runtime_}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(tmp_, ignored);
    fs::remove_all(runtime_, ignored);
  }

  test_support::ProgramLaunch probe(std::vector<std::string> args) const {
    test_support::ProgramLaunch launch;
    launch.program = test_support::test_bin_dir() / "window_probe";
    launch.args = std::move(args);
    // Qt's runtime folder would otherwise default to one in TMPDIR.
    launch.env = {{"TMPDIR", tmp_.string()},
                  {"XDG_RUNTIME_DIR", runtime_.string()},
                  {"QT_QPA_PLATFORM", "offscreen"}};
    launch.input = "";
    return launch;
  }

  // Every filler line arrived, in order, and the output ends with a whole
  // `last` line.
  static void expect_whole_output(const std::string& out, const std::string& last) {
    std::vector<std::string> filler;
    for (const std::string& line : test_support::lines_of(out)) {
      if (line.find("채우기 줄 ") != std::string::npos) filler.push_back(line);
    }
    ASSERT_EQ(filler.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i) {
      const std::string ending = "채우기 줄 " + std::to_string(i + 1);
      EXPECT_EQ(filler[i].substr(filler[i].size() - ending.size()), ending);
    }
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    const auto lines = test_support::lines_of(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(last), std::string::npos) << lines.back();
  }

  void expect_nothing_left() const {
    EXPECT_TRUE(automation_test::processes_mentioning(tmp_.string()).empty());
    std::string left;
    for (const auto& entry : fs::directory_iterator(tmp_)) left += entry.path().string() + " ";
    EXPECT_TRUE(left.empty()) << "left behind: " << left;
  }

  fs::path tmp_;
  fs::path runtime_;
};

struct StopCase {
  int signal_number;
  const char* name;  // as the log gives it
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowProgramStop : public WindowProgram, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WindowProgramStop, MidRunEndsBrowserAndProfileAndWritesTheWholeLog) {
  const test_support::SilentServer printer;
  test_support::ChildProgram program(
      probe({printer.address(), "--lines", std::to_string(kLines), "--update", "scan"}));
  // The run waits on the printer's first page: without the signal, 30 s.
  ASSERT_TRUE(program.wait_for_err("phase login", 120s)) << program.err();
  program.signal(GetParam().signal_number);
  EXPECT_EQ(program.wait(60s), 128 + GetParam().signal_number) << program.err();
  EXPECT_NE(program.err().find("phase done"), std::string::npos) << program.err();
  expect_whole_output(program.out(), std::string("❌ 중단됨(") + GetParam().name +
                                         "): 브라우저와 임시 프로필을 정리했습니다. " +
                                         "프린터에 관리자로 로그인된 채 남아 있을 수 있습니다");
  // The operator's own lines came before it.
  EXPECT_NE(program.out().find("========== 실행 시작(서버이름만 수정) =========="),
            std::string::npos);
  expect_nothing_left();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, WindowProgramStop,
    ::testing::Values(StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGINT, "Ctrl-C(SIGINT)"},
                      StopCase{SIGHUP, "SIGHUP"}, StopCase{SIGQUIT, "SIGQUIT"}),
    [](const auto& info) { return "SIG" + std::string(sigabbrev_np(info.param.signal_number)); });

TEST_F(WindowProgram, SignalBetweenRunsEndsTheProgramWithItsWholeLog) {
  test_support::ChildProgram program(probe({"127.0.0.1", "--lines", std::to_string(kLines)}));
  ASSERT_TRUE(program.wait_for_err("ready", 120s)) << program.err();
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(60s), 128 + SIGTERM) << program.err();
  expect_whole_output(program.out(), "채우기 줄 " + std::to_string(kLines));
  expect_nothing_left();
}

}  // namespace
