#pragma once
// A benchmark's command line: CLI11 with the benchmarks' rules. Each option is
// "--name value" or "--name=value", the last of a repeated one counting;
// --help prints the usage; an unknown option or a stray argument is refused.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>

namespace bench {

class Flags : public CLI::App {
 public:
  Flags(std::string program, std::string description)
      : CLI::App(std::move(description), std::move(program)) {
    option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Refused below, naming only the first: the rest may be the value of a
    // mistyped --password.
    allow_extras();
  }

  // Reads argv into the options added. Nothing when the benchmark is to run;
  // else its exit status: 0 once --help has printed the usage, 2 once a bad
  // command line has been reported on standard error with the usage.
  std::optional<int> parse_or_status(int argc, char** argv) {
    std::string fault;
    try {
      parse(argc, argv);
      if (const auto extra = remaining(); !extra.empty()) {
        const std::string& first = extra.front();
        fault = first.rfind('-', 0) == 0
                    ? "unknown option '" + first.substr(0, first.find('=')) + "'"
                    : "unexpected argument '" + first + "'";
      }
    } catch (const CLI::CallForHelp&) {
      std::fputs(help().c_str(), stdout);
      return 0;
    } catch (const CLI::ParseError& error) {
      fault = error.what();
    }
    if (fault.empty()) return std::nullopt;
    std::fprintf(stderr, "%s: %s\n%s", get_name().c_str(), fault.c_str(), help().c_str());
    return 2;
  }
};

}  // namespace bench
