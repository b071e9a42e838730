#pragma once
// One run_action, timed as a whole and phase by phase, its outcome kept
// rather than thrown: what a benchmark prints for one run.
#include <chrono>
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
  std::vector<host::BrowserLocation> browsers;  // empty: the standard ones
  // Called on the run's thread once the browser runs.
  std::function<void(long pid)> on_launch;
  // Keep what each step cost (RunRecord::steps).
  bool trace = false;
};

// One step of a run, from the end of the previous progress line to the end
// of its own: the time its page's protocol calls spent waiting inside the
// page for the page to be ready, the time of its other calls, and how many
// calls it made. The rest of the step's wall time is ours between calls
// (and pauses between attempts).
struct StepCost {
  std::string line;  // the progress line that ended the step
  double wall_ms = 0;
  double waiting_for_page_ms = 0;
  double own_calls_ms = 0;
  int calls = 0;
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
  std::vector<StepCost> steps;     // with RunRequest::trace
  // How a window doing this run would keep drawing: the idle hook's calls,
  // and the longest stretch in which neither it nor a progress line (each a
  // redraw in the window) ran. Windows calls a window hung after 5 s.
  int idle_hook_calls = 0;
  double longest_without_redraw_ms = 0;
};

// Times the phases of a run into RunRecord::phases, named "launch_ms",
// "login_ms", ... in the order they were entered.
class PhaseClock {
 public:
  explicit PhaseClock(RunRecord& record) : record_(record) {}
  // Ends the current phase, if any, and starts `next` ("" for none).
  void enter(const std::string& next);

 private:
  RunRecord& record_;
  std::string current_;
  std::chrono::steady_clock::time_point started_;
};

// Runs `body` (a whole run) and keeps its outcome in `record`: ok, or the
// error's text (timed_out for a browser::TimeoutError), and the wall time.
// Never throws but std::bad_alloc.
void record_outcome(RunRecord& record, const std::function<void()>& body);

// Blocks for the whole run (up to the automation's own time-outs). Never
// throws but std::bad_alloc.
RunRecord timed_run(const RunRequest& request);

// {"action":…,"ok":…,"error":…|null,"wall_ms":…,"phases":{…},"idle_hook":{…}},
// and the progress lines as "log" when the run failed.
nlohmann::ordered_json to_json(const RunRecord& record);

double median(std::vector<double> values);

// The steps as a table for a reader: one row a step.
std::string steps_table(const std::vector<StepCost>& steps);

}  // namespace bench
