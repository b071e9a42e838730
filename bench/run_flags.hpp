#pragma once
// The options of whole benchmark runs, as tavemir-bench and tavemir-floor
// take them, so that bench/compare can call both alike.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "printer_sim/simulator.hpp"

namespace bench {

struct RunFlags {
  std::string printer;                // HOST:PORT; empty: an in-process simulator
  std::optional<std::string> action;  // "update" or "delete"; none: they alternate
  std::string target = "영업팀 공유";
  std::string server_ip = "192.0.2.10";
  std::string admin = "admin";
  std::optional<std::string> password;
  int runs = 1;
  std::string browser;
};

// Reads "--name value" pairs into `flags` (whose runs is the default) and
// the program's own flags without a value (`switches`: each set when given).
// Throws std::invalid_argument for an unknown or incomplete option.
RunFlags parse_run_flags(int argc, char** argv, RunFlags flags,
                         const std::map<std::string, bool*>& switches = {});

// Where the runs go: the printer the flags name, or, when they name none, a
// simulator started here with the flags' admin and password (a benchmark's
// own when none is given).
struct RunPrinter {
  std::unique_ptr<printer_sim::Simulator> sim;  // null for a named printer
  std::string address;                          // HOST:PORT
  std::string password;
};
RunPrinter run_printer(const RunFlags& flags);

}  // namespace bench
