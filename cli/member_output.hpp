#pragma once
// What a fleet's member writes, as its parent reads it (fleet.hpp). A
// member's output carries what its printer sent, so the parent treats it as
// data: no line of one member can pass for another's, end early, or drive
// the terminal.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/printer_runs.hpp"

namespace cli {

// Splits a stream into lines as its bytes arrive. A line longer than
// `max_line` bytes is passed on in pieces of that size, so that a member
// cannot make the parent hold an endless line.
class LineSplitter {
 public:
  explicit LineSplitter(std::size_t max_line) : max_line_(max_line) {}

  // Appends `bytes`; returns the lines they complete, without "\n".
  std::vector<std::string> add(std::string_view bytes);
  // Once the stream has ended: what is left after the last "\n", if any.
  std::optional<std::string> finish();

 private:
  std::size_t max_line_;
  std::string pending_;
};

// The message the parent logs for `line`, a line its member for `printer`
// wrote on standard error: "{printer} | {message}". The member's own time
// stamp ("[HH:MM:SS] ") goes, since the parent's log stamps the line again;
// a trailing CR goes; whatever else could break the line or drive a terminal
// is escaped (text_rule::without_controls). Never throws but std::bad_alloc.
std::string member_log_message(const std::string& printer, std::string_view line);

// The outcome in a member's JSON line (write_result with `json` and
// `fleet_member`), for `printer` whatever the line names. Nothing when `line`
// is not such a line. Never throws but std::bad_alloc.
std::optional<PrinterOutcome> read_member_record(const std::string& printer, std::string_view line);

}  // namespace cli
