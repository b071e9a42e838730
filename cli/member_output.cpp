/*
 * Turns the raw bytes a member process writes into lines, and a line into either a log message or
 * a run's outcome. Bytes collect in pending_ across calls to add(), which hands a line back once
 * its newline or the length limit is reached. finish() has to follow the last add(), or a last
 * line without a newline is lost. The two functions that read a line keep no state and take the
 * printer's name from their caller.
 */
#include "cli/member_output.hpp"

#include <nlohmann/json.hpp>

#include "text/printer_text.hpp"

namespace cli {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// "[HH:MM:SS] ", as automation::format_log_line writes it.
bool starts_with_time_stamp(std::string_view line) {
  constexpr std::string_view kShape = "[00:00:00] ";
  if (line.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == '0' ? !is_digit(line[i]) : line[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> LineSplitter::add(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    // Stays above zero as long as max_line_ is, since pending_ is emptied whenever it fills: with
    // a limit of 4, "abcdef\n" gives "abcd", then "ef".
    const std::size_t room = max_line_ - pending_.size();
    const std::size_t end = bytes.substr(0, room).find('\n');
    if (end != std::string_view::npos) {
      pending_.append(bytes.substr(0, end));
      bytes.remove_prefix(end + 1);
    } else if (bytes.size() >= room) {
      pending_.append(bytes.substr(0, room));
      bytes.remove_prefix(room);
    } else {
      pending_.append(bytes);
      break;
    }
    lines.push_back(std::move(pending_));
    pending_.clear();
  }
  return lines;
}

std::optional<std::string> LineSplitter::finish() {
  if (pending_.empty()) return std::nullopt;
  std::string rest = std::move(pending_);
  pending_.clear();
  return rest;
}

std::string member_log_message(const std::string& printer, std::string_view line) {
  // 11 is the length of kShape; the two must change together.
  if (starts_with_time_stamp(line)) line.remove_prefix(11);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return printer + " | " + text_rule::without_controls(line);
}

std::optional<PrinterOutcome> read_member_record(const std::string& printer,
                                                 std::string_view line) {
  // Without exceptions, malformed text parses to a discarded value, which is not an object either.
  const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  // A missing required key or a value of the wrong type throws below, and the whole record is
  // dropped rather than half filled.
  try {
    PrinterOutcome outcome;
    outcome.printer = printer;
    outcome.ok = record.at("ok").get<bool>();
    if (const auto& error = record.at("error"); !error.is_null()) {
      outcome.error = error.get<std::string>();
    }
    outcome.elapsed = std::chrono::milliseconds(record.at("elapsed_ms").get<long long>());
    outcome.timed_out = record.value("timed_out", false);
    if (record.contains("names"))
      outcome.names = record.at("names").get<std::vector<std::string>>();
    if (record.contains("entry")) outcome.entry = record.at("entry").get<std::string>();
    return outcome;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace cli
