#pragma once
// Runs for the fault suite: like automation_test::run, with hooks that let a
// test act while the run goes on (on a log line, on launch), and a waiter for
// conditions that other threads bring about. Header-only: the fault suite's
// helpers are used by its own tests alone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "tests/support/automation_processes.hpp"
#include "tests/support/automation_recording_log.hpp"
#include "tests/support/automation_run.hpp"

namespace faults_test {

struct Hooks {
  // Called on the run's thread after each progress line is recorded.
  std::function<void(const std::string& line)> on_line;
  // Called on the run's thread once the browser runs.
  std::function<void(long pid)> on_launch;
};

class HookedLog : public automation::Log {
 public:
  explicit HookedLog(const Hooks& hooks) : hooks_(hooks) {}
  void log(const std::string& message) override {
    recorder_.log(message);
    if (hooks_.on_line) hooks_.on_line(message);
  }
  const std::vector<std::string>& lines() const { return recorder_.lines(); }

 private:
  const Hooks& hooks_;
  automation_test::RecordingLog recorder_;
};

// Blocks until the run ends; never throws.
inline automation_test::RunOutcome run_with_hooks(const automation_test::RunRequest& request,
                                                  const Hooks& hooks) {
  automation_test::RunOutcome outcome;
  outcome.trace.zombies_before = automation_test::children_named("chrom", true);
  HookedLog log(hooks);
  automation::RunOptions options;
  options.browser_candidates = request.candidates;
  options.on_launch = [&](long pid, const std::filesystem::path& profile_dir) {
    outcome.trace.pid = pid;
    outcome.trace.profile_dir = profile_dir;
    outcome.trace.command_line = automation_test::command_line(pid);
    if (hooks.on_launch) hooks.on_launch(pid);
  };
  options.on_phase = [&](const char* phase) { outcome.trace.phases.emplace_back(phase); };
  try {
    automation::run_action(request.printer_ip, request.admin_id, request.admin_pw, request.action,
                           request.target_name, request.new_server_ip, request.headful, log,
                           options);
  } catch (...) {
    outcome.error = std::current_exception();
  }
  outcome.log = log.lines();
  return outcome;
}

// A condition another thread brings about that nobody can signal (the
// simulator's state, a process's life): re-checked every few milliseconds
// until it holds, the deadline passes, or cancel() is called.
class Waiter {
 public:
  // True when `condition` held; false on the deadline or cancel().
  bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (cancelled_) return false;
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(2), [this] { return cancelled_; });
    }
  }

  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
};

// True when any line of the log, or the error's text, contains `text`.
inline bool outcome_mentions(const automation_test::RunOutcome& outcome, const std::string& text) {
  if (outcome.message().find(text) != std::string::npos) return true;
  return std::any_of(outcome.log.begin(), outcome.log.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace faults_test
