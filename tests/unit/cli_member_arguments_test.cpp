// A fleet's member is this program again, for one printer: its arguments
// must say to it everything the parent was told, and never the password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/fleet.hpp"

namespace {

TEST(CliMemberArguments, TheMemberIsToldEveryInputOfTheRunButThePassword) {
  cli::RunInputs inputs;
  inputs.command = cli::Command::kUpdate;
  inputs.admin_id = "-admin";
  inputs.password = "s3cret-pw";
  inputs.target_name = "--scan";  // a value that looks like an option stays a value
  inputs.server_ip = "10.0.0.9";
  inputs.headful = true;
  // As the parser keeps them: upper case, colons between the bytes.
  const auto fingerprint = [](const std::string& byte) {
    std::string out = byte;
    for (int i = 1; i < 32; ++i) out += ":" + byte;
    return out;
  };
  inputs.trusted_certificates = {fingerprint("C4"), fingerprint("0A")};

  const auto args = cli::member_arguments(inputs, "https://printer.local:8443");
  for (const auto& arg : args) EXPECT_EQ(arg.find("s3cret-pw"), std::string::npos) << arg;

  const cli::ParsedCommandLine parsed = cli::parse_command_line(args);
  ASSERT_EQ(parsed.outcome, cli::ParsedCommandLine::Outcome::kRun) << parsed.text;
  const cli::Request& request = parsed.request;
  EXPECT_EQ(request.command, cli::Command::kUpdate);
  EXPECT_EQ(request.printers, std::vector<std::string>{"https://printer.local:8443"});
  EXPECT_EQ(request.admin_id, "-admin");
  EXPECT_EQ(request.target_name, "--scan");
  EXPECT_EQ(request.server_ip, "10.0.0.9");
  EXPECT_TRUE(request.headful);
  EXPECT_TRUE(request.password_stdin);
  EXPECT_TRUE(request.fleet_member);
  EXPECT_EQ(request.jobs, 1);
  EXPECT_EQ(request.trusted_certificates, inputs.trusted_certificates);
}

}  // namespace
