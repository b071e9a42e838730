#include "bench/run_flags.hpp"

#include <stdexcept>

namespace bench {

RunFlags parse_run_flags(int argc, char** argv, RunFlags flags,
                         const std::map<std::string, bool*>& switches) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (const auto found = switches.find(name); found != switches.end()) {
      *found->second = true;
      continue;
    }
    if (i + 1 >= argc) throw std::invalid_argument("missing value after " + name);
    const std::string value = argv[++i];
    if (name == "--printer")
      flags.printer = value;
    else if (name == "--action")
      flags.action = value;
    else if (name == "--target")
      flags.target = value;
    else if (name == "--server-ip")
      flags.server_ip = value;
    else if (name == "--admin")
      flags.admin = value;
    else if (name == "--password")
      flags.password = value;
    else if (name == "--runs")
      flags.runs = std::stoi(value);
    else if (name == "--browser")
      flags.browser = value;
    else
      throw std::invalid_argument("unknown option " + name);
  }
  if (flags.action && *flags.action != "update" && *flags.action != "delete") {
    throw std::invalid_argument("--action takes update or delete");
  }
  if (flags.runs < 1) throw std::invalid_argument("--runs takes a positive count");
  return flags;
}

RunPrinter run_printer(const RunFlags& flags) {
  RunPrinter printer;
  if (!flags.printer.empty()) {
    printer.address = flags.printer;
    printer.password = flags.password.value_or("");  // the factory default
    return printer;
  }
  printer_sim::Options options;
  options.password = flags.password.value_or("bench-pw");
  options.admin_id = flags.admin;
  printer.sim = std::make_unique<printer_sim::Simulator>(options);
  printer.sim->start();
  printer.address = printer.sim->address();
  printer.password = options.password;
  return printer;
}

}  // namespace bench
