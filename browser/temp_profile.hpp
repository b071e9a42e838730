#pragma once
// A fresh, empty browser profile directory for one launch, removed when the
// object goes (the browser must have exited by then).
#include <chrono>
#include <filesystem>

namespace browser::detail {

inline constexpr const char* kProfilePrefix = "tavemir-profile-";

class TempProfile {
 public:
  // Creates the directory under the system's temporary folder. Throws Error.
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

// Removes the profile folders that earlier launches left behind when they
// were killed before they could clean up: in `base`, named with our prefix,
// this user's own, a real folder (never a link, and no link inside is
// followed), unchanged for `min_age` and used by no live process. Never
// throws; what cannot be removed stays.
void sweep_stale_profiles(const std::filesystem::path& base,
                          std::chrono::seconds min_age = std::chrono::hours(1));

}  // namespace browser::detail
