#pragma once
// The IPv4 addresses of the printer ports installed on this PC, asked of the
// system through a helper program: Windows PowerShell on Windows, the print
// system's `lpstat -v` elsewhere.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/child_process.hpp"

namespace host {

// How long a port query may take before its helper is killed and the list is
// empty: a hung helper must not freeze the window for ever.
inline constexpr std::chrono::milliseconds kPortQueryWait{20000};

// What a port query found, and, when its helper did not run to a normal end,
// why: a PC without printer ports and a query that failed both give no
// address, and the operator has to be able to tell them apart.
struct PortQuery {
  PortQuery() = default;
  // A list from a helper that ran to its end (how tests and the demo give
  // their lists).
  PortQuery(std::vector<std::string> found) : addresses(std::move(found)) {}  // NOLINT

  std::vector<std::string> addresses;  // canonical, sorted as text, without duplicates
  // Empty when the helper ended by itself with status 0, whether or not it
  // listed an address. Otherwise a short Korean reason naming the helper, for
  // the window's log; `addresses` is then empty.
  std::string failure;
};

// The reason for a helper `program` (a name for the operator, such as
// "PowerShell") that ended as `result` says, having been given `wait`; empty
// for a success.
std::string describe_port_query_failure(std::string_view program, const ChildResult& result,
                                        std::chrono::milliseconds wait);

// The arguments PowerShell gets: its command lists the host addresses of the
// printer ports whose address is a dotted quad.
std::vector<std::string> powershell_port_query_arguments();

// Lines of the helper's output that, trimmed of Unicode white space, are
// dotted quads, in canonical form (text_rule::canonical_dotted_quad: "010" is
// 10, not octal 8). `output` is raw bytes: decoded as UTF-8 dropping
// undecodable bytes, a leading byte-order mark ignored, split at CR and LF.
// Sorted as text, without duplicates once canonical.
std::vector<std::string> parse_printer_port_lines(std::string_view output);

// The hosts of the device URIs in `lpstat -v` output ("device for q:
// socket://192.168.0.5:9100") that are dotted quads, in canonical form; user
// information and port removed. Independent of the output's language: it
// looks only at "scheme://authority". Sorted as text, without duplicates once
// canonical.
std::vector<std::string> parse_device_uri_hosts(std::string_view output);

// Runs `powershell` (a full path; nothing is searched) with
// powershell_port_query_arguments() and parses its output. No address, and a
// failure, when it does not start, fails, or runs past `wait` (then it is
// killed). Blocks at most about `wait`.
PortQuery query_printer_ports_powershell(const std::filesystem::path& powershell,
                                         std::chrono::milliseconds wait);

// Runs `lpstat -v` (found on PATH) and lists its device URIs' dotted-quad
// hosts, with the same failure rules and bound as above.
PortQuery query_printer_ports_lpstat(std::chrono::milliseconds wait);

#ifdef _WIN32
// The system's own Windows PowerShell, by full path under the system folder.
// A bare name would be looked for in the program's and the current folder
// before PATH, where anything could be planted. Empty if the system folder is
// unknown.
std::filesystem::path default_powershell_path();
#endif

}  // namespace host
