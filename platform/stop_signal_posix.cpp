/*
 * Picks a string literal with a switch, so the result needs no freeing and stays valid for the
 * whole run.
 */
#include "platform/stop_signal.hpp"

#include <signal.h>

namespace platform {

const char* stop_signal_name(int signal_number) noexcept {
  switch (signal_number) {
    case SIGINT:
      return "Ctrl-C(SIGINT)";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "signal";
  }
}

}  // namespace platform
