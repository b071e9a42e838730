#pragma once
// Runs a program of this build as a child, the way a script or an operator
// would: arguments, environment changes, standard input, and what it writes,
// captured. POSIX.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct ProgramLaunch {
  std::filesystem::path program;
  std::vector<std::string> args;
  // Set (a value) or removed (nothing) on top of this process's environment.
  std::map<std::string, std::optional<std::string>> env;
  // Written to standard input, which is then closed; with nothing, standard
  // input stays open for write() and close_input().
  std::optional<std::string> input;
  // Standard input, output and error all on one pseudo-terminal instead of
  // pipes: the program has an operator's terminal, and what the terminal
  // shows lands in out().
  bool terminal = false;
};

class ChildProgram {
 public:
  // Starts the program. Throws std::runtime_error if it cannot.
  explicit ChildProgram(const ProgramLaunch& request);
  ~ChildProgram();  // kills and reaps it if it still runs
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Writes to its standard input (on a terminal: as if typed).
  void write(std::string_view text);
  void close_input();

  // Blocks until a whole line arrives on standard output, the output ends,
  // or `limit` passes; returns the next line not yet returned, without its
  // line break, or "" when none came.
  std::string read_line(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Block until standard output (the terminal) or error holds `text`, the
  // program closes it, or `limit` passes; true in the first case.
  bool wait_for_out(const std::string& text, std::chrono::milliseconds limit);
  bool wait_for_err(const std::string& text, std::chrono::milliseconds limit);

  void signal(int signal_number);
  // Blocks until the program ends and its outputs close, at most `limit`;
  // then kills it. Returns the exit status, 128 + signal when a signal ended
  // it, or -1 when it had to be killed.
  int wait(std::chrono::milliseconds limit);

  pid_t pid() const { return pid_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is ready, waiting at most `limit`; false once every output
  // is closed.
  bool pump(std::chrono::milliseconds limit);
  bool wait_until_holds(const std::string& buffer, const std::string& text,
                        std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;  // the terminal's master side when on a terminal
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  std::size_t lines_read_ = 0;  // how much of out_ read_line() has returned
};

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs it to the end (killed after `limit`).
ProgramResult run_program(const ProgramLaunch& request,
                          std::chrono::milliseconds limit = std::chrono::seconds(240));

}  // namespace test_support
