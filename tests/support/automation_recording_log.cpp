#include "tests/support/automation_recording_log.hpp"

#include <chrono>
#include <iostream>

namespace automation_test {

void RecordingLog::log(const std::string& message) {
  lines_.push_back(message);
  std::cout << automation::format_log_line(std::chrono::system_clock::now(), message) << '\n';
}

}  // namespace automation_test
