// The sweep of profile folders left by launches that were killed: which
// folders go, which stay, and that no link leads it outside.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "browser/temp_profile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProfileSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("tavemir-sweep-test-" + std::to_string(::getpid()));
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

  fs::path base_;
  fs::path outside_;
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

}  // namespace
