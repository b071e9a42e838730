#pragma once
// Helpers for the Windows tests: programs beside the test executable, a
// private temporary folder, scoped environment variables, and waits on
// processes by id. Windows only.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace windows_test {

// A program built beside the running test executable (stand-ins, probes).
std::filesystem::path program_beside_tests(const std::wstring& file_name);

// True when this process runs under Wine rather than Windows.
bool running_under_wine();

// A fresh folder, removed with its content at the end of the scope. `name`
// may hold any Unicode character; it becomes the folder's last component.
class TempDir {
 public:
  explicit TempDir(const std::wstring& name = L"tavemir-test");
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the scope (children inherit it) and puts
// back what was there before.
class ScopedEnv {
 public:
  ScopedEnv(std::wstring name, const std::wstring& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::wstring name_;
  std::optional<std::wstring> saved_;
};

// Blocks until process `pid` has ended, at most `limit`; true if it has (or
// no such process exists).
bool wait_for_process_end(unsigned long pid, std::chrono::milliseconds limit);

// Ends, at the end of the scope, whichever of the added processes still run:
// a failed test leaves nothing behind (under Wine a leftover process would
// also keep the session, and with it the test's output pipe, open).
class EndAtScopeExit {
 public:
  EndAtScopeExit() = default;
  EndAtScopeExit(const EndAtScopeExit&) = delete;
  EndAtScopeExit& operator=(const EndAtScopeExit&) = delete;
  ~EndAtScopeExit();
  void add(unsigned long pid) { pids_.push_back(pid); }

 private:
  std::vector<unsigned long> pids_;
};

// The whole content of a file, or nothing if it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Splits text at NUL bytes, each piece ended by one.
std::vector<std::string> split_nul_terminated(const std::string& text);

// UTF-8 text of a path, whatever the system's code page.
std::string utf8_path(const std::filesystem::path& path);

}  // namespace windows_test
