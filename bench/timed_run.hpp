#pragma once
// One run_action, timed as a whole and phase by phase, its outcome kept
// rather than thrown: what a benchmark prints for one run.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/action_run.hpp"

namespace bench {

struct RunRequest {
  std::string printer;  // HOST:PORT
  std::string admin_id = "admin";
  std::string admin_pw;
  std::string action;  // "update" or "delete"
  std::string target_name;
  std::string new_server_ip;
  std::vector<automation::BrowserLocation> browsers;  // empty: the standard ones
  // Called on the run's thread once the browser runs.
  std::function<void(long pid)> on_launch;
};

struct RunRecord {
  std::string action;
  bool ok = false;
  std::string error;       // the run's error text; empty when ok
  bool timed_out = false;  // the error was a browser::TimeoutError
  double wall_ms = 0;
  // "launch_ms", "login_ms", ... for every phase the run entered, in order.
  std::vector<std::pair<std::string, double>> phases;
  std::vector<std::string> log;  // the run's progress lines
  long browser_pid = 0;
  std::filesystem::path profile_dir;
  std::filesystem::path temp_dir;  // the browser's TMPDIR, read while it ran
};

// Blocks for the whole run (up to the automation's own time-outs). Never
// throws but std::bad_alloc.
RunRecord timed_run(const RunRequest& spec);

// {"action":…,"ok":…,"error":…|null,"wall_ms":…,"phases":{…}}, and the
// progress lines as "log" when the run failed.
nlohmann::ordered_json to_json(const RunRecord& record);

double median(std::vector<double> values);

}  // namespace bench
