#pragma once
// Stop requests for the window program: SIGTERM, SIGINT, SIGHUP and SIGQUIT
// (POSIX), and the end of the user's session (Qt's commitDataRequest; on
// Windows, WM_QUERYENDSESSION). A request ends every browser at once
// (browser::abort_all_browsers), so that a run under way fails fast and
// unwinds through its usual cleanup (browser ended, profile removed); the
// window then leaves its event loop (App::on_stop_request) and main()
// returns, so buffered standard output is written.
#include <functional>

namespace app {

// Installs the handlers. `on_request` is then called on the GUI thread,
// from the event loop, after a request. Once a request is made the window
// takes no more events during a run (UILogger::redraw), so a run is never
// interrupted by that call: it comes between runs, or inside a message
// box's loop. Call once, after the QApplication exists and before any
// browser starts. Never throws.
void install_stop_handlers(std::function<void()> on_request);

// Records a request (the first one counts) and ends every browser. `code`
// is a signal's number, or kSessionEnd. Async-signal-safe.
inline constexpr int kSessionEnd = -1;
void request_stop(int code) noexcept;

// What asked the program to stop ("SIGTERM", "세션 종료", ...), or nullptr
// when nothing has. Safe from any thread and from a signal handler.
const char* stop_request() noexcept;

// The program's exit status after a stop: 128 + the signal's number, 1 for
// the session's end.
int stop_exit_status() noexcept;

}  // namespace app
