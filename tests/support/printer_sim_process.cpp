/*
 * Starts a program with pipes on its three standard streams, exchanges data with it, and ends and
 * reaps it. pid_ guards the whole life cycle: it is positive while the child is unreaped and -1
 * afterwards, which keeps signal(), a second wait() and the destructor away from a number the
 * system may have given to another process.
 */
#include "tests/support/printer_sim_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace printer_sim_test {

std::string test_bin_dir() {
  if (const char* dir = std::getenv("TAVEMIR_TEST_BIN_DIR"); dir && *dir) return dir;
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

SimProcess::SimProcess(const std::string& program, const std::vector<std::string>& args) {
  int in[2], out[2], err[2];
  // Without O_CLOEXEC the child would inherit the write end of its own input pipe and would not
  // see end of input after close_stdin(). The dup2 copies below do not carry the flag, so the
  // standard streams survive the exec.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: while it held a write end itself, reading the output
  // would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  stdin_fd_ = in[1];
  stdout_fd_ = out[0];
  stderr_fd_ = err[0];
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

SimProcess::~SimProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {stdin_fd_, stdout_fd_, stderr_fd_}) {
    if (fd >= 0) close(fd);
  }
}

std::string SimProcess::read_line() {
  while (true) {
    // One read may bring several lines, so kept text is searched first: after "a\nb\nc" arrives,
    // the next call returns "b" without reading, and "c" waits for its line break.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    char buffer[512];
    const ssize_t n = read(stdout_fd_, buffer, sizeof buffer);
    if (n <= 0) return {};
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string SimProcess::read_stderr() {
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(stderr_fd_, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  return out;
}

void SimProcess::close_stdin() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  // The reset keeps the destructor from closing a descriptor number that may be in use again.
  stdin_fd_ = -1;
}

void SimProcess::signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int SimProcess::wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  // A pidfd becomes readable when the child ends: a blocking wait with a bound.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  int status = 0;
  pid_t done = 0;
  if (pidfd >= 0) {
    pollfd watch{pidfd, POLLIN, 0};
    poll(&watch, 1, timeout_ms);
    close(pidfd);
    // Whether poll saw the end or ran out of time, this call settles it: 0 means the child still
    // runs and is killed below.
    done = waitpid(pid_, &status, WNOHANG);
  } else {
    done = waitpid(pid_, &status, 0);  // no pidfd on this kernel: the test's own time-out bounds it
  }
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, SIGTERM (15) gives 143 and SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace printer_sim_test
