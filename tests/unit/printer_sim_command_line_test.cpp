/*
 * Checks how a list of argument strings turns into the simulator's options, or into
 * std::invalid_argument when it cannot. The first test reads the resulting struct: the defaults of
 * an empty list, then options with their values given both as the next argument and after an
 * equals sign. The second feeds in lists that must be refused, and then compares the wording of
 * the errors, since that text tells the user which option or argument was wrong.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "printer_sim/command_line.hpp"

namespace printer_sim {
namespace {

TEST(PrinterSimCommandLine, DefaultsAndEveryOption) {
  const CommandLine none = parse_command_line({});
  EXPECT_EQ(none.options.host, "127.0.0.1");
  EXPECT_EQ(none.options.port, 0);
  EXPECT_EQ(none.options.delay_ms, 300);
  EXPECT_TRUE(none.options.scenarios.empty());
  EXPECT_EQ(none.options.tls, Options::Tls::kOff);
  // The two TLS options set one three-valued field, which is why giving both is refused below
  // while repeating the same one is accepted.
  EXPECT_EQ(parse_command_line({"--tls"}).options.tls, Options::Tls::kOn);
  EXPECT_EQ(parse_command_line({"--tls-legacy"}).options.tls, Options::Tls::kLegacy);

  const CommandLine all = parse_command_line(
      {"--host", "127.0.0.2", "--port=8080", "--scenario", "slow", "--scenario=no-dialog",
       "--password", "p w", "--admin-id", "root", "--delay-ms", "50", "--session-timeout", "7",
       "--book-size", "2000", "--away", "http://127.0.0.1:9"});
  EXPECT_EQ(all.options.host, "127.0.0.2");
  EXPECT_EQ(all.options.port, 8080);
  EXPECT_EQ(all.options.scenarios, (std::set<std::string>{"slow", "no-dialog"}));
  EXPECT_EQ(all.options.password, "p w");
  EXPECT_EQ(all.options.admin_id, "root");
  EXPECT_EQ(all.options.delay_ms, 50);
  EXPECT_EQ(all.options.session_timeout_s, 7);
  EXPECT_EQ(all.options.book_size, 2000);
  EXPECT_EQ(all.options.away_url, "http://127.0.0.1:9");
  EXPECT_FALSE(all.help);
  EXPECT_TRUE(parse_command_line({"--help"}).help);
  // Help does not end the parsing: options after it are still read, and an unknown one after
  // --help is refused in the next test.
  EXPECT_TRUE(parse_command_line({"-h", "--port", "1"}).help);
  // Given twice, the last one counts.
  const CommandLine twice = parse_command_line(
      {"--port", "1", "--port=2", "--host", "127.0.0.3", "--host", "127.0.0.4", "--tls", "--tls"});
  EXPECT_EQ(twice.options.port, 2);
  EXPECT_EQ(twice.options.host, "127.0.0.4");
  EXPECT_EQ(twice.options.tls, Options::Tls::kOn);
}

TEST(PrinterSimCommandLine, RefusesBadInput) {
  const std::vector<std::vector<std::string>> bad = {
      {"--scenario", "no-such-thing"},
      {"--port", "70000"},
      {"--tls=yes"},
      {"--port", "-1"},
      {"--port", "12a"},
      {"--port"},
      {"--delay-ms", ""},
      {"--book-size", "100001"},
      {"--verbose"},
      {"stray"},
      {"--port", "8080", "stray"},
      {"--scenario", "slow", "no-dialog"},  // one name per --scenario
      {"--tls", "--tls-legacy"},
      {"--help", "--verbose"},
  };
  for (const auto& args : bad) {
    EXPECT_THROW(parse_command_line(args), std::invalid_argument) << args[0];
  }
  // Turns the outcome into a string, so that input wrongly accepted shows up as "accepted" in the
  // failed comparison. An exception of another type is not caught here and fails the test.
  const auto message = [](const std::vector<std::string>& args) -> std::string {
    try {
      parse_command_line(args);
    } catch (const std::invalid_argument& error) {
      return error.what();
    }
    return "accepted";
  };
  EXPECT_NE(message({"--scenario", "no-such-thing"}).find("no-such-thing"), std::string::npos);
  EXPECT_EQ(message({"--port", "12a"}), "--port needs a number, got '12a'");
  EXPECT_EQ(message({"--delay-ms=700000"}), "--delay-ms must lie between 0 and 600000");
  // The message names the option without its =1 part.
  EXPECT_EQ(message({"--frobnicate=1"}), "unknown option '--frobnicate'");
  EXPECT_EQ(message({"--password", "pw", "stray"}), "unexpected argument 'stray'");
}

}  // namespace
}  // namespace printer_sim
