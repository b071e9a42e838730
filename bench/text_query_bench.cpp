// What text and role lookups cost on a long list, and what a wait costs
// while the list keeps changing.
//
// The page is an address-book-like table of N rows (2000 by default: a tick,
// a name, a server, a link each) with one button below. Figures:
// - per query, in the page (our engine's own time, no round trip) and as a
//   whole count() call, for an exact name at the end of the list, a partial
//   name, a text every row holds, and a button by role (first lookup after a
//   load, which pays for the style computation, then again);
// - a wait for a text that never comes while the page changes a row every
//   few milliseconds: how many queries the wait ran per animation frame.
//
//   text-query-bench [--rows N] [--runs N] [--browser PATH]
#include "bench/flags.hpp"
#include "bench/loopback_page.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/launcher.hpp"

using namespace std::chrono_literals;

namespace {

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

std::string row_name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "항목-%05d", i);
  return name;
}

std::string list_page(int rows) {
  std::string html =
      "<!doctype html><html><head><meta charset=utf-8><title>주소록</title></head><body>"
      "<h1>주소록 목록</h1><table id=book><tbody>";
  for (int i = 0; i < rows; ++i) {
    html += "<tr><td><input type=checkbox name=sel value=" + std::to_string(i) + "></td><td>" +
            row_name(i) + "</td><td>ftp://10.0.0." + std::to_string(i % 250) +
            "/scan</td><td><a href='#e" + std::to_string(i) + "'>편집</a></td></tr>";
  }
  html +=
      "</tbody></table><button type=button>새로 고침</button>"
      "<script>if (location.search.includes('churn')) {"
      "  const cells = document.querySelectorAll('#book td:nth-child(3)'); let n = 0;"
      "  setInterval(() => { cells[n++ % cells.length].dataset.seen = n; }, 2);"
      "}</script></body></html>";
  return html;
}

// One query of our engine, timed in the page: `steps` as the browser layer
// sends them.
double in_page_ms(browser::Page& page, const nlohmann::json& steps) {
  return page
      .evaluate(
          "(steps) => { const t = performance.now(); globalThis.__tavemir.query(steps);"
          " return performance.now() - t; }",
          steps)
      .get<double>();
}

template <typename F>
double timed_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

nlohmann::json text_step(const std::string& value, bool exact) {
  return nlohmann::json::array(
      {{{"kind", "text"}, {"value", value}, {"exact", exact}, {"index", 0}}});
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 2000;
  int runs = 20;
  std::string browser_path = "/usr/bin/chromium";
  bench::Flags flags("text-query-bench",
                     "What text and role lookups cost on a long list, and what a wait costs "
                     "while the list keeps changing.");
  flags.add_option("--rows", rows, "rows in the list")->capture_default_str();
  flags.add_option("--runs", runs, "timed queries of each kind")->capture_default_str();
  flags.add_option("--browser", browser_path, "the browser")->capture_default_str();
  if (const auto status = flags.parse_or_status(argc, argv)) return *status;

  const std::string page_html = list_page(rows);
  const bench::LoopbackPage served([&] { return page_html; });
  const std::string url = served.url();

  int status = 0;
  try {
    browser::Launcher launcher;
    auto page = launcher.launch(browser_path).new_context().new_page();
    const std::string last = row_name(rows - 1);

    struct Case {
      const char* name;
      nlohmann::json steps;
      browser::Locator locator;
    };
    const std::vector<Case> cases = {
        {"text_exact_last", text_step(last, true), page.get_by_text(last, true)},
        {"text_partial_unique", text_step(last.substr(last.size() - 5), false),
         page.get_by_text(last.substr(last.size() - 5))},
        {"text_in_every_row", text_step("scan", false), page.get_by_text("scan")},
        {"role_button",
         nlohmann::json::array({{{"kind", "role"},
                                 {"value", "새로 고침"},
                                 {"exact", false},
                                 {"index", 0},
                                 {"role", "button"}}}),
         page.get_by_role(browser::Role::Button, "새로 고침")},
    };

    page.navigate(url);
    // The first role lookup after a load pays for the page's style.
    const double first_role_ms = timed_ms([&] { (void)cases.back().locator.count(); });
    for (const auto& c : cases) {
      std::vector<double> engine;
      std::vector<double> whole;
      for (int run = 0; run < runs; ++run) {
        engine.push_back(in_page_ms(page, c.steps));
        whole.push_back(timed_ms([&] { (void)c.locator.count(); }));
      }
      std::printf(
          "{\"bench\":\"text-query\",\"case\":\"%s\",\"rows\":%d,\"runs\":%d,"
          "\"engine_median_ms\":%.2f,\"engine_p95_ms\":%.2f,\"count_median_ms\":%.2f}\n",
          c.name, rows, runs, percentile(engine, 0.5), percentile(engine, 0.95),
          percentile(whole, 0.5));
    }
    std::printf(
        "{\"bench\":\"text-query\",\"case\":\"first_role_after_load\",\"rows\":%d,"
        "\"count_ms\":%.2f}\n",
        rows, first_role_ms);

    // A wait on a list that keeps changing: queries per drawn frame.
    page.navigate(url + "?churn");
    page.evaluate(
        "() => { const s = globalThis.__tavemirBench = {frames: 0};"
        " const tick = () => { s.frames++; requestAnimationFrame(tick); };"
        " requestAnimationFrame(tick); return true; }");
    const auto before = page.evaluate(
        "() => [globalThis.__tavemir.stats.queries, globalThis.__tavemirBench.frames]");
    const double waited_ms = timed_ms([&] {
      try {
        page.get_by_text("없는 이름", true).wait_for(browser::WaitState::Attached, 2000ms);
      } catch (const browser::TimeoutError&) {
        // expected: the text never comes
      }
    });
    const auto after = page.evaluate(
        "() => [globalThis.__tavemir.stats.queries, globalThis.__tavemirBench.frames]");
    const double queries = after[0].get<double>() - before[0].get<double>();
    const double frames = after[1].get<double>() - before[1].get<double>();
    std::printf(
        "{\"bench\":\"text-query\",\"case\":\"wait_while_changing\",\"rows\":%d,"
        "\"waited_ms\":%.0f,\"queries\":%.0f,\"frames\":%.0f,\"queries_per_frame\":%.2f}\n",
        rows, waited_ms, queries, frames, frames > 0 ? queries / frames : 0.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "text-query-bench: %s\n", e.what());
    status = 1;
  }
  return status;
}
