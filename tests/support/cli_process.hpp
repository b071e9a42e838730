#pragma once
// Runs the tavemir-cli program as a child, the way a script would: arguments,
// environment, something on standard input, both outputs captured. POSIX.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli_test {

struct CliSpawn {
  std::vector<std::string> args;
  // Set (a value) or removed (nothing) on top of this process's environment.
  std::map<std::string, std::optional<std::string>> env;
  // Written to its standard input, which is then closed; a pipe either way,
  // so the program never sees a terminal there.
  std::string stdin_text;
};

class CliProcess {
 public:
  // Starts build/bin/tavemir-cli. Throws std::runtime_error if it cannot.
  explicit CliProcess(const CliSpawn& spawn);
  ~CliProcess();  // kills and reaps it if it still runs
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Blocks until standard error holds `text`, the program ends, or `limit`
  // passes; true in the first case.
  bool wait_for_stderr(const std::string& text, std::chrono::milliseconds limit);
  void signal(int signal_number);
  // Blocks until the program ends and its outputs close, at most `limit`;
  // then kills it. Returns the exit status, 128 + signal when a signal ended
  // it, or -1 when it had to be killed.
  int wait(std::chrono::milliseconds limit);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is ready, waiting at most `limit`; false once both are closed.
  bool pump(std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs it to the end (killed after `limit`).
CliResult run_cli(const CliSpawn& spawn,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(240000));

// Lines of `text`, without their line breaks.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace cli_test
