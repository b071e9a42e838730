// The program: the operator's window and nothing else. No arguments, no
// settings, no files.
#include <QApplication>

#include "app/main_window.hpp"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Log lines carry Korean text and symbols; the console shows them as UTF-8.
  SetConsoleOutputCP(CP_UTF8);
#endif
  QApplication application(argc, argv);
  app::App window;
  window.show();
  return application.exec();
}
