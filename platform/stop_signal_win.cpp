#include "platform/stop_signal.hpp"

namespace platform {

// The console's events have names of their own where they are handled.
const char* stop_signal_name(int) noexcept {
  return "signal";
}

}  // namespace platform
