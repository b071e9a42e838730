#pragma once
// The window program from its start to its end: the stop handlers, the
// window, the event loop. main() and the tests' copy of the program share it.
#include <functional>

#include <QApplication>

#include "app/main_window.hpp"
#include "app/window_services.hpp"

namespace app {

// Installs the stop handlers (stop_request.hpp), shows the window, calls
// `once_shown` from the event loop once, and runs the loop until the window
// is closed or a stop request ends it (at once between runs, else once the
// run has cleaned up). Returns the program's exit status: the event loop's,
// or stop_exit_status() after a stop request.
int run_window_program(QApplication& application, WindowServices services,
                       const std::function<void(App&)>& once_shown = {});

}  // namespace app
