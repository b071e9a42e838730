#include "platform/windows_api.hpp"

#include <iostream>

#include "cli/interrupt.hpp"
#include "cli/terminal.hpp"
#include "platform/wide_text.hpp"

namespace cli {

bool stdin_is_terminal() {
  DWORD mode = 0;
  // _isatty() would also call the NUL device a terminal.
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

std::optional<std::string> ask_on_terminal(const std::string& prompt, bool hidden) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  const bool console = GetConsoleMode(input, &saved) != 0;
  if (console && hidden) SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  // Only now: what is typed once the prompt shows must find the echo off.
  std::cerr << prompt << std::flush;
  std::wstring wide;
  bool ended = false;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    // The console reads Unicode whatever its code page.
    if (!console || !ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0 || stop_requested()) {
      ended = true;
      break;
    }
    if (c == L'\n') break;
    if (c != L'\r') wide.push_back(c);
  }
  if (console && hidden) {
    SetConsoleMode(input, saved);
    std::cerr << '\n' << std::flush;
  }
  if (ended) return std::nullopt;
  return platform::narrow_to_utf8(wide);
}

std::optional<std::string> read_first_stdin_line() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string line;
  bool any = false;
  for (;;) {
    char c = 0;
    DWORD read = 0;
    if (!ReadFile(input, &c, 1, &read, nullptr) || read == 0) break;
    any = true;
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace cli
