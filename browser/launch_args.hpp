#pragma once
// The browser's command line for an automated run.
#include <filesystem>
#include <string>
#include <vector>

namespace browser::detail {

struct LaunchArgsInput {
  std::filesystem::path profile_dir;
  bool headless = true;
  bool running_as_root = false;  // Linux refuses its sandbox to root
  std::vector<std::string> extra_args;
  // Last, so that no extra switch overrides them: where requests may go.
  std::vector<std::string> origin_args;
  // Public-key pins of certificates to accept whatever their issuer
  // (LaunchOptions::trusted_key_pins).
  std::vector<std::string> key_pins;
};

// Every switch but the one that hands over the protocol pipes.
std::vector<std::string> browser_launch_args(const LaunchArgsInput& input);

}  // namespace browser::detail
