#pragma once
// The platform's part of the stop requests (stop_request.hpp).
#include <functional>

namespace app::detail {

// POSIX: handlers for SIGTERM, SIGINT, SIGHUP and SIGQUIT that call
// request_stop() and wake the event loop, which then calls `on_request`.
// Windows: nothing (its console's events have their own handler,
// app/windows/console_control.hpp). Never throws.
void install_stop_signals(std::function<void()> on_request);

}  // namespace app::detail
