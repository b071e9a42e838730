/*
 * Answers questions about processes from the platform layer's process data, adding the selection
 * and the text form that tests compare.
 */
#include "tests/support/automation_processes.hpp"

#include "platform/processes.hpp"

#include <unistd.h>

namespace automation_test {

bool process_exists(long pid) {
  return platform::process_state(pid) != platform::ProcessState::kGone;
}

std::vector<std::string> children_named(const std::string& prefix, bool zombies) {
  std::vector<std::string> found;
  const long self = static_cast<long>(::getpid());
  for (const auto& p : platform::list_processes()) {
    // rfind at position 0 is a starts-with test: "chrom" takes "chromium" but not "my-chrom". The
    // last condition drops live children when zombies are wanted, and zombies when they are not.
    if (p.parent != self || p.name.rfind(prefix, 0) != 0 || (p.state == 'Z') != zombies) continue;
    found.push_back(std::to_string(p.pid) + " (" + p.name + ") " + p.state);
  }
  return found;
}

std::vector<long> processes_mentioning(const std::string& text) {
  return platform::processes_mentioning(text);
}

std::string command_line(long pid) {
  return platform::process_command_line(pid);
}

}  // namespace automation_test
