/*
 * Reads single lines from standard input through the POSIX calls, for a prompt or for a script's
 * pipe. Both readers take one byte at a time, so bytes after the line break stay unread for a
 * later reader.
 */
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli/interrupt.hpp"
#include "cli/terminal.hpp"

namespace cli {

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> ask_on_terminal(const std::string& prompt, bool hidden) {
  termios saved{};
  const bool have_terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden && have_terminal) {
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // TCSAFLUSH also discards input typed before the prompt.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  // Only now: what is typed once the prompt shows must find the echo off.
  std::cerr << prompt << std::flush;
  std::optional<std::string> line = std::string();
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    // A signal that is not a stop request only interrupts the read, so it is tried again.
    if (n < 0 && errno == EINTR && !stop_requested()) continue;
    if (n <= 0) {
      // Input that ends without a line break is dropped here, whereas read_first_stdin_line keeps
      // it.
      line.reset();
      break;
    }
    if (c == '\n') break;
    line->push_back(c);
  }
  if (hidden && have_terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The operator's Enter was not echoed either.
    std::cerr << '\n' << std::flush;
  }
  if (line && !line->empty() && line->back() == '\r') line->pop_back();
  return line;
}

std::optional<std::string> read_first_stdin_line() {
  std::string line;
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR && !stop_requested()) continue;
    if (n <= 0) break;
    // Set before the line-break test, so an empty first line gives an empty string, not nothing.
    any = true;
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace cli
