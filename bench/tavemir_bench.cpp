// Whole runs of the tool's actions, timed, headless, against an in-process
// printer simulator (default) or another printer.
//
//   tavemir-bench [--printer HOST:PORT] [--action update|delete] [--target NAME]
//                 [--server-ip IP] [--admin ID] [--password PW] [--runs N]
//                 [--browser PATH] [--kill-after-login] [--trace]
//   tavemir-bench --print-launch-args
//
// One JSON line per run, then a summary line with this process's peak RSS and
// CPU time. Without --action, update and delete runs alternate; against the
// in-process simulator the book is reset before each run and checked after
// it. Exit status 0 only if every run succeeded.
//
// --trace prints, after each run's line, a table of its steps: for each
// progress line, the time since the previous one, how much of it the page's
// protocol calls spent waiting inside the page for the page to be ready, how
// much the other calls took, and how many calls there were.
//
// --kill-after-login (in-process simulator only) kills the browser as soon as
// the simulator has taken the login, and measures how long the run then takes
// to fail ("kill_to_failure_ms"); every run must then fail, not on a
// time-out, and leave the book as it was.
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/book_check.hpp"
#include "bench/json_line.hpp"
#include "bench/process_figures.hpp"
#include "bench/run_flags.hpp"
#include "bench/timed_run.hpp"
#include "browser/process/launch_args.hpp"
#include "printer_sim/simulator.hpp"

namespace {

struct Options : bench::RunFlags {
  bool print_launch_args = false;
  bool kill_after_login = false;
  bool trace = false;
};

// Nothing when the runs are to start, else the exit status.
std::optional<int> parse_options(int argc, char** argv, Options& options) {
  options.runs = 10;
  bench::Flags flags("tavemir-bench", "Whole runs of the tool's actions, timed, headless.");
  bench::add_run_flags(flags, options);
  flags.add_flag("--print-launch-args", options.print_launch_args,
                 "print the headless browser's switches as JSON and exit");
  flags.add_flag("--kill-after-login", options.kill_after_login,
                 "kill the browser once the simulator has taken the login");
  flags.add_flag("--trace", options.trace, "print each protocol call's time");
  if (const auto status = flags.parse_or_status(argc, argv)) return status;
  if (options.kill_after_login && !options.printer.empty()) {
    std::fprintf(stderr, "tavemir-bench: --kill-after-login needs the in-process simulator\n");
    return 2;
  }
  return std::nullopt;
}

// What the browser layer passes to a headless browser, the profile aside: the
// peer benchmark launches the same binary with exactly these.
void print_launch_args() {
  const auto args = browser::detail::browser_launch_args({.profile_dir = {},
                                                          .headless = true,
                                                          .running_as_root = ::geteuid() == 0,
                                                          .extra_args = {},
                                                          .origin_args = {}});
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& arg : args) {
    if (arg.rfind("--user-data-dir=", 0) != 0) list.push_back(arg);
  }
  bench::print_json_line(list);
}

using Clock = std::chrono::steady_clock;

// Kills the run's browser once `sim` has taken the login; a benchmark, so a
// short poll is fine.
class LoginKiller {
 public:
  explicit LoginKiller(const printer_sim::Simulator& sim)
      : thread_([this, &sim] {
          while (!over_) {
            const long pid = pid_;
            if (pid > 0 && sim.admin_logged_in()) {
              killed_at_ = Clock::now();
              killed_ = ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~LoginKiller() { finish(); }

  void launched(long pid) { pid_ = pid; }
  // Stops watching; from then on killed() and killed_at() hold.
  void finish() {
    over_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool killed() const { return killed_; }
  Clock::time_point killed_at() const { return killed_at_; }

 private:
  std::atomic<long> pid_{0};
  std::atomic<bool> over_{false};
  std::atomic<bool> killed_{false};
  Clock::time_point killed_at_{};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto status = parse_options(argc, argv, options)) return *status;
  if (options.print_launch_args) {
    print_launch_args();
    return 0;
  }

  bench::RunPrinter printer = bench::run_printer(options);
  printer_sim::Simulator* const sim = printer.sim.get();
  bench::RunRequest request;
  request.printer = printer.address;
  request.admin_pw = printer.password;
  request.admin_id = options.admin;
  request.target_name = options.target;
  request.new_server_ip = options.server_ip;
  request.trace = options.trace;
  if (!options.browser.empty()) request.browsers = {{"chromium", options.browser}};

  std::vector<double> walls;
  std::vector<double> kill_latencies;
  double longest_without_redraw_ms = 0;
  double idle_hook_calls = 0;
  int ok = 0;
  for (int run = 0; run < options.runs; ++run) {
    request.action = options.action.value_or(run % 2 == 0 ? "update" : "delete");
    std::vector<printer_sim::Entry> before;
    if (sim) {
      sim->reset();
      before = sim->entries();
    }
    std::unique_ptr<LoginKiller> killer;
    if (options.kill_after_login) {
      killer = std::make_unique<LoginKiller>(*sim);
      request.on_launch = [&killer](long pid) { killer->launched(pid); };
    }
    bench::RunRecord record = bench::timed_run(request);
    const auto returned_at = Clock::now();
    longest_without_redraw_ms =
        std::max(longest_without_redraw_ms, record.longest_without_redraw_ms);
    idle_hook_calls += record.idle_hook_calls;
    if (killer) {
      killer->finish();
      nlohmann::ordered_json line = bench::to_json(record);
      bool expected = killer->killed() && !record.ok && !record.timed_out;
      if (killer->killed()) {
        const double ms =
            std::chrono::duration<double, std::milli>(returned_at - killer->killed_at()).count();
        kill_latencies.push_back(ms);
        line["kill_to_failure_ms"] = std::round(ms * 10.0) / 10.0;
      }
      if (!(sim->entries() == before)) {
        expected = false;
        line["book"] = "changed";
      }
      if (expected) ++ok;
      walls.push_back(record.wall_ms);
      bench::print_json_line(line);
      continue;
    }
    if (sim) {
      bench::check_simulator_after(record, *sim, before, request.target_name,
                                   request.new_server_ip);
    }
    if (record.ok) ++ok;
    walls.push_back(record.wall_ms);
    bench::print_json_line(bench::to_json(record));
    if (options.trace) std::fputs(bench::steps_table(record.steps).c_str(), stdout);
  }
  if (sim) sim->stop();

  nlohmann::ordered_json summary = nlohmann::ordered_json::object();
  summary["runs"] = options.runs;
  summary["ok"] = ok;
  summary["median_wall_ms"] = std::round(bench::median(walls) * 10.0) / 10.0;
  if (options.kill_after_login) {
    summary["median_kill_to_failure_ms"] = std::round(bench::median(kill_latencies) * 10.0) / 10.0;
    summary["max_kill_to_failure_ms"] =
        kill_latencies.empty()
            ? 0.0
            : std::round(*std::max_element(kill_latencies.begin(), kill_latencies.end()) * 10.0) /
                  10.0;
  }
  // The idle hook's rate over the runs' whole time, and the longest stretch
  // a window would have gone without a redraw.
  double total_wall_ms = 0;
  for (double wall : walls) total_wall_ms += wall;
  summary["idle_hook_per_s"] =
      total_wall_ms > 0 ? std::round(idle_hook_calls / total_wall_ms * 10000.0) / 10.0 : 0.0;
  summary["longest_without_redraw_ms"] = std::round(longest_without_redraw_ms * 10.0) / 10.0;
  summary["peak_rss_kb"] = bench::peak_rss_kb();
  summary["cpu_ms"] = std::round(bench::cpu_ms());
  bench::print_json_line(summary);
  return ok == options.runs ? 0 : 1;
}
