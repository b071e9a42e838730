// Running a helper program: argument vector, merged output, bounded wait, and
// nothing of it left behind. Uses the stand-ins in tests/fixtures/host.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/child_process.hpp"
#include "tests/support/host_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using host::ChildStatus;
using test_support::host_fixture;
using test_support::ScopedEnv;
using test_support::TempDir;

bool reaped(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(HostChildProcess, CapturesStdoutAndStderrAsOneStream) {
  const auto result = host::run_child(host_fixture("ports_ok.sh"), {}, 30s);
  ASSERT_EQ(result.status, ChildStatus::kSucceeded);
  // The blanks and the CR before each LF have to survive, because run_child hands on raw output
  // and leaves trimming to the parsers.
  EXPECT_NE(result.output.find(" 192.168.0.5 \r\n10.0.0.10\r\n"), std::string::npos);
  EXPECT_NE(result.output.find("10.0.0.9\n"), std::string::npos) << "standard error is missing";
}

TEST(HostChildProcess, PassesEveryArgumentUntouchedWithoutAShell) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  ScopedEnv env("HOST_FIXTURE_ARGS_FILE", args_file.string());
  // A shell in between would change these: "a b" would split, the empty string would vanish,
  // $HOME, `id` and * would be expanded, and "; exit 1" would end the command early.
  const std::vector<std::string> args = {"-Command",     "a b",  "",         "$HOME", "'single'",
                                         "\"double\"",   "`id`", "; exit 1", "*",     "back\\slash",
                                         "\uC7A5 \u3000"};
  const auto result = host::run_child(host_fixture("ports_ok.sh"), args, 30s);
  ASSERT_EQ(result.status, ChildStatus::kSucceeded);
  const auto recorded = test_support::read_nul_terminated(args_file);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(*recorded, args);
}

TEST(HostChildProcess, FailedOrUnstartableChildGivesNoOutput) {
  TempDir dir;
  const struct {
    const char* what;
    std::filesystem::path program;
    ChildStatus status;
  } cases[] = {
      {"prints, then exits with status 3", host_fixture("ports_then_fail.sh"),
       ChildStatus::kFailed},
      {"prints, then dies of a signal", host_fixture("killed_by_signal.sh"), ChildStatus::kFailed},
      {"missing program", dir.path() / "no-such-program", ChildStatus::kNotStarted},
      {"not executable", host_fixture("not_executable.sh"), ChildStatus::kNotStarted},
      {"a directory", dir.path(), ChildStatus::kNotStarted},
  };
  for (const auto& c : cases) {
    const auto result = host::run_child(c.program, {}, 30s);
    // The first two programs start and then fail, the other three cannot be started, so the status
    // tells a bad run from no run.
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.output, "") << c.what;
  }
}

TEST(HostChildProcess, ChildThatNeverEndsIsKilledWithItsHelperAtTheBound) {
  // The bound grows until the stand-in has had time to report its ids, so
  // that a loaded machine only makes the test slower.
  for (auto bound = 250ms;; bound *= 2) {
    TempDir dir;
    const auto pids_file = dir.path() / "pids";
    ScopedEnv env("HOST_FIXTURE_PIDS_FILE", pids_file.string());
    const auto start = std::chrono::steady_clock::now();
    const auto result = host::run_child(host_fixture("never_ends.sh"), {}, bound);
    // Returning before the bound would mean that the script ended by itself and the kill was not
    // exercised.
    EXPECT_GE(std::chrono::steady_clock::now() - start, bound);
    EXPECT_EQ(result.status, ChildStatus::kTimedOut);
    EXPECT_EQ(result.output, "");

    const auto pids = test_support::read_file(pids_file);
    // The kill may come before the script has written anything or in the middle of a line; only a
    // final newline shows that the ids are complete.
    if (!pids || pids->empty() || pids->back() != '\n') {
      // The bounds run 250 ms, 500 ms and so on to 16 s; the next, 32 s, fails this assertion,
      // which returns from the test and so ends the loop.
      ASSERT_LT(bound, 30s) << "the stand-in never reported its ids";
      continue;
    }
    std::istringstream in(*pids);
    pid_t shell = 0;
    pid_t helper = 0;
    ASSERT_TRUE(in >> shell >> helper) << *pids;
    EXPECT_TRUE(reaped(shell)) << "the child was not reaped";
    // The helper is not our child, so another process collects it after the kill and its end may
    // show a little later; the shell has to be gone at once.
    EXPECT_TRUE(test_support::wait_for_process_end(helper, 30s)) << "the child's helper still runs";
    break;
  }
}

TEST(HostChildProcess, ChildThatClosesItsOutputButStaysIsKilledAtTheBound) {
  for (auto bound = 250ms;; bound *= 2) {
    TempDir dir;
    const auto pids_file = dir.path() / "pids";
    ScopedEnv env("HOST_FIXTURE_PIDS_FILE", pids_file.string());
    const auto start = std::chrono::steady_clock::now();
    // End of file on the output comes while the child still lives, so the bound has to cover the
    // wait for its exit too, not only the reading.
    const auto result = host::run_child(host_fixture("closes_output_and_stays.sh"), {}, bound);
    EXPECT_GE(std::chrono::steady_clock::now() - start, bound);
    EXPECT_EQ(result.status, ChildStatus::kTimedOut);

    const auto pids = test_support::read_file(pids_file);
    if (!pids || pids->empty() || pids->back() != '\n') {
      ASSERT_LT(bound, 30s) << "the stand-in never reported its id";
      continue;
    }
    EXPECT_TRUE(reaped(std::stoi(*pids))) << "the child was not killed and reaped";
    break;
  }
}

TEST(HostChildProcess, ChildThatFloodsItsOutputIsStopped) {
  // With a bound this long, the stop comes from the output limit and not from the clock.
  const auto result = host::run_child(host_fixture("floods_output.sh"), {}, 600s);
  EXPECT_EQ(result.status, ChildStatus::kOutputTooLarge);
  EXPECT_EQ(result.output, "");
}

#ifdef __linux__
// Descriptor number -> what it refers to, from `ls -l /proc/self/fd/`.
std::map<int, std::string> parse_fd_listing(const std::string& listing) {
  std::map<int, std::string> fds;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    // In "... 00:00 12 -> pipe:[7]" the search goes back from the arrow to the blank before 12, so
    // the number is "12" and the target starts four characters after the arrow's leading blank.
    // With no blank, npos + 1 wraps to 0 and the number starts the line.
    const std::size_t number = line.rfind(' ', arrow - 1) + 1;
    fds[std::stoi(line.substr(number, arrow - number))] = line.substr(arrow + 4);
  }
  return fds;
}

// Our descriptors that a child could inherit: those without close-on-exec.
std::set<int> inheritable_fds_of_this_process() {
  std::set<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = ::fcntl(fd, F_GETFD);
    // F_GETFD gives -1 for a descriptor that has been closed since it was listed; such an entry is
    // skipped.
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.insert(fd);
  }
  return fds;
}

TEST(HostChildProcess, ChildGetsEmptyInputOneOutputPipeAndNoneOfOurDescriptors) {
  // Descriptors this process holds without close-on-exec, such as some inherited from whatever
  // started the tests, may reach the child without counting as a leak.
  const std::set<int> inheritable = inheritable_fds_of_this_process();
  const auto result = host::run_child(host_fixture("list_fds.sh"), {}, 30s);
  ASSERT_EQ(result.status, ChildStatus::kSucceeded);
  const auto fds = parse_fd_listing(result.output);
  ASSERT_TRUE(fds.count(0) && fds.count(1) && fds.count(2)) << result.output;
  EXPECT_EQ(fds.at(0), "/dev/null");
  EXPECT_EQ(fds.at(1).rfind("pipe:", 0), 0u) << fds.at(1);
  // The link text of a pipe carries its inode number, so equal text means the same pipe and not
  // merely two pipes.
  EXPECT_EQ(fds.at(2), fds.at(1)) << "standard error is not the output pipe";
  for (const auto& [fd, target] : fds) {
    if (fd <= 2 || target.rfind("/proc/", 0) == 0) continue;  // the listing's own directory
    EXPECT_TRUE(inheritable.count(fd)) << "leaked descriptor " << fd << " -> " << target;
  }
}
#endif

}  // namespace
