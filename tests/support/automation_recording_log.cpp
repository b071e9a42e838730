/*
 * Stores the plain message before printing it and calling the listener, so a listener that reads
 * lines() finds it there.
 */
#include "tests/support/automation_recording_log.hpp"

#include <chrono>
#include <iostream>

namespace test_support {

void RecordingLog::log(const std::string& message) {
  lines_.push_back(message);
  std::cout << automation::format_log_line(std::chrono::system_clock::now(), message) << '\n';
  if (on_line) on_line(message);
}

}  // namespace test_support
