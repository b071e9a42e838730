/*
 * Performs one action through automation::run_action and gathers its times, progress lines and
 * outcome in a RunRecord. Callbacks placed in the run's options write into that record while the
 * action is under way, through small clocks and a log that hold references to it. Exceptions end
 * up as fields of the record, so a failed run is still timed and can be printed like a successful
 * one. The remaining functions turn records into JSON, a step table or a median.
 */
#include "bench/timed_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>

#include "bench/leftovers.hpp"
#include "browser/errors.hpp"
#include "browser/page.hpp"
#include "platform/processes.hpp"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double ms_of(std::chrono::microseconds spent) {
  return static_cast<double>(spent.count()) / 1000.0;
}

// The moments a window would redraw (a progress line, an idle hook call) and
// the longest stretch between two of them.
class RedrawClock {
 public:
  // Starts counting at construction, so the wait before the first progress line is a stretch too.
  explicit RedrawClock(RunRecord& record) : record_(record), last_(Clock::now()) {}
  void redraw() {
    const auto now = Clock::now();
    record_.longest_without_redraw_ms =
        std::max(record_.longest_without_redraw_ms, ms_between(last_, now));
    last_ = now;
  }

 private:
  RunRecord& record_;
  Clock::time_point last_;
};

// Keeps the progress lines and, once it knows the run's page, what each step
// between two lines cost.
class KeepingLog : public automation::Log {
 public:
  KeepingLog(std::vector<std::string>& lines, std::vector<StepCost>* steps, RedrawClock& redraws)
      : lines_(lines), steps_(steps), redraws_(redraws) {}
  void log(const std::string& message) override {
    redraws_.redraw();
    lines_.push_back(message);
    // The line itself is kept in any case; costs need both tracing and a page, so lines logged
    // before watch() get no table row.
    if (!steps_ || !page_) return;
    const auto now = Clock::now();
    const browser::PageCosts costs = page_->costs();
    // The page's costs are running totals, so a step is the difference from the previous reading:
    // 120 ms of waiting then, 150 ms now, gives 30 ms. The row bears the message that ends the
    // step.
    steps_->push_back({message, ms_between(step_started_, now),
                       ms_of(costs.waiting_for_page - last_.waiting_for_page),
                       ms_of(costs.own_calls - last_.own_calls), costs.calls - last_.calls});
    step_started_ = now;
    last_ = costs;
  }
  void watch(const browser::Page& page) {
    page_ = page;
    step_started_ = Clock::now();
    // Takes the totals so far as the baseline, so that earlier calls aren't charged to the first
    // step.
    last_ = page.costs();
  }

 private:
  std::vector<std::string>& lines_;
  std::vector<StepCost>* steps_;
  RedrawClock& redraws_;
  std::optional<browser::Page> page_;
  Clock::time_point step_started_;
  browser::PageCosts last_;
};

// Keeps one decimal: 12.34 becomes 123.4, then 123, then 12.3.
double rounded(double ms) {
  return std::round(ms * 10.0) / 10.0;
}

}  // namespace

RunRecord timed_run(const RunRequest& request) {
  // Declared before the clocks and the log, which keep references into it.
  RunRecord record;
  record.action = request.action;
  RedrawClock redraws(record);
  KeepingLog log(record.log, request.trace ? &record.steps : nullptr, redraws);
  automation::RunOptions options;
  options.idle_hook = [&] {
    ++record.idle_hook_calls;
    redraws.redraw();
  };
  if (request.trace) options.on_page = [&log](const browser::Page& page) { log.watch(page); };
  if (!request.browsers.empty()) options.browser_candidates = request.browsers;
  options.on_launch = [&record, &request](long pid, const std::filesystem::path& profile_dir) {
    record.browser_pid = pid;
    record.profile_dir = profile_dir;
    // Read at launch, while the process is there to be asked.
    record.temp_dir = platform::proc_environment_value(pid, "TMPDIR");
    if (request.on_launch) request.on_launch(pid);
  };
  PhaseClock phases(record);
  options.on_phase = [&](const char* next) {
    // "done" becomes the empty name, which closes the last phase without opening another.
    // Comparing with a std::string compares the text, not the pointers.
    phases.enter(next == std::string("done") ? "" : next);
  };
  record_outcome(record, [&] {
    automation::run_action(request.printer, request.admin_id, request.admin_pw, request.action,
                           request.target_name, request.new_server_ip, false, log, options);
  });
  // Counts the stretch from the last redraw to the end, also after a failure, since record_outcome
  // lets no exception of the run through.
  redraws.redraw();
  return record;
}

void PhaseClock::enter(const std::string& next) {
  const auto now = Clock::now();
  // A phase is written when the next one is entered: enter("a") and then enter("") adds "a_ms".
  // The empty name marks that no phase is open.
  if (!current_.empty()) record_.phases.emplace_back(current_ + "_ms", ms_between(started_, now));
  current_ = next;
  started_ = now;
}

void record_outcome(RunRecord& record, const std::function<void()>& body) {
  const auto started = Clock::now();
  // The first matching handler wins, so the time-out comes before the general one, which could
  // otherwise take it and leave timed_out unset.
  try {
    body();
    record.ok = true;
  } catch (const browser::TimeoutError& e) {
    record.error = e.what();
    record.timed_out = true;
  } catch (const std::exception& e) {
    record.error = e.what();
  } catch (...) {
    record.error = "unknown error";
  }
  record.wall_ms = ms_between(started, Clock::now());
}

nlohmann::ordered_json to_json(const RunRecord& record) {
  nlohmann::ordered_json phases = nlohmann::ordered_json::object();
  // Should a phase name occur twice, the later time replaces the earlier one here.
  for (const auto& [name, ms] : record.phases) phases[name] = rounded(ms);
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["action"] = record.action;
  line["ok"] = record.ok;
  line["error"] =
      record.ok ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(record.error);
  line["wall_ms"] = rounded(record.wall_ms);
  line["phases"] = phases;
  if (record.longest_without_redraw_ms > 0) {  // a run through run_action
    line["idle_hook"] = {
        {"calls", record.idle_hook_calls},
        {"longest_without_redraw_ms", rounded(record.longest_without_redraw_ms)}};
  }
  if (!record.ok) line["log"] = record.log;
  return line;
}

// Sorts its own copy, leaving the caller's order alone. An even count averages the middle two: 10,
// 20, 40, 80 gives 30.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

std::string steps_table(const std::vector<StepCost>& steps) {
  std::string out = "  wall ms | waiting for page | own calls | calls | step\n";
  // Holds just the numeric columns; the step's text is appended as a string, so its length isn't
  // bound by this buffer.
  char row[128];
  for (const auto& step : steps) {
    std::snprintf(row, sizeof row, "%9.1f | %16.1f | %9.1f | %5d | ", step.wall_ms,
                  step.waiting_for_page_ms, step.own_calls_ms, step.calls);
    out += row + step.line + "\n";
  }
  return out;
}

}  // namespace bench
