#pragma once
// Runs a helper program and captures what it prints, without a shell between
// us and it and without letting it outlive the call.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

enum class ChildStatus {
  kSucceeded,       // ended by itself with exit status 0
  kNotStarted,      // missing, not executable, or the system refused
  kFailed,          // non-zero exit status, or ended by a signal
  kTimedOut,        // still running, or its output still open, at the bound
  kOutputTooLarge,  // printed more than kMaxChildOutput bytes
};

struct ChildResult {
  ChildStatus status = ChildStatus::kNotStarted;
  // Standard output and standard error as one stream, in the order written.
  // Empty unless status is kSucceeded: a failed child's output is never used.
  std::string output;
  // kFailed: the child's exit status; 0 when a signal ended it.
  long long exit_code = 0;
  // kFailed (POSIX): the signal that ended the child; 0 when it exited.
  int signal = 0;
};

// Far more than any printer list; a child printing more is stopped.
inline constexpr std::size_t kMaxChildOutput = 4 * 1024 * 1024;

// Starts `program` with `args` as its argument vector (argv[0] is `program`
// itself) and waits for it to end and for its output to close, at most `wait`.
// POSIX: a `program` without a slash is looked up on PATH. Windows: `program`
// must be a full path; nothing is searched.
// The child reads an empty standard input and writes both output streams into
// one pipe. Past the bound (or past kMaxChildOutput) it is killed. When the
// call returns, on every path, the child has ended and been reaped, and
// whatever it left in its process group (POSIX) or job (Windows) has been
// killed. Of what this call opens, only
// the child's standard streams reach it (POSIX: close-on-exec; Windows: an
// explicit list of inherited handles, so nothing else of ours is inherited).
// Blocks for at most about `wait`. Never throws but std::bad_alloc.
ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds wait);

}  // namespace host
