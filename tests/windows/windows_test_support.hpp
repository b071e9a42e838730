#pragma once
// What only the Windows tests need beyond the shared support (temporary
// folders, environment, files, process ends): a child program run to its
// end, whether Wine runs them, and an end for every process a failed test
// left. Windows only.
#include "platform/windows_api.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/process_end.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace test_support {

// A child's standard handles; with none given it gets none and inherits
// nothing.
struct ChildHandles {
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  HANDLE err = nullptr;
};

// An inheritable handle on a file, shared for reading and writing;
// INVALID_HANDLE_VALUE if it cannot be opened.
HANDLE inheritable_file(const std::filesystem::path& path, DWORD access = GENERIC_WRITE,
                        DWORD creation = CREATE_ALWAYS);

// `path` in double quotes, for a command line.
std::wstring quoted(const std::filesystem::path& path);

// Starts `program` (its command line: its quoted path, a space, `arguments`)
// with `handles` and the creation `flags`; blocks until it ends, at most
// `limit`, then ends it. Returns its exit status; nothing when it could not
// start or had to be ended.
std::optional<DWORD> run_and_wait(const std::filesystem::path& program,
                                  const std::wstring& arguments, const ChildHandles& handles,
                                  DWORD flags,
                                  std::chrono::milliseconds limit = std::chrono::seconds(60));

// True when this process runs under Wine rather than Windows.
bool running_under_wine();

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

}  // namespace test_support
