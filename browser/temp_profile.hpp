#pragma once
// A fresh, empty browser profile directory for one launch, removed when the
// object goes (the browser must have exited by then).
#include <filesystem>

namespace browser::detail {

class TempProfile {
 public:
  // Creates the directory under the system's temporary folder. Throws Error.
  TempProfile();
  ~TempProfile();  // remove()
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the directory and everything in it. Never throws; retries a few
  // times where the system still holds files of an exited process.
  void remove() noexcept;

 private:
  std::filesystem::path path_;
};

}  // namespace browser::detail
