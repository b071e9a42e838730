#pragma once
// Ending a child together with everything it started. A child started by
// spawn() leads a process group of its own (POSIX) or runs in a job object
// (Windows); a descendant that leaves the group is still found here, through
// the parent links or a text its command line holds.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace platform {

#ifdef _WIN32

inline constexpr unsigned long kWaitForever = 0xFFFFFFFFul;

// Ends every process in `job` and `process` itself, then waits up to
// `wait_ms` (kWaitForever: without bound) for `process` to end and the job
// to hold no process. With no job (null), ends `process` and every
// descendant found by parent links instead, and waits for them all. Closes
// neither handle. Returns whether everything ended in time. Never throws.
bool kill_process_tree(void* job, void* process, unsigned long wait_ms) noexcept;

// The ids of the running processes that descend from `process` (which may
// have exited, as long as the handle stays open), found by parent links: a
// process counts as a child only if it was created after its parent, so that
// a reused id is not mistaken for one. Never throws but std::bad_alloc.
std::vector<unsigned long> descendant_processes(void* process);

#else

// A descriptor that polls readable once process `pid` has exited, whoever
// its parent is (a pidfd, Linux 5.3 and later); -1 where there is none.
int open_exit_notifier(long pid);

class ProcessTree {
 public:
  // `leader` is a child of ours that leads its own process group. When
  // `mention` is not empty, a process whose command line contains it belongs
  // to the tree too.
  explicit ProcessTree(long leader, std::string mention = {});
  ProcessTree(const ProcessTree&) = delete;
  ProcessTree& operator=(const ProcessTree&) = delete;
  // Closes the exit notifiers it holds; kills nothing.
  ~ProcessTree();

  // Notes every member running now (the leader, its group, the processes
  // that mention the text, and the descendants of all of them), each with an
  // exit notifier (a pidfd), so that those that end on their own later are
  // still waited for, and never confused with a process that takes their id.
  // Never throws.
  void note() noexcept;

  // Notes the members once more, then sends SIGKILL to the leader's group,
  // unless `leader_reaped` (its id, and so the group's, may then be someone
  // else's), and to every noted member through its notifier. Never throws.
  void kill(bool leader_reaped) noexcept;

  // Waits up to `bound` for every noted member to end, reaps those of them
  // that are our children (the leader excepted: its caller reaps it, for its
  // status) and any zombie left in the leader's group, and forgets them.
  // Orphans are reaped by their new parent. Never throws.
  void reap(std::chrono::milliseconds bound) noexcept;

 private:
  long leader_;
  std::string mention_;
  // Members with their exit notifier each (-1: none).
  std::vector<std::pair<long, int> > noted_;
};

#endif

}  // namespace platform
