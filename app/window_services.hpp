#pragma once
// What the window takes from outside itself. The program uses the defaults;
// tests and the demo replace them. None of it shows in the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/message_boxes.hpp"
#include "automation/action_run.hpp"
#include "host/printer_ports.hpp"

namespace app {

struct WindowServices {
  // This PC's IPv4 address, or "". Blocks until known.
  std::function<std::string()> get_local_ip;
  // The printer ports' addresses, sorted, possibly none, and why the look-up
  // failed if it did. Blocks until known. A plain list converts.
  std::function<host::PortQuery()> get_installed_printer_ips;
  // Null: Qt's modal boxes over the window.
  std::shared_ptr<MessageBoxes> boxes;
  // Passed to every run; empty for the program.
  automation::RunOptions run_options;
};

// Host discovery for the look-ups, modal boxes, no run options.
WindowServices default_window_services();

}  // namespace app
