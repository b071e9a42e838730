#pragma once
// Starting a child process, in the spirit of Chromium's base::LaunchOptions:
// the caller says which of its descriptors or handles the child gets and
// where, and the child is set apart (its own process group, or a job object
// that kills everything in it when closed) so that its whole tree can be
// ended later (process_tree.hpp). Nothing else of ours reaches the child.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "platform/handle.hpp"
#endif

namespace platform {

#ifdef _WIN32

struct LaunchOptions {
  // The only handles the child inherits (they must be inheritable).
  std::vector<void*> handles_to_inherit;
  // When any is given, the child's standard handles are exactly these three
  // (each also belongs in handles_to_inherit); otherwise Windows' defaults.
  void* stdin_handle = nullptr;
  void* stdout_handle = nullptr;
  void* stderr_handle = nullptr;
  // "NAME=value" entries (UTF-8) added to our own environment, each
  // replacing a variable of that name whatever its letter case.
  std::vector<std::string> environment;
};

// Where a start failed, so that the caller can say so in its own words.
enum class SpawnStep { kNone, kPrepare, kStart };

// How the child's tree is held together, from the best to the last resort.
enum class JobLevel {
  kJob,        // in a kill-on-close job of ours
  kBreakaway,  // the same, after breaking away from a job we are in that
               // refused to take ours inside it
  kNone,       // no job could hold it: its tree is found by parent links
};

struct SpawnedProcess {
  Handle process;
  // The job the child runs in from its first instruction on; closing it
  // kills whatever is still inside. Empty at JobLevel::kNone.
  Handle job;
  JobLevel job_level = JobLevel::kJob;
  unsigned long pid = 0;
  SpawnStep failed_step = SpawnStep::kNone;
  unsigned long error = 0;  // GetLastError() of the failed step
  bool started() const { return failed_step == SpawnStep::kNone; }
};

// Starts `program` (a full path; nothing is searched) with `args`, without a
// window, inside a new kill-on-close job when one can hold it (see
// JobLevel). The command line quotes every argument so that the child reads
// it back unchanged (argv[0] is `program`). Never throws but std::bad_alloc.
SpawnedProcess spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const LaunchOptions& options);

// Tests only: the next `count` job assignments fail as a job that forbids
// nesting makes them fail, so that each fallback level can be reached where
// the system (Wine) never refuses. Not for concurrent spawns.
void simulate_job_assignment_failures(int count);

#else

struct LaunchOptions {
  // Our descriptor, and the number it has in the child. Standard streams
  // (0, 1, 2) that are not named here read or write /dev/null; every other
  // descriptor of ours is closed in the child.
  std::vector<std::pair<int, int> > fds_to_remap;
  // "NAME=value" entries that replace any inherited NAME.
  std::vector<std::string> environment;
  // A `program` without a slash is looked up on PATH.
  bool search_path = false;
};

struct SpawnedProcess {
  long pid = -1;
  int error = 0;  // an errno value when the start failed
  bool started() const { return pid > 0; }
};

// Starts `program` with `args` (argv[0] is `program`) as the leader of a new
// process group, its signal mask empty and SIGPIPE and SIGCHLD at their
// defaults. Never throws but std::bad_alloc.
SpawnedProcess spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const LaunchOptions& options);

#endif

}  // namespace platform
