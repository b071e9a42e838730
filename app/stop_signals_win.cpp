#include "app/stop_signals.hpp"

namespace app::detail {

// The console the window may be attached to has its own handler
// (app/windows/console_control.hpp); the session's end comes through Qt.
void install_stop_signals(std::function<void()>) {}

}  // namespace app::detail
