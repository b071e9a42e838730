#pragma once
// A fresh folder for one test, removed with everything in it at the end of
// the scope.
#include <filesystem>

namespace test_support {

class TempDir {
 public:
  // The folder's last component is `name`, which may hold any Unicode
  // character; it sits in a private folder of its own under the system's
  // temporary folder. Throws std::runtime_error if none can be made.
  explicit TempDir(const std::filesystem::path& name = "tavemir-test");
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
