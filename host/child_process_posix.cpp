#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/child_process.hpp"

extern char** environ;

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  // stdin from /dev/null, stdout and stderr into `output`; the child leads a
  // process group of its own so that killing the group takes its helpers too.
  bool prepare(int output) {
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    return posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, output, 1) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, output, 2) == 0 &&
           posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                POSIX_SPAWN_SETSIGDEF) == 0 &&
           posix_spawnattr_setpgroup(&attr_, 0) == 0 &&
           posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attr_, &defaults) == 0;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// A descriptor that polls readable once the process has exited, where the
// system has one (Linux 5.3 and later); -1 otherwise.
int open_exit_notifier(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Has the child exited? Leaves it unreaped, so its id (and its group's id)
// cannot be reused before we kill the group.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

int poll_timeout_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  Fd read_end(ends[0]);
  Fd write_end(ends[1]);

  SpawnSetup setup;
  if (!setup.prepare(write_end.get())) return {};
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  if (::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ) !=
      0) {
    return {};
  }
  write_end.reset();  // so that the pipe ends when the child's copies close
  Fd exit_notifier(open_exit_notifier(pid));

  std::string output;
  bool drained = false;
  bool exited = false;
  bool too_large = false;
  while (!(drained && exited) && !too_large) {
    const int timeout = poll_timeout_ms(deadline);
    if (timeout == 0) break;
    pollfd watched[2];
    nfds_t count = 0;
    if (!drained) watched[count++] = {read_end.get(), POLLIN, 0};
    if (!exited && exit_notifier.get() >= 0) watched[count++] = {exit_notifier.get(), POLLIN, 0};
    // Without an exit notifier, look again now and then once the output has
    // ended; a child normally exits right after closing it.
    const int step = (!exited && exit_notifier.get() < 0 && drained) ? 10 : timeout;
    const int ready = ::poll(watched, count, step < timeout ? step : timeout);
    if (ready < 0 && errno != EINTR) break;
    if (!drained && ready > 0 && watched[0].revents != 0) {
      char buffer[8192];
      const ssize_t got = ::read(read_end.get(), buffer, sizeof buffer);
      if (got > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
        too_large = output.size() > kMaxChildOutput;
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        drained = true;
      }
    }
    if (!exited) exited = has_exited(pid);
  }

  // The group's id is still ours: the child is not reaped yet. Killing the
  // group also ends helpers it left behind.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  if (too_large) return {ChildStatus::kOutputTooLarge, {}, 0, 0};
  if (!(drained && exited)) return {ChildStatus::kTimedOut, {}, 0, 0};
  if (WIFSIGNALED(status)) return {ChildStatus::kFailed, {}, 0, WTERMSIG(status)};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {ChildStatus::kFailed, {}, WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0};
  }
  return {ChildStatus::kSucceeded, std::move(output), 0, 0};
}

}  // namespace host
