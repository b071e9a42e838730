/*
 * Runs an action with hooks and a log that merely collect what happens, and returns it with the
 * text of the runtime error that ended the run.
 */
#include "tests/support/automation_early_failure.hpp"

#include <filesystem>
#include <stdexcept>

#include "tests/support/automation_recording_log.hpp"

namespace test_support {

EarlyFailure run_failing_before_launch(automation::RunOptions options) {
  EarlyFailure seen;
  // `options` is this function's own copy, so replacing its hooks leaves the caller's alone.
  options.on_launch = [&](long, const std::filesystem::path&) { seen.launched = true; };
  options.on_phase = [&](const char* phase) { seen.phases.emplace_back(phase); };
  RecordingLog log;
  try {
    automation::run_action("127.0.0.1:9", "admin", "pw", "update", "scan", "10.0.0.1", false, log,
                           options);
  } catch (const std::runtime_error& e) {
    seen.error = e.what();
  }
  seen.log = log.lines();
  return seen;
}

}  // namespace test_support
