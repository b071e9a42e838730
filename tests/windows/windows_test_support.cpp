/*
 * Runs a child program to its end for the Windows tests and ends processes that a test left
 * running. A test opens its files with inheritable_file, hands them to run_and_wait and closes
 * them itself afterwards; run_and_wait closes only the process and thread handles it was given.
 */
#include "tests/windows/windows_test_support.hpp"

namespace test_support {

HANDLE inheritable_file(const std::filesystem::path& path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring quoted(const std::filesystem::path& path) {
  return L"\"" + path.wstring() + L"\"";
}

std::optional<DWORD> run_and_wait(const std::filesystem::path& program,
                                  const std::wstring& arguments, const ChildHandles& handles,
                                  DWORD flags, std::chrono::milliseconds limit) {
  // One handle is enough to switch all three on; those left null are passed as null.
  const bool gives_handles =
      handles.in != nullptr || handles.out != nullptr || handles.err != nullptr;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (gives_handles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.in;
    startup.hStdOutput = handles.out;
    startup.hStdError = handles.err;
  }
  // A named, writable string, because CreateProcessW may modify the command line it receives.
  std::wstring command_line = quoted(program) + L" " + arguments;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, gives_handles, flags,
                      nullptr, nullptr, &startup, &info)) {
    return std::nullopt;
  }
  CloseHandle(info.hThread);
  std::optional<DWORD> status;
  if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(info.hProcess, &code)) status = code;
  } else {
    TerminateProcess(info.hProcess, 1);
  }
  CloseHandle(info.hProcess);
  return status;
}

bool running_under_wine() {
  // Wine's ntdll exports this function and the one in Windows does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

EndAtScopeExit::~EndAtScopeExit() {
  for (const unsigned long pid : pids_) {
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
        // TerminateProcess returns before the process is gone, so wait up to ten seconds for its
        // end.
        WaitForSingleObject(process, 10000);
      }
      CloseHandle(process);
    }
  }
}

}  // namespace test_support
