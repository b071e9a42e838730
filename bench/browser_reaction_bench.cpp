// How fast our browser layer reacts, and what waiting costs us.
//
// Reaction: a page (reaction_page.html, shared with the peer benchmark)
// inserts a button at a random moment while we already wait to click it; the
// page stamps both the insertion and the arrival of our click
// (performance.now()), so the figure is the delay seen by the page.
// Idle wait: CPU time of our own process during a wait that times out.
//
//   browser-reaction-bench [--runs N] [--idle-wait-ms MS] [--browser PATH]
#include <sys/resource.h>
#include "bench/flags.hpp"
#include "bench/loopback_page.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "browser-reaction-bench_embedded.hpp"
#include "browser/launcher.hpp"

using namespace std::chrono_literals;

namespace {

double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 50;
  long idle_wait_ms = 25000;
  std::string browser_path = "/usr/bin/chromium";
  bench::Flags flags("browser-reaction-bench",
                     "How fast our browser layer reacts, and what waiting costs us.");
  flags.add_option("--runs", runs, "clicks on a button that comes late")->capture_default_str();
  flags.add_option("--idle-wait-ms", idle_wait_ms, "how long the wait that times out lasts")
      ->capture_default_str();
  flags.add_option("--browser", browser_path, "the browser")->capture_default_str();
  if (const auto status = flags.parse_or_status(argc, argv)) return *status;

  const bench::LoopbackPage served([] { return std::string(bench_pages::reaction_page_html); });
  const std::string url = served.url();

  int status = 0;
  try {
    browser::Launcher launcher;
    auto page = launcher.launch(browser_path).new_context().new_page();
    std::vector<double> delays;
    for (int run = 0; run < runs; ++run) {
      page.navigate(url);
      page.get_by_role(browser::Role::Button, "확인").click({.timeout = 10000ms});
      const auto stamps = page.evaluate(
          "() => [Number(document.body.dataset.inserted), Number(document.body.dataset.clicked)]");
      delays.push_back(stamps[1].get<double>() - stamps[0].get<double>());
    }
    std::printf("{\"bench\":\"reaction\",\"runs\":%d,\"median_ms\":%.2f,\"p95_ms\":%.2f}\n", runs,
                percentile(delays, 0.5), percentile(delays, 0.95));

    const double cpu_before = cpu_ms();
    const auto started = std::chrono::steady_clock::now();
    try {
      page.get_by_role(browser::Role::Button, "없는 버튼")
          .wait_for(browser::WaitState::Visible, std::chrono::milliseconds(idle_wait_ms));
    } catch (const browser::TimeoutError&) {
    }
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    const double cpu = cpu_ms() - cpu_before;
    std::printf("{\"bench\":\"idle_wait\",\"wall_ms\":%.0f,\"cpu_ms\":%.1f,\"cpu_percent\":%.3f}\n",
                wall, cpu, 100.0 * cpu / wall);
    launcher.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    status = 1;
  }
  return status;
}
