// The sweep of profile folders left by launches that were killed: which
// folders go, which stay, and that no link leads it outside; where profiles
// are made.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "browser/process/temp_profile.hpp"
#include "platform/processes.hpp"
#include "tests/support/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProfileSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: profiles made here must leave the browser's socket path short.
    base_ = fs::temp_directory_path() / ("tvsweep-" + std::to_string(::getpid()));
    outside_ = base_.string() + "-outside";
    fs::create_directories(base_);
    fs::create_directories(outside_);
    std::ofstream(outside_ / "keep.txt") << "keep";
  }
  void TearDown() override {
    fs::remove_all(base_);
    fs::remove_all(outside_);
  }
  fs::path folder(const std::string& name) {
    const auto path = base_ / name;
    fs::create_directories(path / "Default");
    std::ofstream(path / "Default" / "Preferences") << "{}";
    return path;
  }
  static void age(const fs::path& path, std::chrono::minutes by) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - by);
  }
  static std::string host() {
    char name[256] = {};
    ::gethostname(name, sizeof(name) - 1);
    return name;
  }
  static long dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }

  // The owner file a launch in process `pid` (started at `start`) writes.
  static void owned_by(const fs::path& profile, long pid, std::uint64_t start,
                       const std::string& on_host = host()) {
    std::ofstream(profile / browser::detail::kOwnerFileName)
        << "pid=" << pid << "\nstart=" << start << "\nhost=" << on_host << "\n";
  }

  fs::path base_;
  fs::path outside_;
};

// A child that waits until the end of the test: a live owner.
class LiveProcess {
 public:
  LiveProcess() : pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~LiveProcess() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  long pid() const { return pid_; }
  std::uint64_t start() const { return platform::process_start_time(pid_).value(); }

 private:
  pid_t pid_;
};

TEST_F(ProfileSweep, RemovesOnlyOurOwnOldFoldersThatNothingUses) {
  const auto old = folder("tavemir-profile-old");
  const auto young = folder("tavemir-profile-young");
  const auto other_prefix = folder("chromium-profile-old");
  const auto holds_link = folder("tavemir-profile-holds-link");
  fs::create_directory_symlink(outside_, holds_link / "escape");
  const auto locked = folder("tavemir-profile-locked");
  fs::create_symlink(host() + "-" + std::to_string(::getpid()), locked / "SingletonLock");
  const auto dead_lock = folder("tavemir-profile-dead-lock");
  fs::create_symlink(host() + "-" + std::to_string(dead_pid()), dead_lock / "SingletonLock");
  const auto foreign_lock = folder("tavemir-profile-foreign-lock");
  fs::create_symlink("another-host-1", foreign_lock / "SingletonLock");
  const auto link = base_ / "tavemir-profile-link";
  fs::create_directory_symlink(outside_, link);
  fs::path not_ours;
  if (::geteuid() == 0) {
    not_ours = folder("tavemir-profile-not-ours");
    ASSERT_EQ(::chown(not_ours.c_str(), 65534, 65534), 0);
  }
  for (const auto& path : {old, other_prefix, holds_link, locked, dead_lock, foreign_lock}) {
    age(path, 120min);
  }
  if (!not_ours.empty()) age(not_ours, 120min);
  age(young, 50min);

  browser::detail::sweep_stale_profiles(base_);

  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(holds_link));
  EXPECT_FALSE(fs::exists(dead_lock));
  EXPECT_TRUE(fs::exists(young));
  EXPECT_TRUE(fs::exists(other_prefix));
  EXPECT_TRUE(fs::exists(locked));        // a live process holds it
  EXPECT_TRUE(fs::exists(foreign_lock));  // held on another machine, maybe
  EXPECT_TRUE(fs::is_symlink(link));
  if (!not_ours.empty()) {
    EXPECT_TRUE(fs::exists(not_ours));
  }
  EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

// A profile's owner file decides before its age does: a dead owner's folder
// goes at once, a live owner's stays however old, and a pid that another
// process has taken since (another start time) is a dead owner.
TEST_F(ProfileSweep, OwnerFileDecidesBeforeAge) {
  const LiveProcess live;
  const long dead = dead_pid();
  struct Case {
    const char* name;
    long pid;
    std::uint64_t start;
    std::string on_host;
    std::chrono::minutes age;
    bool kept;
  };
  const Case cases[] = {
      {"tavemir-profile-owner-gone", dead, 12345, host(), 0min, false},
      {"tavemir-profile-owner-alive", live.pid(), live.start(), host(), 120min, true},
      {"tavemir-profile-pid-reused", live.pid(), live.start() + 1, host(), 0min, false},
      // Another machine's processes are not ours to judge: the age decides.
      {"tavemir-profile-other-host-young", dead, 12345, "another-host", 0min, true},
      {"tavemir-profile-other-host-old", dead, 12345, "another-host", 120min, false},
  };
  for (const Case& c : cases) {
    const auto path = folder(c.name);
    owned_by(path, c.pid, c.start, c.on_host);
    age(path, c.age);
  }

  browser::detail::sweep_stale_profiles(base_);

  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(base_ / c.name), c.kept) << c.name;
  }
}

// A folder whose owner file names this very process is live only while one
// of its TempProfile objects holds it: the one a failed removal left goes.
TEST_F(ProfileSweep, ThisProcessKeepsOnlyTheProfilesItStillHolds) {
  const test_support::ScopedEnv env("TMPDIR", base_.string());
  std::optional<browser::detail::TempProfile> held;
  held.emplace();
  std::stringstream record;
  record << std::ifstream(held->path() / browser::detail::kOwnerFileName).rdbuf();
  ASSERT_NE(record.str().find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos)
      << record.str();
  const auto left = folder("tavemir-profile-left-by-this-process");
  std::ofstream(left / browser::detail::kOwnerFileName) << record.str();
  ASSERT_EQ(held->path().parent_path(), base_);
  age(held->path(), 120min);

  browser::detail::sweep_stale_profiles(base_);

  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(held->path()));
  held.reset();
}

// A temporary folder too long for the browser's socket below it sends the
// profile to /tmp; a short one keeps it.
TEST_F(ProfileSweep, ProfilesGoWhereTheBrowsersSocketPathFits) {
  const std::string long_folder =
      base_.string() + "/" + std::string(120 - base_.string().size() - 1, 'L');
  fs::create_directories(long_folder);
  for (const auto& [tmpdir, expected] :
       {std::pair{base_.string(), base_.string()}, std::pair{long_folder, std::string("/tmp")}}) {
    const test_support::ScopedEnv env("TMPDIR", tmpdir);
    const browser::detail::TempProfile profile;
    EXPECT_EQ(profile.path().parent_path().string(), expected);
    EXPECT_TRUE(browser::detail::profile_base_fits(profile.path().parent_path()));
    EXPECT_TRUE(fs::is_regular_file(profile.path() / browser::detail::kOwnerFileName));
  }
  EXPECT_FALSE(browser::detail::profile_base_fits(long_folder));
}

}  // namespace
