/*
 * Starts a program with posix_spawn and gathers what it writes while the test waits on it. No
 * thread reads in the background: output moves from the descriptors into out_ and err_ only inside
 * pump(), which read_line(), the wait_for functions and wait() call in a loop until their
 * condition or deadline is met. A descriptor of -1 means closed, and a pid_ of -1 means there is
 * no child left to signal or reap.
 */
#include "tests/support/child_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds toward zero: with 0.9 ms left this gives 0, which the callers already take as expired.
// Past the deadline it goes negative.
std::chrono::milliseconds left_until(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

std::vector<std::string> environment_with(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // A changed name is dropped here whether it gets a new value or none, so a replaced variable
    // never appears twice. With PATH set to /x and HOME to nothing, the result holds PATH=/x and
    // no HOME.
    if (changes.count(entry.substr(0, entry.find('='))) == 0) out.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

// The pointers lead into the strings' own storage, so `strings` must outlive the result and stay
// unchanged. The closing null ends the list for posix_spawn.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProgram::ChildProgram(const ProgramLaunch& request) {
  const std::string program = request.program.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  int child_ends[3] = {-1, -1, -1};
  std::string terminal_name;
  bool ready = true;
  if (request.terminal) {
    out_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    ready = out_fd_ >= 0 && ::grantpt(out_fd_) == 0 && ::unlockpt(out_fd_) == 0 &&
            ::ptsname_r(out_fd_, name, sizeof name) == 0;
    if (ready) {
      terminal_name = name;
      // Held open here until the child has it, so that the master side
      // never reads as a terminal nobody holds.
      child_ends[0] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
      ready = child_ends[0] >= 0;
    }
    // A second descriptor for the same master side, so that input and output can each be closed
    // once without closing the other's number.
    in_fd_ = out_fd_ >= 0 ? ::fcntl(out_fd_, F_DUPFD_CLOEXEC, 0) : -1;
    // In a session of its own, the first terminal it opens becomes its
    // controlling terminal, as a login shell's would.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // Opened without O_NOCTTY, unlike the parent's own open above, which is what lets the terminal
    // become the child's controlling one.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal_name.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  } else {
    int in[2], out[2], err[2];
    ready =
        ::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0;
    if (ready) {
      child_ends[0] = in[0];
      child_ends[1] = out[1];
      child_ends[2] = err[1];
      in_fd_ = in[1];
      out_fd_ = out[0];
      err_fd_ = err[0];
      // The copies made by dup2 do not carry O_CLOEXEC, so just these three stay open in the
      // program; the original pipe ends close when it starts.
      for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&actions, child_ends[fd], fd);
    }
  }
  // posix_spawn returns its error number instead of setting errno, so rc carries the reason from
  // either stage to the message below.
  int rc = ready ? 0 : errno;
  if (ready) {
    std::vector<std::string> env_storage = environment_with(request.env);
    std::vector<std::string> arg_storage{program};
    arg_storage.insert(arg_storage.end(), request.args.begin(), request.args.end());
    const std::vector<char*> envp = pointers_to(env_storage);
    const std::vector<char*> argv = pointers_to(arg_storage);
    rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must let go of the child's ends: while it held a write end, reading the output
  // would never come to an end.
  for (int& fd : child_ends) close_fd(fd);
  if (rc != 0) {
    // The destructor does not run when a constructor throws, so the descriptors are closed here by
    // hand.
    pid_ = -1;
    close_fd(in_fd_);
    close_fd(out_fd_);
    close_fd(err_fd_);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  if (request.input) {
    // Small enough for the pipe's buffer: nothing waits on the program here.
    write(*request.input);
    close_input();
  }
}

ChildProgram::~ChildProgram() {
  // wait() resets pid_ once it has collected the child, so this never signals a number that the
  // system may have given to another process.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  close_fd(in_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
}

void ChildProgram::write(std::string_view text) {
  // One call may take only part of the text, hence the loop. After close_input() the text is
  // dropped without an error.
  while (!text.empty() && in_fd_ >= 0) {
    const ssize_t n = ::write(in_fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot write to the program's input");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ChildProgram::close_input() {
  close_fd(in_fd_);
}

bool ChildProgram::pump(std::chrono::milliseconds limit) {
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  // A negative timeout would make poll wait without end, so it is raised to 0. True on a timeout
  // means only that an output is still open; callers check their own deadline.
  if (::poll(fds, 2, static_cast<int>(std::max<long long>(limit.count(), 0))) <= 0) return true;
  for (int i = 0; i < 2; ++i) {
    // Any event leads to a read, not just POLLIN: a hang-up with nothing left to read shows up as
    // n == 0. poll skips negative descriptors.
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // The end of a pipe, or (EIO) a terminal nobody holds open any more.
      close_fd(i == 0 ? out_fd_ : err_fd_);
    }
  }
  return out_fd_ >= 0 || err_fd_ >= 0;
}

std::string ChildProgram::read_line(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::size_t end;
  // With "ab\ncd\n" in out_, the first call finds the break at 2, returns "ab" and sets
  // lines_read_ to 3; the next returns "cd" and sets it to 6. A last piece without a line break is
  // not returned, but stays in out().
  while ((end = out_.find('\n', lines_read_)) == std::string::npos) {
    const auto left = left_until(deadline);
    if (left.count() <= 0 || !pump(left)) return {};
  }
  std::string line = out_.substr(lines_read_, end - lines_read_);
  lines_read_ = end + 1;
  return line;
}

bool ChildProgram::wait_until_holds(const std::string& buffer, const std::string& text,
                                    std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // `buffer` is out_ or err_ itself, so it grows as pump() runs. Searching it from the start finds
  // text that came before the call or was split between two reads.
  while (buffer.find(text) == std::string::npos) {
    const auto left = left_until(deadline);
    if (left.count() <= 0 || !pump(left)) return buffer.find(text) != std::string::npos;
  }
  return true;
}

bool ChildProgram::wait_for_out(const std::string& text, std::chrono::milliseconds limit) {
  return wait_until_holds(out_, text, limit);
}

bool ChildProgram::wait_for_err(const std::string& text, std::chrono::milliseconds limit) {
  return wait_until_holds(err_, text, limit);
}

void ChildProgram::signal(int signal_number) {
  if (pid_ > 0) ::kill(pid_, signal_number);
}

int ChildProgram::wait(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // Draining first matters: a program blocked on a full pipe would never get to its exit.
  for (;;) {
    const auto left = left_until(deadline);
    if (left.count() <= 0 || !pump(left)) break;
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) {
    // Its outputs close as it ends, a moment before its exit can be
    // collected: wait for that too, within the bound.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // A pidfd turns readable when its process ends, which gives a wait with a time limit that
    // waitpid lacks. Without one, the check below simply runs again at once.
    if (pidfd >= 0) {
      pollfd exited{pidfd, POLLIN, 0};
      const auto left = left_until(deadline);
      if (left.count() > 0) ::poll(&exited, 1, static_cast<int>(left.count()));
      ::close(pidfd);
    }
    done = ::waitpid(pid_, &status, WNOHANG);
  }
  const pid_t pid = pid_;
  pid_ = -1;
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As a shell reports it: SIGTERM, 15, gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ProgramResult run_program(const ProgramLaunch& request, std::chrono::milliseconds limit) {
  ChildProgram program(request);
  ProgramResult result;
  // A run that had to be killed still hands over what it wrote until then, with status -1.
  result.status = program.wait(limit);
  result.out = program.out();
  result.err = program.err();
  return result;
}

}  // namespace test_support
