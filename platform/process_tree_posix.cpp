/*
 * Tracks a child's process tree through snapshots of the process list. note() adds members to
 * noted_ and opens their notifiers, kill() refreshes that list before signalling, and reap() waits
 * on the notifiers, closes them and empties the list. A reap() without an earlier note() or kill()
 * therefore has no members to wait for.
 */
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/process_tree.hpp"
#include "platform/processes.hpp"

namespace platform {

int open_exit_notifier(long pid) {
#ifdef SYS_pidfd_open
  // A failed call also gives -1, which the other methods take as having no notifier.
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
  (void)pid;
  return -1;
#endif
}

ProcessTree::ProcessTree(long leader, std::string mention)
    : leader_(leader), mention_(std::move(mention)) {}

ProcessTree::~ProcessTree() {
  for (const auto& [pid, notifier] : noted_) {
    if (notifier >= 0) ::close(notifier);
  }
}

void ProcessTree::note() noexcept {
  try {
    const auto processes = list_processes();
    std::set<long> found;
    for (const auto& p : processes) {
      if (p.pid == leader_ || p.group == leader_) found.insert(p.pid);
    }
    if (!mention_.empty()) {
      for (const long pid : processes_mentioning(mention_)) found.insert(pid);
    }
    // Repeats until a pass adds nothing, since a child may be listed before its parent. With
    // leader 10 and entries 30 (parent 20) then 20 (parent 10), the first pass adds 20 and the
    // second 30.
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& p : processes) {
        if (!found.count(p.pid) && found.count(p.parent)) grew = found.insert(p.pid).second || grew;
      }
    }
    // Our own command line may hold the text too, and kill() must not hit this process.
    found.erase(static_cast<long>(::getpid()));
    for (const long pid : found) {
      bool known = false;
      for (const auto& entry : noted_) known = known || entry.first == pid;
      if (!known) noted_.emplace_back(pid, open_exit_notifier(pid));
    }
  } catch (...) {
  }
}

void ProcessTree::kill(bool leader_reaped) noexcept {
  // This must come before any signal: once a parent dies its children get a new one, and the links
  // that lead to them are lost.
  note();
  // Until the leader is reaped its id, and so the group's, cannot be reused
  // by an unrelated process.
  if (!leader_reaped) ::kill(-static_cast<pid_t>(leader_), SIGKILL);
  for (const auto& [pid, notifier] : noted_) {
    // Through the notifier, not the id: the id may be free and reused.
    if (notifier >= 0) {
#ifdef SYS_pidfd_send_signal
      ::syscall(SYS_pidfd_send_signal, notifier, SIGKILL, nullptr, 0);
#endif
    } else {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }
}

void ProcessTree::reap(std::chrono::milliseconds bound) noexcept {
  // One deadline serves all members: of 100 ms, a first wait of 70 leaves 30 for the rest.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (const auto& [pid, notifier] : noted_) {
    if (notifier < 0) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{notifier, POLLIN, 0};
    if (left.count() > 0) ::poll(&p, 1, static_cast<int>(left.count()));
  }
  for (const auto& [pid, notifier] : noted_) {
    // For a process that is not our child this just fails, and WNOHANG keeps it from blocking on
    // one still running.
    if (pid != leader_) ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
    if (notifier >= 0) ::close(notifier);
  }
  noted_.clear();
  while (::waitpid(-static_cast<pid_t>(leader_), nullptr, WNOHANG) > 0) {
  }
}

}  // namespace platform
