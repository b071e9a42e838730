#include "browser/temp_profile.hpp"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "browser/errors.hpp"
#include "browser/idle_hook.hpp"
#include "browser/process.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace browser::detail {
namespace {

std::string random_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(12, 'x');
  for (auto& c : out) c = kAlphabet[rng() % (sizeof(kAlphabet) - 1)];
  return out;
}

}  // namespace

TempProfile::TempProfile() {
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  if (ec) throw Error("no temporary folder: " + ec.message());
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto candidate = base / (kProfilePrefix + random_suffix());
    // create_directory is atomic: false means the name was taken.
    if (std::filesystem::create_directory(candidate, ec)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = std::move(candidate);
      return;
    }
    if (ec) throw Error("cannot create a profile folder: " + ec.message());
  }
  throw Error("cannot create a profile folder under " + base.string());
}

TempProfile::~TempProfile() {
  remove();
}

void TempProfile::remove() noexcept {
  if (path_.empty()) return;
#ifdef _WIN32
  // Files of processes that have just ended can stay locked for a moment,
  // and an antivirus scanner holds a new file for longer: a few seconds in
  // all, with growing pauses.
  constexpr auto kGiveUpAfter = std::chrono::seconds(5);
#else
  // Nothing holds a folder here once its processes are gone: a failure is
  // lasting.
  constexpr auto kGiveUpAfter = std::chrono::seconds(1);
#endif
  const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
  auto pause = std::chrono::milliseconds(10);
  for (;;) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (!ec && !std::filesystem::exists(path_, ec)) {
      path_.clear();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return;
    detail::idle_sleep(
        std::min(pause, std::chrono::ceil<std::chrono::milliseconds>(give_up - now)));
    pause = std::min(pause * 2, std::chrono::milliseconds(500));
  }
}

namespace {

// A real folder (not a link) that this user owns. On Windows the temporary
// folder is the user's own already.
bool own_real_folder(const std::filesystem::path& path) {
#ifdef _WIN32
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory;
#else
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
#endif
}

}  // namespace

void sweep_stale_profiles(const std::filesystem::path& base, std::chrono::seconds min_age) {
  try {
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
      const auto name = entry.path().filename().string();
      if (name.rfind(kProfilePrefix, 0) != 0 || !own_real_folder(entry.path())) continue;
      const auto changed = std::filesystem::last_write_time(entry.path(), ec);
      if (ec || std::filesystem::file_time_type::clock::now() - changed < min_age) continue;
      stale.push_back(entry.path());
    }
    for (const auto& path : stale) {
      if (profile_in_use(path)) continue;
      // remove_all deletes links inside, never what they point to.
      std::filesystem::remove_all(path, ec);
    }
  } catch (...) {
    // A sweep that fails leaves folders behind; the launch goes on.
  }
}

}  // namespace browser::detail
