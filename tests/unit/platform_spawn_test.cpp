// Starting a child with exactly the descriptors it is given, and ending its
// whole tree, including what left its process group.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/process_tree.hpp"
#include "platform/processes.hpp"
#include "platform/spawn.hpp"

namespace {

using namespace std::chrono_literals;

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    close_write();
    if (read >= 0) ::close(read);
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  // Everything written until every write end has closed.
  std::string drain() const {
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
};

int wait_for(long pid) {
  int status = 0;
  ::waitpid(static_cast<pid_t>(pid), &status, 0);
  return status;
}

// Two descriptors each placed on the other's number: placing the first must
// not overwrite the second before it is placed. Nothing else of ours is open
// in the child, and its standard streams are /dev/null. (The shell redirects
// a command's output in place while it runs, so its own streams are read
// apart from any redirection.)
TEST(PlatformSpawn, PlacesCrossedDescriptorsAndClosesEverythingElse) {
  Pipe a;
  Pipe b;
  ASSERT_GE(a.write, 0);
  ASSERT_GE(b.write, 0);
  const int stray = ::fcntl(a.write, F_DUPFD, 20);  // inheritable, not passed
  ASSERT_GE(stray, 0);
  const std::string na = std::to_string(a.write);
  const std::string nb = std::to_string(b.write);
  platform::LaunchOptions options;
  options.fds_to_remap = {{a.write, b.write}, {b.write, a.write}};
  options.search_path = true;
  const auto spawned = platform::spawn(
      "sh",
      {"-c", "echo to-" + na + " >&" + na + "; echo to-" + nb + " >&" + nb +
                 "; [ -e /proc/self/fd/" + std::to_string(stray) + " ] && echo stray >&" + na +
                 "; s=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); echo \"$s\" >&" + na},
      options);
  ::close(stray);
  ASSERT_TRUE(spawned.started()) << spawned.error;
  a.close_write();
  b.close_write();
  EXPECT_EQ(b.drain(), "to-" + na + "\n/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_EQ(a.drain(), "to-" + nb + "\n");
  EXPECT_EQ(WEXITSTATUS(wait_for(spawned.pid)), 0);
}

TEST(PlatformSpawn, EnvironmentEntriesReplaceInheritedOnes) {
  ::setenv("TAVEMIR_SPAWN_TEST", "inherited", 1);
  Pipe out;
  platform::LaunchOptions options;
  options.fds_to_remap = {{out.write, 1}};
  options.environment = {"TAVEMIR_SPAWN_TEST=given"};
  options.search_path = true;
  const auto spawned = platform::spawn("sh", {"-c", "env | grep '^TAVEMIR_SPAWN_TEST='"}, options);
  ::unsetenv("TAVEMIR_SPAWN_TEST");
  ASSERT_TRUE(spawned.started()) << spawned.error;
  out.close_write();
  EXPECT_EQ(out.drain(), "TAVEMIR_SPAWN_TEST=given\n");
  wait_for(spawned.pid);
}

TEST(PlatformSpawn, AMissingProgramIsReportedNotStarted) {
  const auto spawned = platform::spawn("/nonexistent/tavemir-no-such-program", {}, {});
  EXPECT_FALSE(spawned.started());
  EXPECT_NE(spawned.error, 0);
}

// The child leaves a helper behind in a session of its own, whose parent has
// already exited (so neither the group nor the parent links lead to it), and
// starts one in its group, then waits. The tree finds the first through the
// text its command line holds, the second through the group, and ends both.
TEST(PlatformProcessTree, KillsTheGroupAndWhatLeftItByMention) {
  const std::string mark = "tavemir-tree-test-" + std::to_string(::getpid());
  Pipe out;
  platform::LaunchOptions options;
  options.fds_to_remap = {{out.write, 3}};
  options.search_path = true;
  const auto spawned =
      platform::spawn("sh",
                      {"-c", "(setsid sh -c 'sleep 300; : " + mark +
                                 "' </dev/null >/dev/null 2>&1 3>&- & echo $! >&3); "
                                 "sleep 300 3>&- & echo $! >&3; exec 3>&-; wait"},
                      options);
  ASSERT_TRUE(spawned.started()) << spawned.error;
  out.close_write();
  const std::string pids = out.drain();
  const long detached = std::strtol(pids.c_str(), nullptr, 10);
  const long grouped = std::strtol(pids.c_str() + pids.find('\n') + 1, nullptr, 10);
  ASSERT_GT(detached, 0) << pids;
  ASSERT_GT(grouped, 0) << pids;
  EXPECT_EQ(platform::process_state(detached), platform::ProcessState::kRunning);

  platform::ProcessTree tree(spawned.pid, mark);
  tree.kill(false);
  wait_for(spawned.pid);
  tree.reap(10s);
  EXPECT_NE(platform::process_state(detached), platform::ProcessState::kRunning);
  EXPECT_NE(platform::process_state(grouped), platform::ProcessState::kRunning);
  EXPECT_EQ(platform::process_state(spawned.pid), platform::ProcessState::kGone);
}

TEST(PlatformProcesses, ListsThisProcessWithItsParentAndGroup) {
  bool found = false;
  for (const auto& p : platform::list_processes()) {
    if (p.pid != ::getpid()) continue;
    found = true;
    EXPECT_EQ(p.parent, ::getppid());
    EXPECT_EQ(p.group, ::getpgrp());
    EXPECT_EQ(p.state, 'R');
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(platform::process_state(::getpid()), platform::ProcessState::kRunning);
  EXPECT_EQ(platform::process_state(0), platform::ProcessState::kGone);
}

}  // namespace
#endif
