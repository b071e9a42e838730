#pragma once
// The host tests' stand-in programs: scripts under tests/fixtures/host on
// POSIX, the host_standin executable on Windows.
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/process_end.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace test_support {

#ifdef _WIN32
// The host_standin executable, beside the running test executable.
std::filesystem::path host_standin();
#else
// The stand-in script `name` in the source tree's tests/fixtures/host.
std::filesystem::path host_fixture(const std::string& name);

// Makes `program_name` on PATH run the stand-in `fixture`: a directory holding
// a link of that name is put first on PATH for the scope. With no fixture the
// directory stays empty and PATH is that directory alone, so the program is
// missing.
class ScopedProgramOnPath {
 public:
  ScopedProgramOnPath(const std::string& program_name, const std::optional<std::string>& fixture);

 private:
  TempDir dir_;
  std::optional<ScopedEnv> path_;
};
#endif

}  // namespace test_support
