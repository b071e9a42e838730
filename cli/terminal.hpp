#pragma once
// Standard input as the operator's terminal, and as a script's pipe.
#include <optional>
#include <string>

namespace cli {

// True when standard input is an interactive terminal (a console on Windows).
bool stdin_is_terminal();

// Writes `prompt` to standard error and reads one line from the terminal on
// standard input, echoing nothing when `hidden`. The terminal is restored on
// every path. Nothing at the end of input, on a read error, or when a stop
// request (interrupt.hpp) arrives while waiting. The line is UTF-8 without its
// line break.
std::optional<std::string> ask_on_terminal(const std::string& prompt, bool hidden);

// The first line of standard input (a pipe or a file), without "\n" or
// "\r\n"; nothing when input ends before a single byte.
std::optional<std::string> read_first_stdin_line();

}  // namespace cli
