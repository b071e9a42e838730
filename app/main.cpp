// The program: the operator's window and nothing else. No arguments, no
// settings, no files.
#include <QApplication>

#include "app/main_window.hpp"
#include "app/qt_translation.hpp"

#ifdef _WIN32
#include "app/windows/console_output.hpp"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // A GUI-subsystem program has no console of its own; the log lines still
  // reach the console or file it was started with.
  app::windows::connect_console_output();
#endif
  QApplication application(argc, argv);
  app::install_qt_korean(application);
  app::App window;
  window.show();
  return application.exec();
}
