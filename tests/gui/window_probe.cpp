// The window program as main() runs it (app::run_window_program), with the
// tests' look-ups and browser in place of this PC's, for tests that start it
// as a process and signal it. Linux only.
//
//   window_probe PRINTER [--lines N] [--update NAME]
//
// Logs N numbered lines, then with --update starts the update of NAME on
// PRINTER, the browser hidden, as the button does. Standard error
// (unbuffered) tells the test where it stands: "ready" once those lines are
// logged, "phase NAME" as a run enters each phase. Standard output is the
// program's own: the log lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "app/window_program.hpp"
#include "tests/support/files.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string printer = argv[1];
  int lines = 0;
  std::string target;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--lines") == 0) lines = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--update") == 0) target = argv[i + 1];
  }

  QApplication application(argc, argv);
  app::WindowServices services;
  services.get_local_ip = [] { return std::string("10.20.30.40"); };
  services.get_installed_printer_ips = [printer] { return std::vector<std::string>{printer}; };
  services.run_options.browser_candidates =
      std::vector<host::BrowserLocation>{{"chromium", test_support::test_browser_path()}};
  services.run_options.on_phase = [](const char* phase) {
    std::fprintf(stderr, "phase %s\n", phase);
  };
  return app::run_window_program(application, std::move(services), [&](app::App& window) {
    for (int i = 1; i <= lines; ++i) window.log("채우기 줄 " + std::to_string(i));
    std::fprintf(stderr, "ready\n");
    if (target.empty()) return;
    // The inputs by their object names, as the window's tests find them.
    window.findChild<QLineEdit*>(QStringLiteral("target_name_var"))
        ->setText(QString::fromStdString(target));
    window.findChild<QLineEdit*>(QStringLiteral("admin_pw_var"))->setText(QStringLiteral("pw"));
    window.findChild<QCheckBox*>(QStringLiteral("headful_var"))->setChecked(false);
    window.on_update();
  });
}
