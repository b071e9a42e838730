// printer-sim: the simulated printer as a program, for the demo and by-hand
// checks. Prints "listening on http(s)://HOST:PORT" first (with TLS, the
// certificate's fingerprint on the next line), then serves until
// SIGINT, SIGTERM or the end of standard input.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "printer_sim/command_line.hpp"
#include "printer_sim/simulator.hpp"

namespace {

// A pipe, socket or terminal on standard input is a parent that can tell us to
// go by closing it; /dev/null or a file would end the program at once.
bool stdin_can_signal_end() {
  struct stat in {};
  if (fstat(STDIN_FILENO, &in) != 0) return false;
  if (S_ISFIFO(in.st_mode) || S_ISSOCK(in.st_mode)) return true;
  return S_ISCHR(in.st_mode) && isatty(STDIN_FILENO);
}

void watch_stdin() {
  char buffer[256];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  kill(getpid(), SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
  printer_sim::CommandLine command;
  try {
    command = printer_sim::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "printer-sim: " << error.what() << "\n" << printer_sim::usage_text();
    return 2;
  }
  if (command.help) {
    std::cout << printer_sim::usage_text();
    return 0;
  }

  // A shell starting us in the background may have set these to be ignored,
  // and an ignored signal never reaches sigwait(). Every thread started from
  // here on inherits the mask, so only sigwait() below receives them.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  printer_sim::Simulator simulator(command.options);
  try {
    simulator.start();
  } catch (const std::exception& error) {
    std::cerr << "printer-sim: " << error.what() << "\n";
    return 1;
  }
  std::cout << "listening on " << simulator.base_url() << std::endl;
  if (const auto fingerprint = simulator.certificate_fingerprint(); !fingerprint.empty()) {
    std::cout << "certificate SHA-256 fingerprint: " << fingerprint << std::endl;
    if (simulator.https_url() != simulator.base_url()) {
      std::cout << "the entry page leads to " << simulator.https_url() << std::endl;
    }
  }

  if (stdin_can_signal_end()) std::thread(watch_stdin).detach();
  int received = 0;
  sigwait(&stop_signals, &received);
  simulator.stop();
  return 0;
}
