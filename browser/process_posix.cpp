#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "browser/abort.hpp"
#include "browser/abort_registry.hpp"
#include "browser/errors.hpp"
#include "browser/proc_file.hpp"
#include "browser/process.hpp"

extern char** environ;

namespace browser::detail {
namespace {

int dup_high_cloexec(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (high < 0) throw Error(std::string("cannot duplicate a pipe: ") + std::strerror(errno));
  ::close(fd);
  return high;
}

struct ProcInfo {
  long pid = 0;
  long ppid = 0;
  long pgrp = 0;
};

std::optional<ProcInfo> read_proc_stat(long pid) {
  const std::string line = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  if (line.empty()) return std::nullopt;
  // The command name may hold spaces and parentheses; the fields after the
  // last ')' are fixed.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  char state = 0;
  ProcInfo info;
  info.pid = pid;
  rest >> state >> info.ppid >> info.pgrp;
  if (!rest) return std::nullopt;
  return info;
}

bool cmdline_mentions(long pid, const std::string& needle) {
  return read_proc_file("/proc/" + std::to_string(pid) + "/cmdline").find(needle) !=
         std::string::npos;
}

std::vector<ProcInfo> all_processes() {
  std::vector<ProcInfo> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const auto name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto info = read_proc_stat(std::stol(name))) out.push_back(*info);
  }
  return out;
}

// Every process that belongs to this launch: the main process's group, its
// descendants, and anything whose command line names our profile directory.
std::set<long> processes_of_launch(long main_pid, const std::string& profile_dir) {
  const auto procs = all_processes();
  std::set<long> found;
  for (const auto& p : procs) {
    if (p.pid == main_pid || p.pgrp == main_pid ||
        (!profile_dir.empty() && cmdline_mentions(p.pid, profile_dir))) {
      found.insert(p.pid);
    }
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& p : procs) {
      if (!found.count(p.pid) && found.count(p.ppid)) grew = found.insert(p.pid).second || grew;
    }
  }
  found.erase(static_cast<long>(getpid()));
  return found;
}

class PosixBrowserProcess final : public BrowserProcess {
 public:
  PosixBrowserProcess(pid_t pid, std::string profile_dir)
      : pid_(pid),
        profile_dir_(std::move(profile_dir)),
        pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))),
        abort_slot_(register_for_abort(pidfd_ >= 0 ? AbortHandle{pidfd_} + 1 : -AbortHandle{pid})) {
  }
  ~PosixBrowserProcess() override {
    kill_tree();
    withdraw_from_abort(abort_slot_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  long pid() const override { return pid_; }

  bool wait_for_exit(std::chrono::milliseconds timeout) override {
    if (reaped_) return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
      if (try_reap(WNOHANG)) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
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

  void note_processes() noexcept override {
    try {
      for (const long victim : processes_of_launch(pid_, profile_dir_)) watch(victim);
    } catch (...) {
    }
  }

  void kill_tree() noexcept override {
    try {
      for (const long victim : processes_of_launch(pid_, profile_dir_)) watch(victim);
      // Until the leader is reaped its pid, and so the group id, cannot be
      // reused by an unrelated process.
      if (!reaped_) ::kill(-pid_, SIGKILL);
      for (const auto& [victim, pidfd] : watched_) {
        // Through the pidfd, not the pid: the pid may be free and reused.
        if (pidfd >= 0) {
          syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
        } else {
          ::kill(static_cast<pid_t>(victim), SIGKILL);
        }
      }
      if (!reaped_) try_reap(0);
      // Each pidfd tells the process's exit whoever its parent is now, so a
      // descendant that left the group is waited for too. Our own children
      // among them are ours to reap; orphans are reaped by their new parent.
      // (We are no subreaper: children of the application's other
      // processes must not become ours.)
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      for (const auto& [victim, pidfd] : watched_) {
        if (pidfd < 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{pidfd, POLLIN, 0};
        if (left.count() > 0) ::poll(&p, 1, static_cast<int>(left.count()));
      }
      for (const auto& [victim, pidfd] : watched_) {
        waitpid(static_cast<pid_t>(victim), nullptr, WNOHANG);
        if (pidfd >= 0) ::close(pidfd);
      }
      watched_.clear();
      while (waitpid(-pid_, nullptr, WNOHANG) > 0) {
      }
    } catch (...) {
      if (!reaped_) {
        ::kill(-pid_, SIGKILL);
        try_reap(0);
      }
    }
  }

  std::optional<int> exit_status() const override {
    if (!reaped_) return std::nullopt;
    return status_;
  }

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

  void watch(long pid) {
    for (const auto& entry : watched_) {
      if (entry.first == pid) return;
    }
    watched_.emplace_back(pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  }

  pid_t pid_;
  std::string profile_dir_;
  // Processes of this launch with an exit notification each (-1: none).
  std::vector<std::pair<long, int>> watched_;
  // Kept open for the object's life, so that abort_all_browsers() can reach
  // the main process from a signal handler.
  int pidfd_;
  int abort_slot_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace

std::string read_proc_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string proc_environment_value(long pid, const std::string& name) {
  const std::string raw = read_proc_file("/proc/" + std::to_string(pid) + "/environ");
  const std::string prefix = name + "=";
  for (std::size_t at = 0; at < raw.size();) {
    const auto end = std::min(raw.find('\0', at), raw.size());
    if (raw.compare(at, prefix.size(), prefix) == 0) {
      return raw.substr(at + prefix.size(), end - at - prefix.size());
    }
    at = end + 1;
  }
  return {};
}

bool profile_in_use(const std::filesystem::path& profile_dir) {
  try {
    // A browser running with it names it on its command line.
    const std::string needle = profile_dir.string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const auto name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (read_proc_file("/proc/" + name + "/cmdline").find(needle) != std::string::npos) {
        return true;
      }
    }
    // Its lock names the host and the process that holds it.
    const auto lock = std::filesystem::read_symlink(profile_dir / "SingletonLock", ec).string();
    if (ec) return false;
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    const auto dash = lock.rfind('-');
    if (dash == std::string::npos || lock.substr(0, dash) != host) return true;
    const long pid = std::stol(lock.substr(dash + 1));
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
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
  // Above 4 so that the dup2 onto fds 3 and 4 in the child cannot clobber a
  // pipe end that happens to sit there.
  for (int* fd : {&to_browser[0], &to_browser[1], &from_browser[0], &from_browser[1]}) {
    *fd = dup_high_cloexec(*fd);
  }

  std::vector<std::string> argv_storage;
  argv_storage.push_back(executable.string());
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  argv_storage.push_back("--remote-debugging-pipe");
  std::vector<char*> argv;
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, to_browser[0], 3);
  posix_spawn_file_actions_adddup2(&actions, from_browser[1], 4);
  posix_spawn_file_actions_addclosefrom_np(&actions, 5);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &no_signals);
  posix_spawnattr_setsigdefault(&attr, &default_signals);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Chromium's crash handler detaches from the process group and, by
  // default, keeps its reports in the user's own browser folder. Pointed into
  // our profile, its reports go with the profile and its command line names
  // the profile, so the final sweep finds it.
  const std::string crash_dir =
      "BREAKPAD_DUMP_LOCATION=" + (profile_dir / "Crash Reports").string();
  // Chromium keeps its single-instance socket in a folder of its own under
  // the temporary folder; one inside the profile goes with the profile,
  // even when the browser is killed.
  const auto temp_dir = profile_dir / "Temp";
  std::error_code ec;
  std::filesystem::create_directory(temp_dir, ec);
  std::filesystem::permissions(temp_dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  const std::string tmpdir = "TMPDIR=" + temp_dir.string();
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "BREAKPAD_DUMP_LOCATION=", 23) != 0 &&
        std::strncmp(*e, "TMPDIR=", 7) != 0) {
      envp.push_back(*e);
    }
  }
  envp.push_back(const_cast<char*>(crash_dir.c_str()));
  envp.push_back(const_cast<char*>(tmpdir.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argv_storage[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(to_browser[0]);
  ::close(from_browser[1]);
  if (rc != 0) {
    ::close(to_browser[1]);
    ::close(from_browser[0]);
    throw Error("cannot start the browser '" + executable.string() + "': " + std::strerror(rc));
  }
  LaunchedProcess launched;
  launched.process = std::make_unique<PosixBrowserProcess>(pid, profile_dir.string());
  launched.transport = make_posix_pipe_transport(to_browser[1], from_browser[0]);
  return launched;
}

}  // namespace browser::detail
