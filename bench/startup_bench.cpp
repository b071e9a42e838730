// How long a browser takes from launch to a first page that has loaded a
// document, in three marks: the browser answers, the page is ready for
// commands, a small page from loopback has fired DOMContentLoaded. Each run
// launches a fresh browser with a fresh profile, as every action run does.
//
//   startup-bench [--runs N] [--browser PATH]
//
// One JSON line per run, then one with the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/flags.hpp"
#include "bench/loopback_page.hpp"

#include "browser/browser.hpp"
#include "browser/launcher.hpp"
#include "browser/page.hpp"
#include "host/browser_location.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string browser_path;
  bench::Flags flags("startup-bench",
                     "How long a browser takes from launch to a first loaded page.");
  flags.add_option("--runs", runs, "launches (at least one)")->capture_default_str();
  flags.add_option("--browser", browser_path, "the browser; default: this PC's");
  if (const auto status = flags.parse_or_status(argc, argv)) return *status;
  runs = std::max(1, runs);
  if (browser_path.empty()) {
    const auto found = host::find_system_browser();
    if (!found) {
      std::fprintf(stderr, "error: no browser found\n");
      return 1;
    }
    browser_path = found->path.string();
  }

  const bench::LoopbackPage served([] { return "<!doctype html><title>start</title><p>준비</p>"; });
  const std::string url = served.url();

  int status = 0;
  std::vector<double> answered, ready, loaded;
  try {
    for (int run = 0; run < runs; ++run) {
      browser::Launcher launcher;
      const auto start = Clock::now();
      auto launched = launcher.launch(browser_path);
      answered.push_back(ms_since(start));
      auto page = launched.new_context().new_page();
      ready.push_back(ms_since(start));
      page.navigate(url);
      loaded.push_back(ms_since(start));
      std::printf(
          "{\"bench\":\"startup\",\"run\":%d,\"answered_ms\":%.0f,\"page_ready_ms\":%.0f,"
          "\"first_load_ms\":%.0f}\n",
          run + 1, answered.back(), ready.back(), loaded.back());
      std::fflush(stdout);
      launcher.stop();
    }
    std::printf(
        "{\"bench\":\"startup\",\"runs\":%d,\"median_answered_ms\":%.0f,"
        "\"median_page_ready_ms\":%.0f,\"median_first_load_ms\":%.0f}\n",
        runs, median(answered), median(ready), median(loaded));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    status = 1;
  }
  return status;
}
