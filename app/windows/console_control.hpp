#pragma once
// The console's control events for the window program. Attached to the
// console it was started from (platform/console_output.hpp), it receives that
// console's Ctrl+C, Ctrl+Break and close, whose default is to end the process
// at once: in a run, that would leave the browser's profile behind and the
// printer's single administrator session taken. Windows only.
#include <chrono>
#include <functional>

namespace app::windows {

// Installs the handler. `end_run` is called on the handler's own thread when
// the console closes during a run; it must make the run fail at once (end
// its browsers), so that the run unwinds through its normal cleanup while
// the handler waits. Call once, before the first run. Never throws.
void install_console_control(std::function<void()> end_run) noexcept;

// The window's run begins or has ended (every way out included).
void console_run_started() noexcept;
void console_run_ended() noexcept;

// What the handler does with one event (exposed for tests):
//  - Ctrl+C, Ctrl+Break during a run: ignored (TRUE); otherwise the
//    default (FALSE), which ends the program;
//  - the console closing during a run: end_run, then wait up to
//    `cleanup_bound` for the run to end before Windows ends the process
//    (it allows about 5 s); otherwise the default.
// Returns the handler's answer: true if the event was handled.
bool handle_console_event(unsigned long event,
                          std::chrono::milliseconds cleanup_bound = std::chrono::milliseconds(4500));

}  // namespace app::windows
