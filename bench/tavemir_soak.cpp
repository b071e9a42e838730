// Many consecutive runs in one process: do our descriptors, threads or
// memory grow, and does any run leave a browser process or profile behind?
//
//   tavemir-soak [--runs N] [--browser PATH] [--printer-program PATH]
//
// The printer simulator runs as a separate process (printer-sim beside this
// program), so that only the automation is measured here. Update and delete
// runs alternate; the book is reset before each run and checked after it.
// One JSON line per run, then a summary line. Exit status 0 only if every
// run succeeded, nothing was left behind and nothing grew.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/book_check.hpp"
#include "bench/flags.hpp"
#include "bench/json_line.hpp"
#include "bench/leftovers.hpp"
#include "bench/printer_process.hpp"
#include "bench/process_figures.hpp"
#include "bench/timed_run.hpp"

namespace {

constexpr char kPassword[] = "soak-pw";
constexpr char kTarget[] = "영업팀 공유";
constexpr char kServer[] = "192.0.2.10";
// Resident memory may wander with the allocator; growth counts only past
// this, between the mean of runs 11-20 and that of the last ten.
constexpr long kRssSlackKb = 4096;

struct Sample {
  int fds = 0;
  int threads = 0;
  long rss_kb = 0;
};

double mean_rss(const std::vector<Sample>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i].rss_kb);
  return sum / static_cast<double>(to - from);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 100;
  std::string browser;
  std::string printer_program = bench::sibling_program("printer-sim").string();
  bench::Flags flags("tavemir-soak",
                     "Many consecutive runs in one process: does anything grow "
                     "or stay behind?");
  flags.add_option("--runs", runs, "runs (at least 20)")->capture_default_str();
  flags.add_option("--browser", browser, "the browser; default: this PC's");
  flags.add_option("--printer-program", printer_program, "the printer simulator")
      ->capture_default_str();
  if (const auto status = flags.parse_or_status(argc, argv)) return *status;
  if (runs < 20) {
    std::fprintf(stderr, "tavemir-soak: --runs takes at least 20\n");
    return 2;
  }

  try {
    bench::PrinterProcess printer(printer_program, kPassword);
    bench::RunRequest request;
    request.printer = printer.address();
    request.admin_pw = kPassword;
    request.target_name = kTarget;
    request.new_server_ip = kServer;
    if (!browser.empty()) request.browsers = {{"chromium", browser}};

    const Sample start{bench::open_fd_count(), bench::thread_count(), bench::rss_kb()};
    std::vector<Sample> samples;
    int ok = 0;
    int runs_with_leftovers = 0;
    for (int run = 0; run < runs; ++run) {
      request.action = run % 2 == 0 ? "update" : "delete";
      printer.reset();
      const auto before = printer.entries();
      bench::RunRecord record = bench::timed_run(request);
      if (record.ok) {
        std::string problem = bench::book_change_error(before, printer.entries(), request.action,
                                                       request.target_name, request.new_server_ip);
        if (problem.empty() && printer.admin_logged_in()) problem = "the session is still open";
        if (!problem.empty()) {
          record.ok = false;
          record.error = "simulator: " + problem;
        }
      }
      const auto left = bench::leftovers(record.browser_pid, record.profile_dir, record.temp_dir);
      if (!left.empty()) ++runs_with_leftovers;
      if (record.ok) ++ok;
      const Sample sample{bench::open_fd_count(), bench::thread_count(), bench::rss_kb()};
      samples.push_back(sample);

      nlohmann::ordered_json line = bench::to_json(record);
      line["run"] = run + 1;
      line["fds"] = sample.fds;
      line["threads"] = sample.threads;
      line["rss_kb"] = sample.rss_kb;
      line["leftovers"] = left;
      bench::print_json_line(line);
    }

    // The first run sets up what lives for the whole process (the reaper,
    // the resolver, allocator arenas): growth is measured after it.
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    int fds_max = 0;
    int threads_max = 0;
    for (const auto& s : samples) {
      fds_max = std::max(fds_max, s.fds);
      threads_max = std::max(threads_max, s.threads);
    }
    const std::size_t n = samples.size();
    const double early = mean_rss(samples, 10, 20);
    const double late = mean_rss(samples, n - 10, n);
    const long rss_growth = std::lround(late - early);
    const bool fds_grew = last.fds > first.fds;
    const bool threads_grew = last.threads > first.threads;
    const bool rss_grew = rss_growth > kRssSlackKb;

    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    summary["runs"] = runs;
    summary["ok"] = ok;
    summary["fds"] = {
        {"before", start.fds}, {"after_run_1", first.fds}, {"max", fds_max}, {"last", last.fds}};
    summary["threads"] = {{"before", start.threads},
                          {"after_run_1", first.threads},
                          {"max", threads_max},
                          {"last", last.threads}};
    summary["rss_kb"] = {{"before", start.rss_kb},
                         {"after_run_1", first.rss_kb},
                         {"mean_runs_11_20", std::lround(early)},
                         {"mean_last_10", std::lround(late)},
                         {"last", last.rss_kb}};
    summary["rss_growth_kb"] = rss_growth;
    summary["runs_with_leftovers"] = runs_with_leftovers;
    summary["grew"] = {{"fds", fds_grew}, {"threads", threads_grew}, {"rss", rss_grew}};
    bench::print_json_line(summary);
    const bool passed =
        ok == runs && runs_with_leftovers == 0 && !fds_grew && !threads_grew && !rss_grew;
    return passed ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavemir-soak: %s\n", e.what());
    return 1;
  }
}
