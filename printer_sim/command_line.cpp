/*
 * Turns the program's arguments into a CommandLine by means of CLI11. describe binds every option
 * to the fields of one CommandLine, and both the parser and the help text use it, so the two
 * cannot drift apart. Parsing writes straight into those fields; leftover arguments and scenario
 * names are checked afterwards. Errors reach the caller as std::invalid_argument.
 */
#include "printer_sim/command_line.hpp"

#include <CLI/CLI.hpp>
#include <stdexcept>

#include "printer_sim/scenarios.hpp"

namespace printer_sim {

namespace {

// Digits only (no sign, no spaces), so that a typo is never read as a number.
int parse_number(const std::string& option, const std::string& text, int min, int max) {
  // Nine digits at most keep the value within 999999999, so std::stoi cannot overflow an int. The
  // range check below can then work on a plain int.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument(option + " needs a number, got '" + text + "'");
  }
  const int value = std::stoi(text);
  if (value < min || value > max) {
    throw std::invalid_argument(option + " must lie between " + std::to_string(min) + " and " +
                                std::to_string(max));
  }
  return value;
}

// Reads the option as text so that parse_number, not the library's own conversion, decides what a
// number is. The callback refers to value, which must therefore outlive the parse; option is
// copied because callers pass a temporary string.
void add_number(CLI::App& app, const std::string& option, int& value, int min, int max,
                const std::string& what) {
  app.add_option_function<std::string>(
         option,
         [&value, option, min, max](const std::string& text) {
           value = parse_number(option, text, min, max);
         },
         what)
      ->type_name("N")
      ->default_str(std::to_string(value));
}

// The options, read into `out`; `out` also gives the defaults shown.
void describe(CLI::App& app, CommandLine& out) {
  Options& options = out.options;
  // Our own help flag: --help is reported, not acted on, and the rest of the
  // line is still checked.
  app.set_help_flag();
  // A value given twice keeps the last, as the scripts expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Unknown arguments are reported below, in our own words.
  app.allow_extras();
  app.add_flag("-h,--help", out.help, "print this text and exit");
  app.add_option("--host", options.host, "loopback address to serve on")->capture_default_str();
  add_number(app, "--port", options.port, 0, 65535, "port to serve on; 0: any free port");
  app.add_option_function<std::vector<std::string>>(
         "--scenario",
         [&options](const std::vector<std::string>& names) {
           // Adds to the set, so a scenario named twice counts once.
           options.scenarios.insert(names.begin(), names.end());
         },
         "a scenario (below); may be given several times")
      ->type_name("NAME")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--password", options.password, "the administrator's password (default empty)")
      ->type_name("PW");
  app.add_option("--admin-id", options.admin_id, "the administrator's ID")
      ->type_name("ID")
      ->capture_default_str();
  add_number(app, "--delay-ms", options.delay_ms, 0, 600000,
             "how long the scenario slow delays each page");
  add_number(app, "--session-timeout", options.session_timeout_s, 0, 86400 * 365,
             "idle seconds before the admin session expires; 0: never");
  add_number(app, "--book-size", options.book_size, 0, 100000,
             "at least this many address book entries");
  app.add_option("--away", options.away_url,
                 "where the scenarios that lead elsewhere lead (default http://127.0.0.2 on this "
                 "port)")
      ->type_name("URL");
  CLI::Option* tls = app.add_flag_callback(
      "--tls", [&options] { options.tls = Options::Tls::kOn; },
      "HTTPS with a self-signed certificate made at start, its SHA-256 fingerprint printed on "
      "the line after the address");
  CLI::Option* legacy = app.add_flag_callback(
      "--tls-legacy", [&options] { options.tls = Options::Tls::kLegacy; },
      "the same, but only TLS 1.0 and 1.1");
  // A flag can otherwise be given a value; this refuses forms such as --tls=false.
  for (CLI::Option* flag : {tls, legacy}) flag->disable_flag_override();
  tls->excludes(legacy);

  std::string scenarios;
  // The list comes from scenario_names, so a new scenario shows up in the help without a change
  // here.
  for (const std::string& name : scenario_names()) scenarios += "\n  " + name;
  app.description(
      "Serves a simulated printer web interface on loopback until SIGINT, SIGTERM or the end "
      "of standard input.");
  app.footer(
      "With --tls and the scenario https-redirect, http stays on the port and the entry page "
      "leads to the https site on a port of its own.\nScenarios:" +
      scenarios);
}

}  // namespace

std::string usage_text() {
  CommandLine defaults;
  CLI::App app("", "printer-sim");
  // A freshly made CommandLine supplies the default values that the help prints.
  describe(app, defaults);
  return app.help();
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  // Must be declared before app, whose options hold references to its fields.
  CommandLine out;
  CLI::App app("", "printer-sim");
  describe(app, out);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // Only the library's own errors need converting; what parse_number throws is already a
    // std::invalid_argument and passes this handler by.
    throw std::invalid_argument(error.what());
  }
  // Only the first leftover is reported. An option is named without its value: "--prot=80" is
  // reported as '--prot'.
  if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
    const std::string& first = extra.front();
    if (first.rfind("-", 0) == 0) {
      throw std::invalid_argument("unknown option '" + first.substr(0, first.find('=')) + "'");
    }
    throw std::invalid_argument("unexpected argument '" + first + "'");
  }
  Scenarios::parse(out.options.scenarios);  // refuse unknown names now, not later
  return out;
}

}  // namespace printer_sim
