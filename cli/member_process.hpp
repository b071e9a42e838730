#pragma once
// One process of a fleet (fleet.hpp): a child whose three standard streams
// are pipes of ours, set apart from us (its own process group, or a
// kill-on-close job) so that a Ctrl-C on our terminal reaches it only
// through us, and so that it and everything it started can be ended as one.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class MemberProcess {
 public:
  enum class Stream { kOut, kErr };

  // Starts `program` (a full path) with `args`. Nothing of ours but the
  // three pipes reaches it. Never throws but std::bad_alloc: see started().
  MemberProcess(const std::filesystem::path& program, const std::vector<std::string>& args);
  // Kills its tree if it still runs, and reaps it.
  ~MemberProcess();
  MemberProcess(const MemberProcess&) = delete;
  MemberProcess& operator=(const MemberProcess&) = delete;

  bool started() const { return start_error_.empty(); }
  // Why it did not start; empty when it did.
  const std::string& start_error() const { return start_error_; }

  // Writes all of `bytes` to its standard input, blocking while the pipe is
  // full; false once it has closed its end (or ended). Never raises SIGPIPE.
  bool write_input(std::string_view bytes);
  // Closes our end of its standard input: it reads the end of its input.
  void close_input();

  // Blocks until some of `stream` arrives and copies it to `buffer`; 0 once
  // every writer has closed the stream. For a thread of its own per stream;
  // safe beside the other calls.
  std::size_t read(Stream stream, char* buffer, std::size_t size);

  // Blocks until it has ended and returns its exit status (POSIX: 128 +
  // the signal that ended it). Call once.
  int wait();

  // Ends it and whatever it started, at once. Its streams then end.
  void kill_tree();

 private:
  std::string start_error_;
#ifdef _WIN32
  void* process_ = nullptr;
  void* job_ = nullptr;
  void* input_ = nullptr;
  void* output_ = nullptr;
  void* error_ = nullptr;
#else
  long pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
#endif
  bool reaped_ = false;
};

}  // namespace cli
