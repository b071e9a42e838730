#pragma once
// Where the administrator's password comes from. Never from the command line,
// and never written anywhere by this program.
#include <optional>
#include <string>

namespace cli {

inline constexpr char kPasswordVariable[] = "TAVEMIR_PASSWORD";

// The value of TAVEMIR_PASSWORD, if set, removed from this process's
// environment in the same call, so that no browser or helper started later
// inherits it. On Linux its bytes in the environment block the process
// started with are overwritten too, so /proc/<pid>/environ no longer shows
// it; on Windows the C runtime's copies are overwritten and the variable is
// removed from the process's block (password_win.cpp). Call first thing in
// main, before any thread starts. Never throws but std::bad_alloc.
std::optional<std::string> take_password_from_environment();

// The password for this command's runs, or why there is none.
struct PasswordSource {
  enum class Outcome {
    kRead,     // `password` holds it
    kStopped,  // a stop request came while it was being asked for
    kMissing,  // `problem` says why, for a usage error; never the password
  };
  Outcome outcome = Outcome::kMissing;
  std::string password;
  std::string problem;
};

// The password, from the first source there is: with `from_stdin`
// (--password-stdin) the first line of standard input, asked for without
// echo when standard input is a terminal; else `environment_password`
// (take_password_from_environment); else asked for without echo on the
// terminal on standard input. A fleet's member that read it from a pipe then
// watches the rest of that pipe for its parent's stop (fleet_member.hpp).
// Blocks while the operator types.
PasswordSource take_password(bool from_stdin, bool fleet_member,
                             const std::optional<std::string>& environment_password);

}  // namespace cli
