#pragma once
// A progress log for tests: keeps every message and, like the window's log,
// writes each as a time-stamped line to standard output.
#include <functional>
#include <string>
#include <vector>

#include "automation/log.hpp"

namespace test_support {

class RecordingLog : public automation::Log {
 public:
  void log(const std::string& message) override;
  const std::vector<std::string>& lines() const { return lines_; }

  // Called after each message is recorded, on the logging thread.
  std::function<void(const std::string& line)> on_line;

 private:
  std::vector<std::string> lines_;
};

}  // namespace test_support
