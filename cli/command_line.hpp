#pragma once
// The command line of tavemir-cli: what to do, on which printers, with which
// inputs. Parsing checks everything that can be checked without the network
// (a --printers-file is read), with the window's texts where the window has
// a check of its own, so that a bad input ends the program before any browser
// starts.
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Command { kUpdate, kDelete, kEntries, kPrinters };

struct Request {
  Command command = Command::kPrinters;
  // Trimmed, checked host[:port] or https://host[:port] addresses in
  // canonical form (an IPv4 host and the port without padding zeros), in the
  // order given, each once: those of --printer first, then those of
  // --printers-file.
  std::vector<std::string> printers;
  bool all_printers = false;  // update: the installed printer ports instead
  std::string target_name;    // trimmed, not empty for update and delete
  std::string server_ip;      // update: trimmed, canonical dotted quad; empty: this PC's
  std::string admin_id = "admin";
  bool headful = false;
  bool json = false;
  bool yes = false;
  bool password_stdin = false;
  // --trust-cert: SHA-256 fingerprints of printer certificates to accept,
  // "AA:BB:..." (browser::normalized_fingerprint), each once.
  std::vector<std::string> trusted_certificates;
  // update, delete, entries: how many printers run at once, each in a process
  // of its own (1 to kMaxJobs).
  int jobs = 1;
  // Set by a fleet's parent on the process it starts for one printer
  // (fleet.hpp); not in the help.
  bool fleet_member = false;
};

inline constexpr int kMaxJobs = 32;

struct ParsedCommandLine {
  enum class Outcome {
    kRun,         // `request` holds what to do
    kHelp,        // `text` is the help, for standard output
    kVersion,     // `text` is the version line, for standard output
    kUsageError,  // `text` says what is wrong, for standard error
  };
  Outcome outcome = Outcome::kUsageError;
  Request request;
  std::string text;
};

// `args` are the arguments after the program's name, UTF-8. Never throws but
// std::bad_alloc. A usage error's text never repeats the value given to an
// option that would carry a password, nor anything that follows an unknown
// option: it names the unknown option only.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

// The one-line synopsis printed with every usage error.
std::string usage_line();

// True for "host" or "host:port", either after "https://", and nothing else:
// host is an IPv4 address (octets 0 to 255) or a DNS name (letters, digits,
// hyphens, dots), port is 1 to 65535. No other scheme, path, user, spaces or
// IPv6 literal.
bool is_printer_address(std::string_view text);

}  // namespace cli
