// The floor of a whole run: the printer's screens in the order our run takes
// them, each got through with the fewest protocol calls the browser and the
// printer allow (FloorPage): field values set and element.click() called by
// script, no trusted input, no checks, waiting only for what the pages need.
// What our run costs above this is the price of its waits and checks.
//
//   tavemir-floor [--printer HOST:PORT] [--action update|delete] [--target NAME]
//                 [--server-ip IP] [--admin ID] [--password PW] [--runs N]
//                 [--browser PATH]
//
// One JSON line per run, as tavemir-bench prints them (action, ok, error,
// wall_ms, phases), then a summary line with this process's peak RSS and CPU
// time. Without --printer, an in-process simulator whose book is reset before
// and checked after each run; without --action, update and delete alternate.
// A run that left a process or a folder behind has failed. Exit status 0 only
// if every run succeeded.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/book_check.hpp"
#include "bench/floor_page.hpp"
#include "bench/json_line.hpp"
#include "bench/leftovers.hpp"
#include "bench/process_figures.hpp"
#include "bench/run_flags.hpp"
#include "bench/timed_run.hpp"
#include "browser/origin.hpp"
#include "host/browser_location.hpp"
#include "printer_sim/simulator.hpp"

namespace {

using namespace std::chrono_literals;

// Each wait on a page gets the automation's default action time-out.
constexpr std::chrono::milliseconds kTimeout = 30000ms;

// The printer's paths (the simulator's, which are a real device's).
constexpr char kEntryPath[] = "/web/guest/ko/websys/webArch/mainFrame.cgi";
constexpr char kHeaderPath[] = "/web/guest/ko/websys/webArch/header.cgi";
constexpr char kLoginFormPath[] = "/web/guest/ko/websys/webArch/authForm.cgi";
constexpr char kTopPagePath[] = "/web/guest/ko/websys/webArch/topPage.cgi";
constexpr char kListPath[] = "/web/entry/ko/address/adrsList.cgi";
constexpr char kEditPath[] = "/web/entry/ko/address/adrsGetUser.cgi";
constexpr char kFolderPath[] = "/web/entry/ko/address/adrsGetUserFolder.cgi";
constexpr char kFolderConfirmPath[] = "/web/entry/ko/address/adrsSetUserFolderConfirm.cgi";
constexpr char kDeleteConfirmPath[] = "/web/entry/ko/address/adrsDeleteConfirm.cgi";

// Page scripts. `this` is the top window; the frames are same-origin, so
// their documents are reached from it.
constexpr char kClickLogin[] = R"(function () {
  this.document.querySelector("frame[name='header']").contentDocument
      .querySelector("a[href='javascript:goLogin()']").click();
})";

constexpr char kSubmitLogin[] = R"(function (id, password) {
  const form = this.document.forms['form_work'];
  form.elements['userid_work'].value = id;
  form.elements['password_work'].value = password;
  this.document.querySelector("input[onclick^='doLogin']").click();
})";

constexpr char kOpenAddressBook[] = R"(function () {
  this.document.querySelector("frame[name='work']").contentDocument
      .querySelector("a[onclick^='openAddressBook']").click();
})";

// The list is filled by the page's script after a delay: waits for the
// filling, ticks the named row and clicks the action's link. Fails when the
// filled list has no such row.
constexpr char kPickAndAct[] = R"(function (name, action) {
  const doc = this.document.querySelector("frame[name='work']").contentDocument;
  const body = doc.getElementById('ReportListArea_TableBody');
  const link = action === 'update' ? "a[onclick^='doModify']" : "a[href='javascript:doDelete();']";
  const act = () => {
    if (body.rows.length === 0) return false;
    const cell = Array.from(body.querySelectorAll('td.nameCell'))
                     .find((c) => c.textContent.trim() === name);
    if (!cell) throw new Error('no entry named ' + name);
    cell.parentElement.querySelector("input[name='entryIndexIn']").click();
    doc.querySelector(link).click();
    return true;
  };
  if (act()) return;
  return new Promise((resolve, reject) => {
    const observer = new doc.defaultView.MutationObserver(() => {
      try {
        if (!act()) return;
        observer.disconnect();
        resolve();
      } catch (e) {
        observer.disconnect();
        reject(e);
      }
    });
    observer.observe(body, {childList: true});
  });
})";

// The flows end on the list read anew, as the tool's do: the refresh link
// empties the list and the page fills it again after its delay.
constexpr char kReloadList[] = R"(function () {
  const doc = this.document.querySelector("frame[name='work']").contentDocument;
  const body = doc.getElementById('ReportListArea_TableBody');
  doc.querySelector("a[onclick^='reloadList']").click();
  if (body.rows.length > 0) return;
  return new Promise((resolve) => {
    const observer = new doc.defaultView.MutationObserver(() => {
      if (body.rows.length === 0) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(body, {childList: true});
  });
})";

constexpr char kChooseFolderDestination[] = R"(function () {
  const doc = this.document.querySelector("frame[name='work']").contentDocument;
  doc.forms['userForm'].elements['isFolderDestIn'].click();
  doc.querySelector("input[onclick^='goNext']").click();
})";

// doNext() asks confirm(); the page accepts it and submits.
constexpr char kSetServer[] = R"(function (server) {
  const doc = this.document.querySelector("frame[name='work']").contentDocument;
  doc.getElementById('folderProtocolFTP').click();
  doc.getElementById('folderServerName').value = server;
  doc.querySelector("button[onclick^='doNext']").click();
})";

constexpr char kConfirmChange[] = R"(function () {
  this.document.querySelector("frame[name='work']").contentDocument
      .querySelector("form[name='confirmForm'] input[type='submit']").click();
})";

constexpr char kConfirmDeletion[] = R"(function () {
  this.document.querySelector("frame[name='work']").contentDocument
      .querySelector("a[onclick*='deleteForm']").click();
})";

// doLogout() posts synchronously: when the click returns, the printer has it.
constexpr char kClickLogout[] = R"(function () {
  this.document.querySelector("frame[name='header']").contentDocument
      .querySelector("a[onclick^='doLogout']").click();
})";

struct Run {
  std::string printer;
  std::string admin;
  std::string password;
  std::string action;
  std::string target;
  std::string server_ip;
};

void login(bench::FloorPage& page, const Run& run) {
  page.navigate("http://" + run.printer + kEntryPath);
  // The page was loaded with its header: the link is there once it has.
  page.wait_for_document("header", kHeaderPath, 0);
  long since = page.mark();
  page.call(kClickLogin);
  page.wait_for_document("", kLoginFormPath, since);
  since = page.mark();
  page.call(kSubmitLogin, {run.admin, run.password});
  page.wait_for_document("work", kTopPagePath, since);
  since = page.mark();
  page.call(kOpenAddressBook);
  page.wait_for_document("work", kListPath, since);
}

// Ends once the printer has answered the last step (the list's commit): a
// logout sent earlier could overtake it.
void update_flow(bench::FloorPage& page, const Run& run) {
  long since = page.mark();
  page.call(kPickAndAct, {run.target, "update"}, true);
  page.wait_for_document("work", kEditPath, since);
  since = page.mark();
  page.call(kChooseFolderDestination);
  page.wait_for_document("work", kFolderPath, since);
  since = page.mark();
  page.call(kSetServer, {run.server_ip});
  page.wait_for_document("work", kFolderConfirmPath, since);
  since = page.mark();
  page.call(kConfirmChange);
  page.wait_for_document("work", kListPath, since);
  page.call(kReloadList, {}, true);
}

void delete_flow(bench::FloorPage& page, const Run& run) {
  long since = page.mark();
  page.call(kPickAndAct, {run.target, "delete"}, true);
  page.wait_for_document("work", kDeleteConfirmPath, since);
  since = page.mark();
  page.call(kConfirmDeletion);
  page.wait_for_document("work", kListPath, since);
  page.call(kReloadList, {}, true);
}

void logout(bench::FloorPage& page, long logged_in_at) {
  // The header of the logged-in frameset carries the session's form token.
  page.wait_for_document("header", kHeaderPath, logged_in_at);
  page.call(kClickLogout);
}

bench::RunRecord floor_run(const std::filesystem::path& browser, const Run& run) {
  bench::RunRecord record;
  record.action = run.action;
  bench::PhaseClock phases(record);
  bench::record_outcome(record, [&] {
    phases.enter("launch");
    bench::FloorPage page(browser, browser::origin_of("http://" + run.printer), kTimeout);
    record.browser_pid = page.pid();
    record.profile_dir = page.profile_dir();
    record.temp_dir = page.temp_dir();
    phases.enter("login");
    const long before_login = page.mark();
    login(page, run);
    phases.enter("flow");
    if (run.action == "update") {
      update_flow(page, run);
    } else {
      delete_flow(page, run);
    }
    phases.enter("logout");
    logout(page, before_login);
    phases.enter("close");
    page.close();
  });
  phases.enter("");
  if (record.browser_pid != 0) {
    const auto left = bench::leftovers(record.browser_pid, record.profile_dir, record.temp_dir);
    if (!left.empty() && record.ok) {
      record.ok = false;
      record.error = "left behind: " + left.front();
    }
  }
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunFlags options;
  bench::Flags flags("tavemir-floor",
                     "The floor of a whole run: the printer's screens got through with the "
                     "fewest protocol calls.");
  bench::add_run_flags(flags, options);
  if (const auto status = flags.parse_or_status(argc, argv)) return *status;
  std::filesystem::path browser = options.browser;
  if (browser.empty()) {
    const auto found = host::find_system_browser();
    if (!found) {
      std::fprintf(stderr, "tavemir-floor: no browser found\n");
      return 2;
    }
    browser = found->path;
  }

  bench::RunPrinter printer = bench::run_printer(options);
  printer_sim::Simulator* const sim = printer.sim.get();
  Run run{.printer = printer.address,
          .admin = options.admin,
          .password = printer.password,
          .action = {},
          .target = options.target,
          .server_ip = options.server_ip};

  std::vector<double> walls;
  int ok = 0;
  for (int i = 0; i < options.runs; ++i) {
    run.action = options.action.value_or(i % 2 == 0 ? "update" : "delete");
    std::vector<printer_sim::Entry> before;
    if (sim) {
      sim->reset();
      before = sim->entries();
    }
    bench::RunRecord record = floor_run(browser, run);
    if (sim) bench::check_simulator_after(record, *sim, before, run.target, run.server_ip);
    if (record.ok) ++ok;
    walls.push_back(record.wall_ms);
    bench::print_json_line(bench::to_json(record));
  }
  if (sim) sim->stop();

  nlohmann::ordered_json summary = nlohmann::ordered_json::object();
  summary["runs"] = options.runs;
  summary["ok"] = ok;
  summary["median_wall_ms"] = std::round(bench::median(walls) * 10.0) / 10.0;
  summary["peak_rss_kb"] = bench::peak_rss_kb();
  summary["cpu_ms"] = std::round(bench::cpu_ms());
  bench::print_json_line(summary);
  return ok == options.runs ? 0 : 1;
}
