#pragma once
// A progress log for tests: keeps every message and, like the window's log,
// writes each as a time-stamped line to standard output.
#include <string>
#include <vector>

#include "automation/log.hpp"

namespace automation_test {

class RecordingLog : public automation::Log {
 public:
  void log(const std::string& message) override;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace automation_test
