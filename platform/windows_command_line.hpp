#pragma once
// Windows passes a child one command-line string, which the child splits back
// into arguments by the rules of CommandLineToArgvW (and of every program
// built with Microsoft's C runtime). These build that string so that every
// argument arrives exactly as given. Pure functions on UTF-8, compiled on
// every platform so that they are tested everywhere.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `arg` quoted, where needed, so that CommandLineToArgvW yields it unchanged:
// inside quotes, backslashes are doubled only where they precede a quote or
// the closing quote, and quotes are escaped. Works on UTF-8: no byte of a
// multi-byte sequence is one of the ASCII characters that matter.
std::string quote_windows_argument(std::string_view arg);

// The whole command line: the program (always quoted; a path holds no quotes
// and argv[0] is split without escapes) followed by each quoted argument.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace platform
