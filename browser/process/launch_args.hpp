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
};

// The switch by which the browser accepts certificates with these public keys
// (LaunchOptions::trusted_key_pins) whatever their issuer. Honoured only with
// a profile of our own (--user-data-dir, always here); certificates with
// other keys are checked as ever.
std::string trusted_key_pins_switch(const std::vector<std::string>& pins);

// Every switch but the one that hands over the protocol pipes.
std::vector<std::string> browser_launch_args(const LaunchArgsInput& input);

}  // namespace browser::detail
