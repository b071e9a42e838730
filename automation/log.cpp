/*
 * Builds a log line from a local-time stamp and the message, using the platform's own thread-safe
 * time conversion.
 */
#include "automation/log.hpp"

#include <ctime>

namespace automation {

std::string format_log_line(std::chrono::system_clock::time_point when,
                            const std::string& message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
#ifdef _WIN32
  // Windows takes the destination first, POSIX the source first.
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char stamp[16];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  std::string line;
  // The 3 covers "[" and "] ".
  line.reserve(length + message.size() + 3);
  line += '[';
  line.append(stamp, length);
  line += "] ";
  line += message;
  return line;
}

}  // namespace automation
