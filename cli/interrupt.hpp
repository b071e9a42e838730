#pragma once
// Stop requests: Ctrl-C, SIGTERM, SIGHUP (the terminal went away) and
// SIGQUIT on POSIX; Ctrl-C, Ctrl-Break and closing the console on Windows. A
// request ends every browser of this process at once
// (browser::abort_all_browsers), from the handler itself; the program
// notices it afterwards, cleans up on its own thread and exits with status
// 130.
namespace cli {

// Installs the handlers; call once, before any browser starts. Never throws.
void install_stop_handlers() noexcept;

// What asked us to stop ("Ctrl-C", "SIGTERM", ...), or nullptr when nothing
// has. Safe from any thread.
const char* stop_request() noexcept;

inline bool stop_requested() noexcept {
  return stop_request() != nullptr;
}

}  // namespace cli
