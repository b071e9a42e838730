#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/abort.hpp"
#include "browser/abort_registry.hpp"
#include "browser/errors.hpp"
#include "browser/process.hpp"
#include "browser/win_command_line.hpp"

namespace browser::detail {
namespace {

class HandleGuard {
 public:
  explicit HandleGuard(HANDLE h = nullptr) : h_(h) {}
  ~HandleGuard() { reset(); }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_;
};

std::string last_error_text(const char* what) {
  return std::string(what) + ": error " + std::to_string(GetLastError());
}

// The browser and every process it starts live in a job that kills them all
// when it is closed, so nothing outlives us even if we are killed ourselves.
class WindowsBrowserProcess final : public BrowserProcess {
 public:
  WindowsBrowserProcess(HANDLE process, HANDLE job, DWORD pid)
      : process_(process),
        job_(job),
        pid_(pid),
        abort_slot_(register_for_abort(reinterpret_cast<AbortHandle>(job))) {}
  ~WindowsBrowserProcess() override {
    kill_tree();
    CloseHandle(process_);
  }

  long pid() const override { return static_cast<long>(pid_); }

  bool wait_for_exit(std::chrono::milliseconds timeout) override {
    return WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
  }

  void kill_tree() noexcept override {
    if (!job_) return;
    TerminateJobObject(job_, 1);
    WaitForSingleObject(process_, 5000);
    withdraw_from_abort(abort_slot_);
    CloseHandle(job_);
    job_ = nullptr;
  }

  std::optional<int> exit_status() const override {
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code) || code == STILL_ACTIVE) return std::nullopt;
    return static_cast<int>(code);
  }

 private:
  HANDLE process_;
  HANDLE job_;
  DWORD pid_;
  int abort_slot_;
};

}  // namespace

bool profile_in_use(const std::filesystem::path& profile_dir) {
  // A running browser holds its profile's lock file open without sharing.
  const auto lock = profile_dir / "lockfile";
  HANDLE file = CreateFileW(lock.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

LaunchedProcess launch_browser_process(const std::filesystem::path& executable,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& /*profile_dir*/) {
  if (browsers_aborted()) throw Error("browser launches have been stopped");
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_read = nullptr;
  HANDLE our_write = nullptr;
  HANDLE our_read = nullptr;
  HANDLE child_write = nullptr;
  if (!CreatePipe(&child_read, &our_write, &inheritable, 0)) {
    throw Error(last_error_text("cannot create a pipe"));
  }
  HandleGuard child_read_guard(child_read);
  HandleGuard our_write_guard(our_write);
  if (!CreatePipe(&our_read, &child_write, &inheritable, 0)) {
    throw Error(last_error_text("cannot create a pipe"));
  }
  HandleGuard our_read_guard(our_read);
  HandleGuard child_write_guard(child_write);
  SetHandleInformation(our_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(our_read, HANDLE_FLAG_INHERIT, 0);

  std::vector<std::string> all_args = args;
  all_args.push_back("--remote-debugging-pipe");
  all_args.push_back("--remote-debugging-io-pipes=" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(child_read)) + "," +
                     std::to_string(reinterpret_cast<std::uintptr_t>(child_write)));
  std::wstring command_line = windows_command_line(executable.wstring(), all_args);

  HandleGuard job(CreateJobObjectW(nullptr, nullptr));
  if (!job.get()) throw Error(last_error_text("cannot create a job object"));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));

  // Only the two pipe ends are inherited, not every inheritable handle we
  // happen to hold.
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_storage(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) {
    throw Error(last_error_text("cannot prepare the browser's start"));
  }
  HANDLE inherited[2] = {child_read, child_write};
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof(inherited), nullptr, nullptr)) {
    DeleteProcThreadAttributeList(list);
    throw Error(last_error_text("cannot prepare the browser's start"));
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  const std::wstring exe = executable.wstring();
  const BOOL started =
      CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup.StartupInfo, &info);
  const DWORD start_error = GetLastError();
  DeleteProcThreadAttributeList(list);
  if (!started) {
    throw Error("cannot start the browser '" + executable.string() + "': error " +
                std::to_string(start_error));
  }
  // In the job before it runs a single instruction, so that nothing it
  // starts can escape.
  if (!AssignProcessToJobObject(job.get(), info.hProcess)) {
    TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    throw Error(last_error_text("cannot put the browser in a job"));
  }
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);

  LaunchedProcess launched;
  launched.process =
      std::make_unique<WindowsBrowserProcess>(info.hProcess, job.release(), info.dwProcessId);
  launched.transport =
      make_windows_pipe_transport(our_write_guard.release(), our_read_guard.release());
  return launched;
}

}  // namespace browser::detail
