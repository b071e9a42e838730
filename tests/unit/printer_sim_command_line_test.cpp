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
  EXPECT_EQ(parse_command_line({"--tls"}).options.tls, Options::Tls::kOn);
  EXPECT_EQ(parse_command_line({"--tls-legacy"}).options.tls, Options::Tls::kLegacy);

  const CommandLine all =
      parse_command_line({"--host", "127.0.0.2", "--port=8080", "--scenario", "slow",
                          "--scenario=no-dialog", "--password", "p w", "--admin-id", "root",
                          "--delay-ms", "50", "--session-timeout", "7", "--book-size", "2000"});
  EXPECT_EQ(all.options.host, "127.0.0.2");
  EXPECT_EQ(all.options.port, 8080);
  EXPECT_EQ(all.options.scenarios, (std::set<std::string>{"slow", "no-dialog"}));
  EXPECT_EQ(all.options.password, "p w");
  EXPECT_EQ(all.options.admin_id, "root");
  EXPECT_EQ(all.options.delay_ms, 50);
  EXPECT_EQ(all.options.session_timeout_s, 7);
  EXPECT_EQ(all.options.book_size, 2000);
  EXPECT_FALSE(all.help);
  EXPECT_TRUE(parse_command_line({"--help"}).help);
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
  };
  for (const auto& args : bad) {
    EXPECT_THROW(parse_command_line(args), std::invalid_argument) << args[0];
  }
  try {
    parse_command_line({"--scenario", "no-such-thing"});
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("no-such-thing"), std::string::npos);
  }
}

}  // namespace
}  // namespace printer_sim
