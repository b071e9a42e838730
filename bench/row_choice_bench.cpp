// How long the row choice takes on a long address book: the simulator with a
// large book (2000 entries by default, the seed entries last), one headless
// browser logged in once, then select_row_by_name on a freshly loaded list,
// run after run, for names at the end of the list (exact matches among
// thousands of rows that contain "scan", and one unique partial match). The
// reload between runs is not timed.
//
//   row-choice-bench [--book-size N] [--runs N] [--browser PATH]
//
// Prints one JSON line: the median and 95th percentile of the whole choice
// (snapshot, hover, tick, verification) and of one snapshot alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "automation/element_steps.hpp"
#include "automation/entry_list.hpp"
#include "automation/printer_pages.hpp"
#include "bench/flags.hpp"
#include "browser/launcher.hpp"
#include "printer_sim/simulator.hpp"

using namespace std::chrono_literals;

namespace {

class QuietLog : public automation::Log {
 public:
  void log(const std::string&) override {}
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

template <typename F>
double timed_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  int book_size = 2000;
  int runs = 20;
  std::string browser_path = "/usr/bin/chromium";
  bench::Flags flags("row-choice-bench", "How long the row choice takes on a long address book.");
  flags.add_option("--book-size", book_size, "entries in the simulator's book")
      ->capture_default_str();
  flags.add_option("--runs", runs, "timed choices")->capture_default_str();
  flags.add_option("--browser", browser_path, "the browser")->capture_default_str();
  if (const auto status = flags.parse_or_status(argc, argv)) return *status;

  printer_sim::Options sim_options;
  sim_options.password = "bench-pw";
  sim_options.book_size = book_size;
  printer_sim::Simulator sim(sim_options);
  sim.start();

  // Exact matches at the end of the list, and "Archive", which only
  // "Scan Archive" contains.
  const std::vector<std::string> targets = {"scan", "김민", "회계팀", "scan_backup", "Archive"};
  int status = 0;
  try {
    browser::Launcher launcher;
    browser::LaunchOptions launch;
    launch.headless = true;
    auto browser = launcher.launch(browser_path, launch);
    auto page = browser.new_context().new_page();
    QuietLog log;
    // Logs in and opens the address book.
    auto [header, work, top] =
        automation::ricoh_login(page, log, sim.address(), "admin", "bench-pw");

    std::vector<double> choice_ms;
    std::vector<double> snapshot_ms;
    std::size_t rows = 0;
    for (int run = 0; run < runs; ++run) {
      const std::string& target = targets[static_cast<std::size_t>(run) % targets.size()];
      // A fresh list, nothing ticked.
      work.get_by_role(browser::Role::Link, automation::pages::kRefreshLink).click({.force = true});
      automation::wait_completed(work, log);
      const bool in_list_body = automation::has_list_body(work);
      snapshot_ms.push_back(timed_ms([&] {
        rows = automation::rows_holding_name(work, in_list_body, target, 25000ms).rows.size();
      }));
      choice_ms.push_back(timed_ms([&] { automation::select_row_by_name(work, log, target); }));
    }
    std::printf(
        "{\"bench\":\"row_choice\",\"book_size\":%d,\"rows_sent\":%zu,\"runs\":%d,"
        "\"choice_median_ms\":%.1f,\"choice_p95_ms\":%.1f,"
        "\"snapshot_median_ms\":%.1f,\"snapshot_p95_ms\":%.1f}\n",
        book_size, rows, runs, percentile(choice_ms, 0.5), percentile(choice_ms, 0.95),
        percentile(snapshot_ms, 0.5), percentile(snapshot_ms, 0.95));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "row-choice-bench: %s\n", e.what());
    status = 1;
  }
  sim.stop();
  return status;
}
