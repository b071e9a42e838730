#pragma once
// Stop requests: Ctrl-C, SIGTERM, SIGHUP (the terminal went away) and
// SIGQUIT on POSIX; Ctrl-C, Ctrl-Break and closing the console on Windows;
// and, in a fleet's member, the parent's word (request_stop). A request ends
// every browser of this process at once (browser::abort_all_browsers), from
// the handler itself; the program notices it afterwards, cleans up on its own
// thread and exits with status 130.
#include <functional>
#include <memory>

namespace cli {

// Installs the handlers; call once, before any browser starts or any thread
// waits in a StopListener. Never throws.
void install_stop_handlers() noexcept;

// What asked us to stop ("Ctrl-C", "SIGTERM", ...), or nullptr when nothing
// has. Safe from any thread.
const char* stop_request() noexcept;

inline bool stop_requested() noexcept {
  return stop_request() != nullptr;
}

// A stop request that no signal brought: `why` (a text that lives as long as
// the program) is named by stop_request() unless a request came first, and
// it ends every browser as a signal would. Safe from any thread.
void request_stop(const char* why) noexcept;

// Calls `on_stop` once, on a thread of its own, when a stop request arrives
// (at once when one already has), so that a thread blocked on other things
// can be woken. Without install_stop_handlers() no request reaches it.
class StopListener {
 public:
  // Throws std::system_error when no thread can be started.
  explicit StopListener(std::function<void()> on_stop);
  // Returns once `on_stop` has returned or will never be called.
  ~StopListener();
  StopListener(const StopListener&) = delete;
  StopListener& operator=(const StopListener&) = delete;

 private:
  struct Waiter;
  std::unique_ptr<Waiter> waiter_;
};

}  // namespace cli
