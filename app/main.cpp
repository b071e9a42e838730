// The program: the operator's window and nothing else. No arguments, no
// settings, no files.
#include <QApplication>

#include "app/qt_translation.hpp"
#include "app/window_program.hpp"

#ifdef _WIN32
#include <string_view>

#include "app/windows/console_control.hpp"
#include "browser/process/abort.hpp"
#include "platform/console_output.hpp"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // A GUI-subsystem program has no console of its own; the log lines still
  // reach the console or file it was started with, and that console's keys
  // and close must not end a run without its cleanup.
  platform::connect_console_output();
  app::windows::install_console_control([] { browser::abort_all_browsers(); });
#endif
  QApplication application(argc, argv);
  app::install_qt_korean(application);
  app::WindowServices services = app::default_window_services();
#ifdef _WIN32
  // From the browser's launch to the run's end, cleanup included.
  services.run_options.on_phase = [](const char* phase) {
    if (std::string_view(phase) == "launch") app::windows::console_run_started();
    if (std::string_view(phase) == "done") app::windows::console_run_ended();
  };
#endif
  return app::run_window_program(application, std::move(services));
}
