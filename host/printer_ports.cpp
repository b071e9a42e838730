/*
 * Runs a helper that lists printer ports and reduces its output to sorted, unique dotted quads.
 * Each query passes the result of run_child to describe_port_query_failure and parses the output
 * only if the text that comes back is empty, so that text doubles as the test for success. The two
 * parsers share the line splitting and the set that sorts and removes duplicates; they differ in
 * where on a line they look for the address.
 */
#include "host/printer_ports.hpp"

#include <cstdio>
#include <set>

#include "host/child_process.hpp"
#include "host/host_discovery.hpp"
#include "text/dotted_quad.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace host {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Decoded text of a helper's output, split into lines at CR and LF.
template <typename Visit>
void for_each_line(std::string_view output, Visit visit) {
  // Owns the bytes that every visited line points into, so a visitor must copy whatever it keeps.
  std::string text = text_rule::decode_utf8_lossy(output);
  std::string_view rest = text;
  if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    rest.remove_prefix(kByteOrderMark.size());
  while (!rest.empty()) {
    // CR and LF each end a line, so "a\r\nb" is visited as "a", "" and "b"; visitors must put up
    // with empty lines.
    const std::size_t end = rest.find_first_of("\r\n");
    visit(rest.substr(0, end));
    // Must come before the next step: npos + 1 wraps to 0, nothing would be removed and the loop
    // would never end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

// The host part of the first "scheme://authority" in `line`, or empty.
std::string_view uri_host(std::string_view line) {
  const std::size_t separator = line.find("://");
  if (separator == std::string_view::npos) return {};
  std::string_view authority = line.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of("/?# \t"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  return authority.substr(0, authority.find(':'));
}

std::vector<std::string> sorted(const std::set<std::string>& found) {
  return {found.begin(), found.end()};
}

constexpr char kPowerShellName[] = "PowerShell";

// "20초", "0.3초": whole seconds where they are whole.
std::string seconds_text(std::chrono::milliseconds wait) {
  const long long ms = wait.count();
  std::string text = std::to_string(ms / 1000);
  if (const long long rest = ms % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: 2050 ms has rest 50, "1050" becomes "050", and trimming
    // gives "2.05". The trimming loop stops in time because a non-zero rest has a non-zero digit.
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + "초";
}

// Windows reports crashes as large status codes, known by their hex form.
std::string exit_code_text(long long code) {
  std::string text = std::to_string(code);
  // Small codes stay decimal only; 3221225477 becomes "3221225477(0xC0000005)". The buffer holds
  // the longest case, 16 hex digits with the brackets, prefix and null.
  if (code > 0xFFFF) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "(0x%llX)", code);
    text += hex;
  }
  return text;
}

}  // namespace

std::vector<std::string> powershell_port_query_arguments() {
  // No profile is loaded, so a user's start-up script cannot add lines to the output. The pattern
  // only thins the list: it also lets through numbers such as 999, and parse_printer_port_lines
  // has the final say.
  return {
      "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
      R"ps(Get-PrinterPort | Where-Object { $_.PrinterHostAddress -match '^(\d{1,3}\.){3}\d{1,3}$' } | Select-Object -ExpandProperty PrinterHostAddress)ps"};
}

std::vector<std::string> parse_printer_port_lines(std::string_view output) {
  std::set<std::string> found;
  for_each_line(output, [&](std::string_view line) {
    if (auto address = text_rule::canonical_dotted_quad(text_rule::trim_white_space(line))) {
      found.insert(std::move(*address));
    }
  });
  return sorted(found);
}

std::vector<std::string> parse_device_uri_hosts(std::string_view output) {
  std::set<std::string> found;
  for_each_line(output, [&](std::string_view line) {
    // A line without "://" yields an empty host, which is no dotted quad, and so adds nothing.
    if (auto address = text_rule::canonical_dotted_quad(uri_host(line))) {
      found.insert(std::move(*address));
    }
  });
  return sorted(found);
}

std::string describe_port_query_failure(std::string_view program, const ChildResult& result,
                                        std::chrono::milliseconds wait) {
  const std::string name(program);
  switch (result.status) {
    case ChildStatus::kSucceeded:
      return {};
    case ChildStatus::kNotStarted:
      return name + " 실행 불가(없거나 시작되지 않음)";
    case ChildStatus::kTimedOut:
      return name + " 응답 없음(" + seconds_text(wait) + " 초과, 중단함)";
    case ChildStatus::kOutputTooLarge:
      return name + " 출력이 너무 큼(중단함)";
    case ChildStatus::kFailed:
      // The signal is tested first because the exit code is 0 when a signal ended the child. If
      // both are 0, as when Windows could not give the exit code, the message carries no number.
      if (result.signal != 0) {
        return name + " 비정상 종료(신호 " + std::to_string(result.signal) + ")";
      }
      if (result.exit_code != 0) return name + " 종료 코드 " + exit_code_text(result.exit_code);
      return name + " 비정상 종료";
  }
  return name + " 실패";
}

PortQuery query_printer_ports_powershell(const std::filesystem::path& powershell,
                                         std::chrono::milliseconds wait) {
  PortQuery query;
  if (powershell.empty()) {
    // A default ChildResult has status kNotStarted, so an unknown path gives the same message as a
    // failed start without launching anything.
    query.failure = describe_port_query_failure(kPowerShellName, {}, wait);
    return query;
  }
  const ChildResult result = run_child(powershell, powershell_port_query_arguments(), wait);
  query.failure = describe_port_query_failure(kPowerShellName, result, wait);
  if (query.failure.empty()) query.addresses = parse_printer_port_lines(result.output);
  return query;
}

PortQuery query_printer_ports_lpstat(std::chrono::milliseconds wait) {
  const ChildResult result = run_child("lpstat", {"-v"}, wait);
  PortQuery query;
  query.failure = describe_port_query_failure("lpstat", result, wait);
  if (query.failure.empty()) query.addresses = parse_device_uri_hosts(result.output);
  return query;
}

std::vector<std::string> get_installed_printer_ips() {
  // Drops the failure text, so an empty list here does not tell a failed query from a PC without
  // printer ports.
  return look_up_installed_printer_ips().addresses;
}

}  // namespace host
