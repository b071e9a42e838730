#pragma once
// Helpers for the host tests: the stand-in programs (scripts under
// tests/fixtures/host on POSIX, the host_standin executable on Windows),
// scoped changes of the environment, and checks on processes.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host_test {

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) an environment variable for the scope and
// puts back what was there before. Children started meanwhile inherit it.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// The whole content of a file, or nothing if it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Splits text at NUL bytes, each piece ended by one (as `printf '%s\0'`).
std::vector<std::string> split_nul_terminated(const std::string& text);

// True once process `pid` no longer runs (a zombie nobody reaped counts as
// ended).
bool process_has_ended(long pid);

// Waits (polling) until process `pid` has ended or `limit` has passed.
bool wait_for_process_end(long pid, std::chrono::milliseconds limit);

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

}  // namespace host_test
