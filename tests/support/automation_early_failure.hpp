#pragma once
// A run that is meant to fail before its browser starts (no browser found,
// every one barred by policy): what it left behind.
#include <string>
#include <vector>

#include "automation/action_run.hpp"

namespace test_support {

struct EarlyFailure {
  std::string error;  // the std::runtime_error's text; empty if none was thrown
  std::vector<std::string> log;
  bool launched = false;
  std::vector<std::string> phases;
};

// Runs an update against an address nothing answers, with `options` (whose
// on_launch and on_phase it replaces to watch the run). Any exception other
// than std::runtime_error passes through.
EarlyFailure run_failing_before_launch(automation::RunOptions options);

}  // namespace test_support
