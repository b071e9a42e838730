// The tool's window against a printer simulator inside this process, whose
// address is the only printer offered.
//
//   tavemir-demo [--https]            open the window for a person to use
//   tavemir-demo --autopilot [--screenshots DIR] [--hidden-browser] [--https]
//                                     one update and one deletion through the
//                                     window's buttons; exit 0 only if both
//                                     succeeded and the simulator shows them;
//                                     --hidden-browser unticks "브라우저 표시"
//   --https: the printer leads from http to https with a certificate of its
//   own, as printers set to encrypted connections do (the autopilot trusts it
//   when asked).
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include "app/demo/autopilot.hpp"
#include "app/demo/scripted_boxes.hpp"
#include "app/main_window.hpp"
#include "app/qt_translation.hpp"
#include "host/host_discovery.hpp"
#include "printer_sim/simulator.hpp"

namespace {

constexpr char kAdminId[] = "admin";
constexpr char kPassword[] = "demo-1234";
const app::demo::DemoEntries kEntries{"데모 스캔(회계팀)", "데모 삭제용 주소"};

struct Arguments {
  bool autopilot = false;
  bool hidden_browser = false;
  bool https = false;
  std::filesystem::path screenshots = ".";
  bool valid = true;
};

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--autopilot") == 0) {
      arguments.autopilot = true;
    } else if (std::strcmp(argv[i], "--hidden-browser") == 0) {
      arguments.hidden_browser = true;
    } else if (std::strcmp(argv[i], "--https") == 0) {
      arguments.https = true;
    } else if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc) {
      arguments.screenshots = argv[++i];
    } else {
      arguments.valid = false;
    }
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parse(argc, argv);
  if (!arguments.valid) {
    std::cerr << "usage: tavemir-demo [--autopilot [--screenshots DIR] [--hidden-browser]] "
                 "[--https]\n";
    return 2;
  }

  printer_sim::Options options;
  options.admin_id = kAdminId;
  options.password = kPassword;
  if (arguments.https) {
    options.tls = printer_sim::Options::Tls::kOn;
    options.scenarios = {"https-redirect"};
  }
  printer_sim::Simulator sim(options);
  sim.add_entry({kEntries.to_update, "SMB", "192.168.0.50", "/scan/accounting"});
  sim.add_entry({kEntries.to_delete, "SMB", "192.168.0.51", "/scan/old"});
  sim.start();

  if (!arguments.autopilot) {
    // The demo's own printer; its password is made up for the demo, and
    // printed here so that a person can log in. The tool never prints one.
    std::cout << "Printer simulator: " << sim.base_url() << "\n";
    if (arguments.https) {
      std::cout << "  leads to " << sim.https_url() << ", certificate SHA-256 fingerprint:\n"
                << "  " << sim.certificate_fingerprint() << "\n";
    }
    std::cout << "  admin ID: " << kAdminId << "\n"
              << "  password: " << kPassword << "\n"
              << "  try the entries \"" << kEntries.to_update << "\" (update) and \""
              << kEntries.to_delete << "\" (delete)\n"
              << std::endl;
  }

  QApplication application(argc, argv);
  app::install_qt_korean(application);
  app::WindowServices services;
  services.get_local_ip = [] { return host::get_local_ip(); };
  services.get_installed_printer_ips = [&sim] { return std::vector<std::string>{sim.address()}; };
  std::shared_ptr<app::demo::ScriptedBoxes> boxes;
  if (arguments.autopilot) {
    boxes = std::make_shared<app::demo::ScriptedBoxes>(arguments.screenshots);
    services.boxes = boxes;
  }

  app::App window(std::move(services));
  window.show();
  if (!arguments.autopilot) return application.exec();
  if (arguments.hidden_browser) {
    window.findChild<QCheckBox*>(QStringLiteral("headful_var"))->setChecked(false);
  }

  QTimer::singleShot(0, &window, [&] {
    const bool ok =
        app::demo::run_autopilot(window, *boxes, sim, kEntries, kPassword, arguments.screenshots);
    std::cout << (ok ? "demo: PASSED" : "demo: FAILED") << std::endl;
    application.exit(ok ? 0 : 1);
  });
  return application.exec();
}
