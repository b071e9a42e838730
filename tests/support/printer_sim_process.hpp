#pragma once
// Runs the printer-sim program as a child with pipes on its standard input and
// output, for tests of the program itself. POSIX only.
#include <sys/types.h>
#include <string>
#include <vector>

namespace printer_sim_test {

// Where the build put the programs: $TAVEMIR_TEST_BIN_DIR, else the folder of
// the running test executable.
std::string test_bin_dir();

class SimProcess {
 public:
  // Starts `program` with `args`. Throws std::runtime_error if it cannot start.
  SimProcess(const std::string& program, const std::vector<std::string>& args);
  ~SimProcess();  // kills and reaps the child if still running
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Blocks until a whole line arrives on the child's standard output; empty
  // when the output ends first.
  std::string read_line();
  // Everything the child wrote to standard error so far and until it ends;
  // call after wait().
  std::string read_stderr();
  void close_stdin();
  void signal(int signal_number);
  // Blocks until the child ends, up to `timeout_ms`; then kills it. Returns
  // the exit status, or 128 + signal when a signal ended it, or -1 when it had
  // to be killed.
  int wait(int timeout_ms);

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  std::string pending_;
};

}  // namespace printer_sim_test
