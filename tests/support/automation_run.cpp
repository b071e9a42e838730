/*
 * Carries out one action on the calling thread, gathering log lines, phases and launches through
 * callbacks, and turns whatever is thrown into part of the outcome. The outcome's queries throw
 * the stored exception again to learn its type or text. The leftover check compares the trace with
 * the processes and directories that exist when it is called, so it belongs after the run has
 * returned.
 */
#include "tests/support/automation_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "browser/errors.hpp"
#include "platform/processes.hpp"
#include "tests/support/automation_processes.hpp"
#include "tests/support/automation_recording_log.hpp"
#include "tests/support/browser_fixture.hpp"

namespace test_support {

using automation_test::children_named;
using automation_test::command_line;
using automation_test::process_exists;
using automation_test::processes_mentioning;

// The name given here is also the one that SimulatorTest::start_lines() expects in the log.
std::vector<host::BrowserLocation> chromium_candidates() {
  return {{"chromium", test_browser_path()}};
}

std::string RunOutcome::message() const {
  if (!error) return {};
  try {
    // An exception_ptr cannot be inspected directly; rethrowing it lets the handlers sort it by
    // type.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "(not a std::exception)";
  }
}

bool RunOutcome::timed_out() const {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const browser::TimeoutError&) {
    // Any other exception, even one not derived from std::exception, reaches the second handler
    // and counts as no time-out.
    return true;
  } catch (...) {
    return false;
  }
}

bool RunOutcome::browser_error() const {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const browser::Error&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool RunOutcome::mentions(const std::string& text) const {
  if (message().find(text) != std::string::npos) return true;
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

RunOutcome run(const RunRequest& request, const RunHooks& hooks) {
  RunOutcome outcome;
  // Must be taken before the launch: it is the baseline that keeps zombies of earlier runs from
  // being blamed on this one.
  outcome.trace.zombies_before = children_named("chrom", true);
  RecordingLog log;
  log.on_line = hooks.on_line;
  automation::RunOptions options;
  options.browser_candidates = request.candidates;
  options.extra_browser_args = request.extra_browser_args;
  options.trusted_certificates = request.trusted_certificates;
  options.on_launch = [&](long pid, const std::filesystem::path& profile_dir) {
    outcome.trace.launches.emplace_back(pid, profile_dir);
    outcome.trace.pid = pid;
    outcome.trace.profile_dir = profile_dir;
    // The command line and TMPDIR can be read only while the process lives, so both are fetched
    // before the caller's hook, which may end the browser.
    outcome.trace.command_line = command_line(pid);
    outcome.trace.temp_dir = platform::proc_environment_value(pid, "TMPDIR");
    if (hooks.on_launch) hooks.on_launch(pid);
  };
  options.on_phase = [&outcome](const char* phase) { outcome.trace.phases.emplace_back(phase); };
  try {
    automation::run_action(request.printer_ip, request.admin_id, request.admin_pw, request.action,
                           request.target_name, request.new_server_ip, request.headful, log,
                           options);
  } catch (...) {
    // Kept instead of passed on, so a failed run still returns its log and trace.
    outcome.error = std::current_exception();
  }
  outcome.log = log.lines();
  return outcome;
}

void expect_nothing_left(const RunTrace& trace) {
  // EXPECT macros carry on after a failure, so one call reports several kinds of leftovers. That
  // is also why the paths are tested for emptiness again further down.
  EXPECT_GT(trace.pid, 0) << "no browser was launched";
  EXPECT_FALSE(trace.profile_dir.empty());
  EXPECT_FALSE(process_exists(trace.pid)) << "browser process " << trace.pid << " remains";
  EXPECT_EQ(children_named("chrom"), std::vector<std::string>{}) << "browser processes remain";
  std::vector<std::string> new_zombies;
  for (const auto& zombie : children_named("chrom", true)) {
    // Entries are compared as whole text: "812 (chromium) Z" seen before the run is skipped, while
    // the same name under a new PID is reported.
    if (std::find(trace.zombies_before.begin(), trace.zombies_before.end(), zombie) ==
        trace.zombies_before.end()) {
      new_zombies.push_back(zombie);
    }
  }
  EXPECT_EQ(new_zombies, std::vector<std::string>{})
      << "browser processes were left to this process and not reaped";
  // Chromium's org.chromium.Chromium.* folders live in the browser's
  // temporary folder: inside the profile, they go with it.
  // (Unread when the browser was gone before its environment could be read.)
  if (!trace.temp_dir.empty()) {
    // With the profile /tmp/p1, the folder /tmp/p1/t yields position 0; a folder elsewhere yields
    // npos and fails.
    EXPECT_EQ(trace.temp_dir.string().rfind(trace.profile_dir.string(), 0), 0u)
        << "the browser's temporary folder " << trace.temp_dir << " is outside its profile";
    EXPECT_FALSE(std::filesystem::exists(trace.temp_dir))
        << "the browser's temporary folder remains: " << trace.temp_dir;
  }
  if (!trace.profile_dir.empty()) {
    EXPECT_FALSE(std::filesystem::exists(trace.profile_dir))
        << "profile directory remains: " << trace.profile_dir;
    EXPECT_TRUE(processes_mentioning(trace.profile_dir.string()).empty())
        << "a process using the profile remains";
  }
  // Covers the earlier browsers of a run that started over; the last one has been checked above
  // and is merely checked again.
  for (const auto& [pid, profile_dir] : trace.launches) {
    EXPECT_FALSE(process_exists(pid)) << "browser process " << pid << " remains";
    EXPECT_FALSE(std::filesystem::exists(profile_dir))
        << "profile directory remains: " << profile_dir;
  }
}

}  // namespace test_support
