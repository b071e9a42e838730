#pragma once
// tavemir-cli from its arguments to its exit status, on top of the platform's
// start-up (main.cpp).
#include <optional>
#include <string>
#include <vector>

namespace cli {

// `args` after the program's name, UTF-8; `environment_password` what
// take_password_from_environment() found. Writes results to standard output,
// the log and messages to standard error. Returns the exit status: 0 every
// run succeeded, 1 one or more failed (or the deletion was not confirmed), 2
// bad usage, 130 stopped by a stop request. Blocks for the runs.
int run_program(const std::vector<std::string>& args,
                const std::optional<std::string>& environment_password);

}  // namespace cli
