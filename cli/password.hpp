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

}  // namespace cli
