#pragma once
// A Windows command line that CommandLineToArgvW (and every program built
// with Microsoft's C runtime) splits back into exactly these arguments.
// Pure text handling; compiled everywhere so it can be tested everywhere.
#include <string>
#include <vector>

namespace browser::detail {

std::wstring quote_windows_argument(const std::wstring& argument);
// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring widen_utf8(const std::string& text);
std::wstring windows_command_line(const std::wstring& program,
                                  const std::vector<std::string>& arguments);

}  // namespace browser::detail
