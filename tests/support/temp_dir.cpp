/*
 * Makes a randomly numbered parent folder with the named folder inside, and later removes that
 * parent with all its content.
 */
#include "tests/support/temp_dir.hpp"

#include <random>
#include <stdexcept>
#include <string>

namespace test_support {

TempDir::TempDir(const std::filesystem::path& name) {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto parent = base / ("tavemir-test-" + std::to_string(random()));
    // False means the name is already taken, so another number is tried.
    if (std::filesystem::create_directory(parent)) {
      path_ = parent / name;
      std::filesystem::create_directory(path_);
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_.parent_path(), ignored);
}

}  // namespace test_support
