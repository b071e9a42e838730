#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "browser/errors.hpp"
#include "browser/idle_hook.hpp"
#include "browser/process/abort.hpp"
#include "browser/process/abort_registry.hpp"
#include "browser/process/process.hpp"
#include "browser/process/temp_profile.hpp"
#include "platform/process_tree.hpp"
#include "platform/processes.hpp"
#include "platform/spawn.hpp"

namespace browser::detail {
namespace {

class PosixBrowserProcess final : public BrowserProcess {
 public:
  PosixBrowserProcess(pid_t pid, std::string profile_dir, std::vector<OutputFile> output_files)
      : pid_(pid),
        tree_(pid, std::move(profile_dir)),
        pidfd_(platform::open_exit_notifier(pid)),
        abort_slot_(register_for_abort(pidfd_ >= 0 ? AbortHandle{pidfd_} + 1 : -AbortHandle{pid})),
        output_files_(std::move(output_files)) {}
  ~PosixBrowserProcess() override {
    kill_tree();
    withdraw_from_abort(abort_slot_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  long pid() const override { return pid_; }

  bool wait_for_exit(std::chrono::milliseconds timeout) override {
    if (reaped_) return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int pidfd = platform::open_exit_notifier(pid_);
    for (;;) {
      if (try_reap(WNOHANG)) break;
      call_idle_hook_if_due();
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) break;
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(std::max(idle_wake_up(deadline), now) - now);
      if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
      } else {
        // Old kernels without pidfd: only the close grace period waits here.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
      }
    }
    if (pidfd >= 0) ::close(pidfd);
    return reaped_;
  }

  void note_processes() noexcept override { tree_.note(); }

  void kill_tree() noexcept override {
    tree_.kill(reaped_);
    if (!reaped_) try_reap(0);
    tree_.reap(std::chrono::seconds(5));
  }

  std::optional<int> exit_status() const override {
    if (!reaped_) return std::nullopt;
    return status_;
  }

  std::vector<OutputFile> output_files() const override { return output_files_; }

 private:
  bool try_reap(int flags) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &status, flags);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
      // A bare pid may be reused from now on; a pidfd stays safe to signal.
      if (pidfd_ < 0) withdraw_from_abort(abort_slot_);
      reaped_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (r < 0 && errno == ECHILD) {
      reaped_ = true;  // reaped elsewhere; nothing left to wait for
    }
    return reaped_;
  }

  pid_t pid_;
  // Every process of this launch: the main process's group, its
  // descendants, and anything whose command line names our profile
  // directory. Each notes its exit whoever its parent is now, so a
  // descendant that left the group is waited for too. (We are no subreaper:
  // children of the application's other processes must not become ours.)
  platform::ProcessTree tree_;
  // Kept open for the object's life, so that abort_all_browsers() can reach
  // the main process from a signal handler.
  int pidfd_;
  int abort_slot_;
  std::vector<OutputFile> output_files_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace

bool profile_in_use(const std::filesystem::path& profile_dir) {
  try {
    // A browser running with it names it on its command line.
    if (!platform::processes_mentioning(profile_dir.string()).empty()) return true;
    std::error_code ec;
    // Its lock names the host and the process that holds it.
    const auto lock = std::filesystem::read_symlink(profile_dir / "SingletonLock", ec).string();
    if (ec) return false;
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    const auto dash = lock.rfind('-');
    if (dash == std::string::npos || lock.substr(0, dash) != host) return true;
    const long pid = std::stol(lock.substr(dash + 1));
    return platform::process_state(pid) != platform::ProcessState::kGone;
  } catch (...) {
    return true;
  }
}

LaunchedProcess launch_browser_process(const std::filesystem::path& executable,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& profile_dir) {
  if (browsers_aborted()) throw Error("browser launches have been stopped");
  int to_browser[2];
  int from_browser[2];
  if (pipe2(to_browser, O_CLOEXEC) != 0) {
    throw Error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  if (pipe2(from_browser, O_CLOEXEC) != 0) {
    ::close(to_browser[0]);
    ::close(to_browser[1]);
    throw Error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }

  platform::LaunchOptions options;
  options.fds_to_remap = {{to_browser[0], 3}, {from_browser[1], 4}};
  // Its standard error into a file of the profile, never a pipe nobody may
  // drain: what it says as it fails to start goes into our error message.
  const auto stderr_path = profile_dir / "stderr.txt";
  const int stderr_fd =
      ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (stderr_fd >= 0) options.fds_to_remap.push_back({stderr_fd, 2});
  // Chromium's crash handler detaches from the process group and, by
  // default, keeps its reports in the user's own browser folder. Pointed into
  // our profile, its reports go with the profile and its command line names
  // the profile, so the final sweep finds it.
  options.environment.push_back("BREAKPAD_DUMP_LOCATION=" +
                                (profile_dir / "Crash Reports").string());
  // Chromium keeps its single-instance socket in a folder of its own under
  // the temporary folder; one inside the profile goes with the profile,
  // even when the browser is killed. The profile's base is short enough for
  // that socket's path (profile_base_fits).
  const auto temp_dir = profile_dir / kBrowserTempFolder;
  std::error_code ec;
  std::filesystem::create_directory(temp_dir, ec);
  std::filesystem::permissions(temp_dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  options.environment.push_back("TMPDIR=" + temp_dir.string());

  std::vector<std::string> all_args = args;
  all_args.push_back("--remote-debugging-pipe");
  const platform::SpawnedProcess spawned = platform::spawn(executable, all_args, options);
  ::close(to_browser[0]);
  ::close(from_browser[1]);
  if (stderr_fd >= 0) ::close(stderr_fd);
  if (!spawned.started()) {
    ::close(to_browser[1]);
    ::close(from_browser[0]);
    throw Error("cannot start the browser '" + executable.string() +
                "': " + std::strerror(spawned.error));
  }
  LaunchedProcess launched;
  std::vector<BrowserProcess::OutputFile> output_files;
  if (stderr_fd >= 0) output_files.push_back({"its standard error", stderr_path});
  launched.process = std::make_unique<PosixBrowserProcess>(
      static_cast<pid_t>(spawned.pid), profile_dir.string(), std::move(output_files));
  launched.transport = make_posix_pipe_transport(to_browser[1], from_browser[0]);
  return launched;
}

}  // namespace browser::detail
