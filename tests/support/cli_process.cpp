/*
 * Runs one command-line program with its three standard streams on pipes. The constructor writes
 * the input before it returns; from then on pump() alone collects output, called by
 * wait_for_stderr() and wait() against a deadline fixed when they start. Both outputs are drained
 * together, so a program that fills one pipe while the test looks for text on the other does not
 * get stuck. wait() also reaps the child and gives up its pid, after which signal() does nothing.
 */
#include "tests/support/cli_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/printer_sim_process.hpp"

extern char** environ;

namespace cli_test {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environment_with(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Names to be replaced are left out here as well as names to be removed; the loop below adds
    // back those with a value.
    if (changes.count(name) == 0) out.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

}  // namespace

CliProcess::CliProcess(const CliSpawn& spawn) {
  const std::string program = printer_sim_test::test_bin_dir() + "/tavemir-cli";
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears the close-on-exec flag on the copy, so the program keeps these three descriptors
  // and none of the original pipe ends.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> env_storage = environment_with(spawn.env);
  std::vector<char*> envp;
  // These pointers lead into env_storage, which must not change or go away before the spawn.
  for (std::string& entry : env_storage) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : spawn.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copies of the write ends closed, the outputs reach their end once no other
  // process holds them.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
  if (rc != 0) {
    pid_ = -1;
    close(in[1]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  // Small enough for the pipe's buffer: nothing waits on the program here.
  std::string_view rest = spawn.stdin_text;
  while (!rest.empty()) {
    const ssize_t n = write(in[1], rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closing the last write end is what gives the program its end of input, even when stdin_text is
  // empty.
  close(in[1]);
}

CliProcess::~CliProcess() {
  // Still positive only if wait() has not collected the child; the waitpid after the kill keeps it
  // from staying behind as a zombie.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {out_fd_, err_fd_}) {
    if (fd >= 0) close(fd);
  }
}

bool CliProcess::pump(std::chrono::milliseconds limit) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  // Callers stop before passing 0 or less, as a negative timeout would wait without end. A timeout
  // returns true because the outputs are still open.
  if (poll(fds, 2, static_cast<int>(limit.count())) <= 0) return true;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    } else {
      // Reached at the end of the output or on a read error; the -1 set next makes later polls
      // skip this entry.
      close(fds[i].fd);
      (i == 0 ? out_fd_ : err_fd_) = -1;
    }
  }
  return out_fd_ >= 0 || err_fd_ >= 0;
}

bool CliProcess::wait_for_stderr(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // Looks through everything collected so far, so text that arrived before this call counts too.
  while (err_.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !pump(left)) return err_.find(text) != std::string::npos;
  }
  return true;
}

void CliProcess::signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int CliProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Ends when both outputs have closed or time is up; the exit status is looked at only
    // afterwards.
    if (left.count() <= 0 || !pump(left)) break;
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) {
    // Its outputs closed as it ends; its exit may still be on the way.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (pidfd >= 0) {
      pollfd exited{pidfd, POLLIN, 0};
      // Sleeps until the process ends or the rest of the limit is used up, so this step does not
      // extend the deadline.
      if (left.count() > 0) poll(&exited, 1, static_cast<int>(left.count()));
      close(pidfd);
    }
    done = waitpid(pid_, &status, WNOHANG);
  }
  // Still running at the deadline: the second waitpid blocks, but only until the kill takes
  // effect.
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGINT, 2, gives 130.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

CliResult run_cli(const CliSpawn& spawn, std::chrono::milliseconds limit) {
  CliProcess process(spawn);
  CliResult result;
  result.status = process.wait(limit);
  result.out = process.out();
  result.err = process.err();
  return result;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // "a\n\nb\n" gives "a", "" and "b": empty lines are kept, but a closing line break adds none.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace cli_test
