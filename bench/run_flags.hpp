#pragma once
// The options of whole benchmark runs, as tavemir-bench and tavemir-floor
// take them, so that bench/compare can call both alike.
#include <memory>
#include <optional>
#include <string>

#include "bench/flags.hpp"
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

// Adds the options of whole runs to `flags`, read into `run` (whose fields
// are the defaults): --printer, --action (update or delete), --target,
// --server-ip, --admin, --password, --runs (a positive count), --browser.
void add_run_flags(Flags& flags, RunFlags& run);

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
