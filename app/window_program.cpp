#include "app/window_program.hpp"

#include <QTimer>

#include "app/stop_request.hpp"

namespace app {

int run_window_program(QApplication& application, WindowServices services,
                       const std::function<void(App&)>& once_shown) {
  App* window_shown = nullptr;
  install_stop_handlers([&window_shown] {
    if (window_shown != nullptr) window_shown->on_stop_request();
  });
  App window(std::move(services));
  // A request while the window was being built: no loop to leave yet.
  if (stop_request() != nullptr) return stop_exit_status();
  window_shown = &window;
  window.show();
  if (once_shown) QTimer::singleShot(0, &window, [&] { once_shown(window); });
  const int status = application.exec();
  window_shown = nullptr;
  return stop_request() != nullptr ? stop_exit_status() : status;
}

}  // namespace app
