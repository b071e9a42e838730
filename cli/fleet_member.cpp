/*
 * Turns a line from the parent, or the end of standard input, into a stop request in this process.
 */
#include "cli/fleet_member.hpp"

#include <optional>
#include <string>
#include <thread>

#include "cli/interrupt.hpp"
#include "cli/terminal.hpp"

namespace cli {

namespace {

// Every name stop_request() gives, on either system.
constexpr const char* kKnownReasons[] = {
    "Ctrl-C(SIGINT)", "SIGTERM",    "SIGHUP",         "SIGQUIT",         "signal",
    "Ctrl-C",         "Ctrl-Break", "console closed", "system shutdown",
};

}  // namespace

const char* stop_reason_from_parent(std::string_view line) {
  for (const char* known : kKnownReasons) {
    // Returns the table's pointer, not the line's, because request_stop() keeps it.
    if (line == known) return known;
  }
  return kParentGoneText;
}

void watch_parent_for_stop() {
  std::thread([] {
    const std::optional<std::string> line = read_first_stdin_line();
    // No line becomes "", which matches no name.
    request_stop(stop_reason_from_parent(line.value_or("")));
  }).detach();
}

}  // namespace cli
