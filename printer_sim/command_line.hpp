#pragma once
// The printer-sim command line:
//   printer-sim [--host 127.0.0.1] [--port N] [--scenario NAME]... [--password PW]
//               [--admin-id ID] [--delay-ms N] [--session-timeout S] [--book-size N]
//               [--away URL] [--tls | --tls-legacy]
// Options also take the form --name=value; given twice, the last one counts.
#include <string>
#include <vector>

#include "printer_sim/simulator.hpp"

namespace printer_sim {

struct CommandLine {
  Options options;
  bool help = false;
};

// `args` excludes the program name. Throws std::invalid_argument with a
// message for the user: unknown option or stray argument, missing or
// malformed value, both --tls and --tls-legacy, unknown scenario.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The help text: synopsis, options with their defaults, scenarios.
std::string usage_text();

}  // namespace printer_sim
