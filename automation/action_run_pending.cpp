// Temporary: lets the window link while the action run is being built.
#include "automation/action_run.hpp"

#include <stdexcept>

namespace automation {
void run_action(const std::string&, const std::string&, const std::string&, const std::string&,
                const std::string&, const std::string&, bool, Log&, const RunOptions&) {
  throw std::runtime_error("run_action is not built yet");
}
}  // namespace automation
