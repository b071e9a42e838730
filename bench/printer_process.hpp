#pragma once
// The printer-sim program run as a child process, so that a benchmark that
// measures its own process (descriptors, threads, memory) does not count the
// simulator's sockets and workers. Linux.
#include <filesystem>
#include <string>
#include <vector>

#include "printer_sim/simulator.hpp"

namespace bench {

class PrinterProcess {
 public:
  // Starts `program` on a free loopback port with `password` and blocks until
  // it reports its address (at most about 10 s). Throws std::runtime_error if
  // it cannot start or does not report.
  PrinterProcess(const std::filesystem::path& program, const std::string& password);
  // Closes its standard input, which ends it; kills it if it has not ended
  // within 5 s. Waits for it.
  ~PrinterProcess();
  PrinterProcess(const PrinterProcess&) = delete;
  PrinterProcess& operator=(const PrinterProcess&) = delete;

  const std::string& address() const { return address_; }  // "127.0.0.1:PORT"

  // Through its control routes; each throws std::runtime_error when it does
  // not answer.
  void reset();
  std::vector<printer_sim::Entry> entries();
  bool admin_logged_in();

 private:
  long pid_ = 0;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string address_;
};

// The printer-sim program beside this executable.
std::filesystem::path sibling_program(const std::string& name);

}  // namespace bench
