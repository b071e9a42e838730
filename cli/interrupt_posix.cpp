#include <signal.h>

#include <atomic>

#include "browser/abort.hpp"
#include "cli/interrupt.hpp"
#include "platform/stop_signal.hpp"

namespace cli {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe only: an atomic store and kill system calls.
extern "C" void on_stop_signal(int signal_number) {
  int none = 0;
  received.compare_exchange_strong(none, signal_number);
  browser::abort_all_browsers();
}

}  // namespace

void install_stop_handlers() noexcept {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read from the terminal must return so that a prompt
  // can give up.
  action.sa_flags = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaction(signal_number, &action, nullptr);
}

const char* stop_request() noexcept {
  const int signal_number = received.load();
  return signal_number == 0 ? nullptr : platform::stop_signal_name(signal_number);
}

}  // namespace cli
