#include "tests/support/host_fixtures.hpp"

#include <cstdlib>

namespace test_support {

#ifdef _WIN32

std::filesystem::path host_standin() {
  return test_bin_dir() / "host_standin.exe";
}

#else

std::filesystem::path host_fixture(const std::string& name) {
  // This file's own location finds the source tree, wherever it was cloned.
  static const std::filesystem::path dir =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "host";
  return dir / name;
}

ScopedProgramOnPath::ScopedProgramOnPath(const std::string& program_name,
                                         const std::optional<std::string>& fixture) {
  std::string path = dir_.path().string();
  if (fixture) {
    // The target is made absolute because a relative one would be resolved from the link's own
    // folder.
    std::filesystem::create_symlink(std::filesystem::absolute(host_fixture(*fixture)),
                                    dir_.path() / program_name);
    if (const char* old = std::getenv("PATH")) path += std::string(":") + old;
  }
  // path_ is declared after dir_, so PATH is restored before the folder goes.
  path_.emplace("PATH", path);
}

#endif

}  // namespace test_support
