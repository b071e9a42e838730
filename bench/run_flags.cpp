/*
 * Turns command-line options into the settings of whole runs, and those settings into a printer to
 * run against. The options are bound by reference to the caller's RunFlags, so that object must
 * outlive the parsing, and the printer is chosen from it only afterwards. A simulator started here
 * is owned by the returned RunPrinter and must be kept as long as runs use its address.
 */
#include "bench/run_flags.hpp"

namespace bench {

void add_run_flags(Flags& flags, RunFlags& run) {
  flags.add_option("--printer", run.printer, "the printer; default: a simulator started here")
      ->type_name("HOST:PORT");
  // The callback runs only when the option is given, so the optional stays empty otherwise and the
  // caller can choose the action per run.
  flags
      .add_option_function<std::string>(
          "--action", [&run](const std::string& action) { run.action = action; },
          "update or delete; default: they alternate")
      ->check(CLI::IsMember({"update", "delete"}));
  flags.add_option("--target", run.target, "the entry's name")->capture_default_str();
  flags.add_option("--server-ip", run.server_ip, "the new server address")->capture_default_str();
  flags.add_option("--admin", run.admin, "the administrator's ID")->capture_default_str();
  flags.add_option_function<std::string>(
      "--password", [&run](const std::string& password) { run.password = password; },
      "the administrator's password");
  flags.add_option("--runs", run.runs, "how many runs, at least one")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& text) {
            // An empty result means the text is accepted; "0", "-3" and "abc" all get the message.
            int runs = 0;
            return CLI::detail::lexical_cast(text, runs) && runs > 0 ? std::string()
                                                                     : "takes a positive count";
          },
          ""))
      ->capture_default_str();
  flags.add_option("--browser", run.browser, "the browser; default: this PC's")->type_name("PATH");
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
