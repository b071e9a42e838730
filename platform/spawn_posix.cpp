/*
 * Starts a child with posix_spawn by describing beforehand all that must differ in it:
 * descriptors, process group, signals, arguments and environment. spawn() queues the descriptor
 * actions in the order the child will carry them out, sets the attributes, then builds pointer
 * arrays over strings that must live until the call returns. SpawnSetup and HighCopies release
 * their resources on every return path. A failed step returns pid -1 with an errno value.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/spawn.hpp"

extern char** environ;

namespace platform {
namespace {

// Owns the two C objects that posix_spawn takes. It cannot be copied, because each must be
// destroyed exactly once.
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
  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attr() { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// Copies of the caller's descriptors above every number the child is to
// see, so that placing one cannot overwrite another still to be placed.
class HighCopies {
 public:
  HighCopies() = default;
  HighCopies(const HighCopies&) = delete;
  HighCopies& operator=(const HighCopies&) = delete;
  // The copies serve only until posix_spawn returns; closing them here leaves the caller's own
  // descriptors open.
  ~HighCopies() {
    for (const int fd : fds_) ::close(fd);
  }
  // -1 (errno set) when no copy could be made.
  int copy(int fd, int above) {
    // Gives the lowest free number from above + 1 up, so with above = 2 the copy is 3 or higher.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, above + 1);
    if (high >= 0) fds_.push_back(high);
    return high;
  }

 private:
  std::vector<int> fds_;
};

bool overrides(const std::vector<std::string>& environment, const char* entry) {
  const char* equals = std::strchr(entry, '=');
  // The length takes in the '=', so "PATH=" does not match "PATHEXT=". An entry without '=' gets
  // length 0 and is never overridden.
  const std::size_t name_length = equals ? static_cast<std::size_t>(equals - entry) + 1 : 0;
  return std::any_of(environment.begin(), environment.end(), [&](const std::string& mine) {
    return name_length > 0 && mine.compare(0, name_length, entry, name_length) == 0;
  });
}

}  // namespace

SpawnedProcess spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const LaunchOptions& options) {
  // Starts at 2 so that the copies stay clear of the standard streams even when none of them is
  // remapped.
  int highest = 2;
  for (const auto& [ours, theirs] : options.fds_to_remap) highest = std::max(highest, theirs);

  SpawnSetup setup;
  HighCopies copies;
  bool standard[3] = {false, false, false};
  for (const auto& [ours, theirs] : options.fds_to_remap) {
    // To swap 5 and 6, highest is 6 and the copies land at 7 or above; each is then placed on its
    // target. Placing 5 on 6 directly would lose the old 6 before it was used.
    const int high = copies.copy(ours, highest);
    if (high < 0) return {-1, errno};
    if (const int rc = posix_spawn_file_actions_adddup2(setup.actions(), high, theirs); rc != 0) {
      return {-1, rc};
    }
    if (theirs <= 2) standard[theirs] = true;
  }
  for (int fd = 0; fd <= 2; ++fd) {
    if (standard[fd]) continue;
    const int rc = posix_spawn_file_actions_addopen(setup.actions(), fd, "/dev/null",
                                                    fd == 0 ? O_RDONLY : O_WRONLY, 0);
    if (rc != 0) return {-1, rc};
  }
  // Must be queued after the placements, since actions run in order and this one closes the high
  // copies they read from.
  if (const int rc = posix_spawn_file_actions_addclosefrom_np(setup.actions(), highest + 1);
      rc != 0) {
    return {-1, rc};
  }

  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  // Group 0 means the child's own pid, which makes it the leader. Ignored signals and the mask
  // would otherwise pass through exec to the new program. Each function returns its error number
  // directly.
  for (const int rc :
       {posix_spawnattr_setflags(
            setup.attr(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        posix_spawnattr_setpgroup(setup.attr(), 0), posix_spawnattr_setsigmask(setup.attr(), &none),
        posix_spawnattr_setsigdefault(setup.attr(), &defaults)}) {
    if (rc != 0) return {-1, rc};
  }

  std::vector<std::string> argv_storage;
  // argv points into these strings, so the pointers are taken only once the vector is complete;
  // growing it later could move them.
  argv_storage.reserve(args.size() + 1);
  argv_storage.push_back(program.string());
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment_storage = options.environment;
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    // An inherited entry that is replaced is left out, so the child does not see two values for
    // one name.
    if (!overrides(options.environment, *entry)) envp.push_back(*entry);
  }
  for (auto& entry : environment_storage) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = options.search_path ? posix_spawnp(&pid, argv_storage[0].c_str(), setup.actions(),
                                                    setup.attr(), argv.data(), envp.data())
                                     : posix_spawn(&pid, argv_storage[0].c_str(), setup.actions(),
                                                   setup.attr(), argv.data(), envp.data());
  if (rc != 0) return {-1, rc};
  return {static_cast<long>(pid), 0};
}

}  // namespace platform
