/*
 * Formats each message with the current time and swallows exceptions, so logging cannot end a run.
 */
#include "cli/stderr_log.hpp"

#include <chrono>
#include <iostream>

namespace cli {

void StderrLog::log(const std::string& message) {
  try {
    std::cerr << automation::format_log_line(std::chrono::system_clock::now(), message) << '\n'
              << std::flush;
  } catch (...) {
  }
}

}  // namespace cli
