#include "printer_sim/command_line.hpp"

#include <stdexcept>

#include "printer_sim/scenarios.hpp"

namespace printer_sim {

namespace {

int parse_number(const std::string& option, const std::string& text, int min, int max) {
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

}  // namespace

std::string usage_text() {
  std::string scenarios;
  for (const std::string& name : scenario_names()) scenarios += "\n  " + name;
  return "usage: printer-sim [--host 127.0.0.1] [--port N] [--scenario NAME]... [--password PW]\n"
         "                   [--admin-id ID] [--delay-ms N] [--session-timeout S]\n"
         "                   [--book-size N] [--away URL] [--tls | --tls-legacy]\n"
         "Serves a simulated printer web interface on loopback until SIGINT, SIGTERM\n"
         "or the end of standard input. --away: where the scenarios that lead elsewhere\n"
         "lead (default http://127.0.0.2 on this port). --tls: HTTPS with a self-signed\n"
         "certificate made at start, its SHA-256 fingerprint printed on the line after\n"
         "the address (with the scenario https-redirect, http stays on the port and\n"
         "the entry page leads to the https site on a port of its own); --tls-legacy:\n"
         "the same, but only TLS 1.0 and 1.1. Scenarios:" +
         scenarios + "\n";
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool has_value = false;
    if (const std::size_t eq = option.find('=');
        option.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = option.substr(eq + 1);
      option = option.substr(0, eq);
      has_value = true;
    }
    if (option == "--help" || option == "-h") {
      out.help = true;
      continue;
    }
    if (!has_value && (option == "--tls" || option == "--tls-legacy")) {
      out.options.tls = option == "--tls" ? Options::Tls::kOn : Options::Tls::kLegacy;
      continue;
    }
    const auto next = [&]() -> std::string {
      if (has_value) return value;
      if (i + 1 >= args.size()) throw std::invalid_argument(option + " needs a value");
      return args[++i];
    };
    if (option == "--host") {
      out.options.host = next();
    } else if (option == "--port") {
      out.options.port = parse_number(option, next(), 0, 65535);
    } else if (option == "--scenario") {
      out.options.scenarios.insert(next());
    } else if (option == "--password") {
      out.options.password = next();
    } else if (option == "--admin-id") {
      out.options.admin_id = next();
    } else if (option == "--delay-ms") {
      out.options.delay_ms = parse_number(option, next(), 0, 600000);
    } else if (option == "--session-timeout") {
      out.options.session_timeout_s = parse_number(option, next(), 0, 86400 * 365);
    } else if (option == "--book-size") {
      out.options.book_size = parse_number(option, next(), 0, 100000);
    } else if (option == "--away") {
      out.options.away_url = next();
    } else {
      throw std::invalid_argument("unknown option '" + option + "'");
    }
  }
  Scenarios::parse(out.options.scenarios);  // refuse unknown names now, not later
  return out;
}

}  // namespace printer_sim
