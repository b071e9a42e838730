#include "platform/windows_api.hpp"

#include <atomic>

#include "browser/abort.hpp"
#include "cli/interrupt.hpp"

namespace cli {

namespace {

constexpr DWORD kNone = 0xFFFFFFFF;
std::atomic<DWORD> received{kNone};

// Runs on a thread of its own that Windows starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  DWORD none = kNone;
  received.compare_exchange_strong(none, event);
  browser::abort_all_browsers();
  // Handled: the main thread cleans up and exits. For a closing console
  // Windows ends the process soon after this returns; the browsers' jobs end
  // with it.
  return TRUE;
}

}  // namespace

void install_stop_handlers() noexcept {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

const char* stop_request() noexcept {
  switch (received.load()) {
    case kNone:
      return nullptr;
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "console closed";
    default:
      return "system shutdown";
  }
}

}  // namespace cli
