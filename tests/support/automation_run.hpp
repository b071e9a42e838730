#pragma once
// Runs an action the way the window does and records everything a test
// checks afterwards: the log, the error, the browser's process and profile.
// Hooks let a test act while the run goes on (on a log line, on launch).
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation/action_run.hpp"

namespace test_support {

std::vector<host::BrowserLocation> chromium_candidates();

struct RunTrace {
  long pid = 0;  // 0: no browser was launched
  std::filesystem::path profile_dir;
  std::string command_line;  // read while the browser ran
  // The browser's temporary folder (TMPDIR), where Chromium makes its
  // single-instance folders; read while it ran.
  std::filesystem::path temp_dir;
  // Dead, unreaped browser children of this process from earlier runs.
  std::vector<std::string> zombies_before;
  std::vector<std::string> phases;
  // Every launch of the run (a run that starts over launches again), the
  // last one also above.
  std::vector<std::pair<long, std::filesystem::path>> launches;
};

struct RunRequest {
  std::string printer_ip;
  std::string admin_id = "admin";
  std::string admin_pw;
  std::string action = "update";
  std::string target_name;
  std::string new_server_ip;
  bool headful = false;
  std::vector<host::BrowserLocation> candidates = chromium_candidates();
  std::vector<std::string> extra_browser_args;
  std::vector<std::string> trusted_certificates;
};

struct RunOutcome {
  std::vector<std::string> log;
  RunTrace trace;
  std::exception_ptr error;

  bool ok() const { return !error; }
  // what() of the error; "" when the run succeeded.
  std::string message() const;
  bool timed_out() const;      // browser::TimeoutError
  bool browser_error() const;  // browser::Error, time-outs included
  // True when any line of the log, or the error's text, contains `text`.
  bool mentions(const std::string& text) const;
};

struct RunHooks {
  // Called on the run's thread after each progress line is recorded.
  std::function<void(const std::string& line)> on_line;
  // Called on the run's thread once the browser runs.
  std::function<void(long pid)> on_launch;
};

// Blocks until the run ends; never throws.
RunOutcome run(const RunRequest& request, const RunHooks& hooks = {});

// Expects that a browser was launched and that nothing of it remains: no
// process, no child of this test process named like the browser, no process
// mentioning the profile directory, no profile directory; for every launch.
void expect_nothing_left(const RunTrace& trace);

}  // namespace test_support
