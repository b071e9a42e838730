#include "platform/windows_api.hpp"

#include <atomic>
#include <system_error>
#include <thread>

#include "browser/process/abort.hpp"
#include "cli/interrupt.hpp"

namespace cli {

namespace {

constexpr DWORD kNone = 0xFFFFFFFF;
std::atomic<DWORD> received{kNone};
std::atomic<const char*> requested{nullptr};

// Signalled once a stop request has arrived, for every listener.
HANDLE stop_event = nullptr;

void ring() noexcept {
  if (stop_event != nullptr) SetEvent(stop_event);
}

// Runs on a thread of its own that Windows starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  DWORD none = kNone;
  received.compare_exchange_strong(none, event);
  browser::abort_all_browsers();
  ring();
  // Handled: the main thread cleans up and exits. For a closing console
  // Windows ends the process soon after this returns; the browsers' jobs end
  // with it.
  return TRUE;
}

}  // namespace

void install_stop_handlers() noexcept {
  stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

const char* stop_request() noexcept {
  switch (received.load()) {
    case kNone:
      return requested.load();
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

void request_stop(const char* why) noexcept {
  const char* none = nullptr;
  requested.compare_exchange_strong(none, why);
  browser::abort_all_browsers();
  ring();
}

struct StopListener::Waiter {
  HANDLE cancel = nullptr;
  std::thread thread;
};

StopListener::StopListener(std::function<void()> on_stop) : waiter_(std::make_unique<Waiter>()) {
  waiter_->cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (waiter_->cancel == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateEvent");
  }
  waiter_->thread = std::thread([cancel = waiter_->cancel, on_stop = std::move(on_stop)] {
    const HANDLE events[2] = {cancel, stop_event};
    const DWORD count = stop_event != nullptr ? 2 : 1;
    if (WaitForMultipleObjects(count, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) on_stop();
  });
}

StopListener::~StopListener() {
  SetEvent(waiter_->cancel);
  waiter_->thread.join();
  CloseHandle(waiter_->cancel);
}

}  // namespace cli
