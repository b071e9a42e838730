#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/child_process.hpp"
#include "platform/process_tree.hpp"
#include "platform/spawn.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// How long the helpers that left the child's group may take to die once
// killed; a killed process ends at once unless the system is stuck.
constexpr std::chrono::seconds kHelperReapBound{5};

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

  // stdin from /dev/null, stdout and stderr into the pipe; the child leads a
  // process group of its own so that its helpers can be ended with it.
  platform::LaunchOptions options;
  options.fds_to_remap = {{write_end.get(), 1}, {write_end.get(), 2}};
  options.search_path = true;
  const platform::SpawnedProcess spawned = platform::spawn(program, args, options);
  if (!spawned.started()) return {};
  const auto pid = static_cast<pid_t>(spawned.pid);
  platform::ProcessTree tree(spawned.pid);
  write_end.reset();  // so that the pipe ends when the child's copies close
  Fd exit_notifier(platform::open_exit_notifier(spawned.pid));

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
  // tree also ends helpers it left behind.
  tree.kill(false);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  tree.reap(kHelperReapBound);

  if (too_large) return {ChildStatus::kOutputTooLarge, {}, 0, 0};
  if (!(drained && exited)) return {ChildStatus::kTimedOut, {}, 0, 0};
  if (WIFSIGNALED(status)) return {ChildStatus::kFailed, {}, 0, WTERMSIG(status)};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {ChildStatus::kFailed, {}, WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0};
  }
  return {ChildStatus::kSucceeded, std::move(output), 0, 0};
}

}  // namespace host
