#pragma once
// Benchmarks print one JSON object per line.
#include <cstdio>

#include <nlohmann/json.hpp>

namespace bench {

// Writes `line` and a line break to standard output and flushes, so that a
// reader sees each line as it comes. Invalid UTF-8 in texts is replaced
// rather than thrown on.
inline void print_json_line(const nlohmann::ordered_json& line) {
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace bench
