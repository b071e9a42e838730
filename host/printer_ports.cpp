#include "host/printer_ports.hpp"

#include <set>

#include "host/child_process.hpp"
#include "host/dotted_quad.hpp"
#include "host/unicode_text.hpp"

namespace host {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Decoded text of a helper's output, split into lines at CR and LF.
template <typename Visit>
void for_each_line(std::string_view output, Visit visit) {
  std::string text = decode_utf8_lossy(output);
  std::string_view rest = text;
  if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    rest.remove_prefix(kByteOrderMark.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\r\n");
    visit(rest.substr(0, end));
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

}  // namespace

std::vector<std::string> powershell_port_query_arguments() {
  return {
      "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
      R"ps(Get-PrinterPort | Where-Object { $_.PrinterHostAddress -match '^(\d{1,3}\.){3}\d{1,3}$' } | Select-Object -ExpandProperty PrinterHostAddress)ps"};
}

std::vector<std::string> parse_printer_port_lines(std::string_view output) {
  std::set<std::string> found;
  for_each_line(output, [&](std::string_view line) {
    const std::string_view trimmed = trim_white_space(line);
    if (is_dotted_quad(trimmed)) found.emplace(trimmed);
  });
  return sorted(found);
}

std::vector<std::string> parse_device_uri_hosts(std::string_view output) {
  std::set<std::string> found;
  for_each_line(output, [&](std::string_view line) {
    const std::string_view host = uri_host(line);
    if (is_dotted_quad(host)) found.emplace(host);
  });
  return sorted(found);
}

std::vector<std::string> query_printer_ports_powershell(const std::filesystem::path& powershell,
                                                        std::chrono::milliseconds wait) {
  if (powershell.empty()) return {};
  const ChildResult result = run_child(powershell, powershell_port_query_arguments(), wait);
  if (result.status != ChildStatus::kSucceeded) return {};
  return parse_printer_port_lines(result.output);
}

std::vector<std::string> query_printer_ports_lpstat(std::chrono::milliseconds wait) {
  const ChildResult result = run_child("lpstat", {"-v"}, wait);
  if (result.status != ChildStatus::kSucceeded) return {};
  return parse_device_uri_hosts(result.output);
}

}  // namespace host
