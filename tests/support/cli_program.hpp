#pragma once
// tavemir-cli of this build, as a script starts it: standard input a pipe
// closed at once (never a terminal), this process's environment. Header-only.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_program.hpp"
#include "tests/support/files.hpp"

namespace test_support {

inline ProgramLaunch tavemir_cli(std::vector<std::string> args) {
  ProgramLaunch request;
  request.program = test_bin_dir() / "tavemir-cli";
  request.args = std::move(args);
  request.input = "";
  return request;
}

}  // namespace test_support
