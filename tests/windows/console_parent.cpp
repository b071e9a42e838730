// Starts a program as a shell would (no handles passed, nothing inherited),
// waits for it and, when this process has a console, reports what happened
// there: the console's output code page before and after, and the console's
// text, as UTF-8 with one line per console row, in the file `screen`.
// Exits with the program's exit status (or 100 and up on its own failures).
//   console_parent <program> <program's arguments>... <screen>
// A Ctrl+C on its console does not end it.
// Started with DETACHED_PROCESS it is a parent with no console at all; with
// CREATE_NEW_CONSOLE, one with a console of its own.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::wstring console_text() {
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return {};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  std::wstring text;
  if (GetConsoleScreenBufferInfo(screen, &info)) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), {0, y},
                                  &read);
      text.append(row, 0, read);
      text.push_back(L'\n');
    }
  }
  CloseHandle(screen);
  return text;
}

BOOL WINAPI ignore_ctrl_c(DWORD event) {
  return event == CTRL_C_EVENT ? TRUE : FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 100;
  // Not inherited: the program gets the console's Ctrl+C as any program does.
  SetConsoleCtrlHandler(ignore_ctrl_c, TRUE);
  const bool has_console = GetConsoleWindow() != nullptr || GetConsoleOutputCP() != 0;
  const UINT before = GetConsoleOutputCP();
  std::wstring command_line = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 2; i + 1 < argc; ++i) command_line += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return 101;
  }
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD status = 102;
  GetExitCodeProcess(info.hProcess, &status);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  if (has_console) {
    if (FILE* out = _wfopen(argv[argc - 1], L"wb")) {
      std::fprintf(out, "code page before=%u after=%u\n%s", before, GetConsoleOutputCP(),
                   utf8(console_text()).c_str());
      std::fclose(out);
    }
  }
  return static_cast<int>(status);
}
