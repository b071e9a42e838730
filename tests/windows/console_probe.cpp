// A GUI-subsystem program built as the product is (tavemir_windows_program in
// app/windows.cmake): it connects its standard output, writes a log line to
// each stream as the window's log does (no flush), and reports what it found
// to the file named by its argument, one "key=value" per line:
//   output  redirected | console | nowhere
//   good    1 if both streams took the lines without an error, else 0
//   acp     the process's ANSI code page
//   dpi     per-monitor-v2 | per-monitor | system | unaware | unknown
//   survived  with a second argument --ctrl-c=run or --ctrl-c=idle: 1 if
//           the program was still there after Ctrl+C on its console
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/windows/console_control.hpp"
#include "platform/console_output.hpp"

namespace {

// Looked up at run time: older systems (and Wine) may lack these.
std::string dpi_awareness() {
  using GetContext = HANDLE(WINAPI*)();
  using AreEqual = BOOL(WINAPI*)(HANDLE, HANDLE);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return "unknown";
  // Through the generic function type, which converts to any other.
  using Generic = void (*)();
  const auto get_context = reinterpret_cast<GetContext>(
      reinterpret_cast<Generic>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  const auto are_equal = reinterpret_cast<AreEqual>(
      reinterpret_cast<Generic>(GetProcAddress(user32, "AreDpiAwarenessContextsEqual")));
  if (get_context == nullptr || are_equal == nullptr) return "unknown";
  const HANDLE context = get_context();
  const struct {
    LONG_PTR value;
    const char* name;
  } known[] = {{-4, "per-monitor-v2"}, {-3, "per-monitor"}, {-2, "system"}, {-1, "unaware"}};
  for (const auto& k : known) {
    if (are_equal(context, reinterpret_cast<HANDLE>(k.value))) return k.name;
  }
  return "unknown";
}

// The thread of a control event, seen before the product's handler decides
// about the event on that same thread.
HANDLE control_thread = nullptr;
HANDLE control_seen = CreateEventW(nullptr, TRUE, FALSE, nullptr);

BOOL WINAPI note_control_event(DWORD) {
  control_thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
  SetEvent(control_seen);
  return FALSE;  // on to the product's handler
}

// With --ctrl-c=run or --ctrl-c=idle: the product's console control handler
// installed, a run under way or not, then Ctrl+C pressed on the console.
// Returns whether the program is still there once the handler has decided
// (between runs the default handler ends it first).
bool survives_ctrl_c(bool during_run) {
  app::windows::install_console_control([] {});
  // Installed last, called first: it only notes the event's thread.
  SetConsoleCtrlHandler(note_control_event, TRUE);
  if (during_run) app::windows::console_run_started();
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return false;
  if (WaitForSingleObject(control_seen, 10000) != WAIT_OBJECT_0 || control_thread == nullptr) {
    return false;
  }
  // The handlers have all run once their thread has ended.
  WaitForSingleObject(control_thread, 10000);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const auto output = platform::connect_console_output();
  std::cout << "[09:05:07] \u2705 \uD55C\uAE00 \uB85C\uADF8" << '\n';
  std::cerr << "[09:05:08] \u274C \uC624\uB958" << '\n';
  const bool good = std::cout.good() && std::cerr.good();

  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count < 2) return 2;
  FILE* facts = _wfopen(argv[1], L"wb");
  if (facts == nullptr) return 3;
  const char* where = output == platform::ConsoleOutput::kRedirected      ? "redirected"
                      : output == platform::ConsoleOutput::kParentConsole ? "console"
                                                                          : "nowhere";
  std::fprintf(facts, "output=%s\ngood=%d\nacp=%u\ndpi=%s\n", where, good ? 1 : 0, GetACP(),
               dpi_awareness().c_str());
  std::fflush(facts);
  if (count >= 3) {
    const std::wstring mode = argv[2];
    if (mode != L"--ctrl-c=run" && mode != L"--ctrl-c=idle") return 4;
    const bool survived = survives_ctrl_c(mode == L"--ctrl-c=run");
    std::fprintf(facts, "survived=%d\n", survived ? 1 : 0);
  }
  std::fclose(facts);
  return 0;
}
