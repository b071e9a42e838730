#pragma once
// The one channel through which the automation reports progress. The window
// implements it (UILogger); tests record it. Keeps the automation free of any
// GUI toolkit.
#include <chrono>
#include <string>

namespace automation {

class Log {
 public:
  virtual ~Log() = default;
  // Reports one message. Never throws.
  virtual void log(const std::string& message) = 0;
};

// "[HH:MM:SS] message" in local time, the message unchanged.
std::string format_log_line(std::chrono::system_clock::time_point when,
                            const std::string& message);

}  // namespace automation
