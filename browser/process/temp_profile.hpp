#pragma once
// A fresh, empty browser profile directory for one launch, removed when the
// object goes (the browser must have exited by then).
#include <chrono>
#include <filesystem>
#include <vector>

namespace browser::detail {

inline constexpr const char* kProfilePrefix = "tavemir-profile-";
// Inside each profile: which process made it (OwnerRecord), so that the
// sweep can tell a live run's profile from one its killed owner left.
inline constexpr const char* kOwnerFileName = "tavemir-owner";
// Inside each profile on POSIX: the browser's temporary folder (TMPDIR).
inline constexpr const char* kBrowserTempFolder = "Temp";

class TempProfile {
 public:
  // Creates the directory in the first of profile_bases() that suits it and
  // writes the owner file into it. Throws Error.
  TempProfile();
  ~TempProfile();  // remove()
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the directory and everything in it. Never throws; where the
  // system still holds its files, retries with growing pauses, for a few
  // seconds on Windows (about one elsewhere), then leaves it to the sweep.
  void remove() noexcept;

 private:
  std::filesystem::path path_;
};

// Where profiles are made, the preferred first: the system's temporary
// folder; on POSIX also /tmp, taken when the temporary folder's path is too
// long for the browser's socket below it (Chromium keeps that socket in
// TMPDIR, which is inside the profile, and a Unix socket's path is short).
// The sweep looks in each. Never throws but std::bad_alloc.
std::vector<std::filesystem::path> profile_bases();

// Whether a profile made in `base` leaves the browser's socket path short
// enough (always on Windows).
bool profile_base_fits(const std::filesystem::path& base);

// Removes the profile folders that earlier launches left behind when they
// were killed before they could clean up: in `base`, named with our prefix,
// this user's own, a real folder (never a link, and no link inside is
// followed), used by no live process, and either owned (its owner file) by
// a process of this machine that has ended, whatever the folder's age, or
// with no owner file of this machine and unchanged for `min_age`. A folder
// whose owner still runs stays, unless the owner is this process and no
// TempProfile of it holds the folder any more. Never throws; what cannot be
// removed stays.
void sweep_stale_profiles(const std::filesystem::path& base,
                          std::chrono::seconds min_age = std::chrono::hours(1));

}  // namespace browser::detail
