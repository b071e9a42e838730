#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string_view>

#include "host/child_process.hpp"
#include "host/win_text.hpp"
#include "host/windows_command_line.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle = nullptr) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// Only the listed handles are inherited, so a child started by another thread
// at the same moment cannot take our pipe, nor ours anything else.
class InheritList {
 public:
  explicit InheritList(HANDLE* handles, DWORD count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                   count * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  ~InheritList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<std::byte> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Anonymous pipes cannot be read with a time-out, so the output pipe is a
// named one with a name nobody else uses, read overlapped. The child gets the
// synchronous, inheritable write end.
bool create_output_pipe(Handle& read_end, Handle& write_end) {
  static std::atomic<unsigned> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\tavemir-host-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(++serial) + L"-" +
                            std::to_wstring(GetTickCount64());
  // First instance only: a pipe of that name made by anyone else is refused.
  read_end.reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024,
      0, nullptr));
  if (!read_end.valid()) return false;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  write_end.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return write_end.valid();
}

DWORD wait_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(left);
}

std::string utf8_path(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A job whose closing kills whatever is still in it.
HANDLE create_kill_on_close_job() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  Handle read_end;
  Handle write_end;
  if (!create_output_pipe(read_end, write_end)) return {};
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  Handle read_done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!nul.valid() || !read_done.valid()) return {};

  HANDLE inherited[2] = {nul.get(), write_end.get()};
  InheritList inherit_list(inherited, 2);
  if (inherit_list.get() == nullptr) return {};
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nul.get();
  startup.StartupInfo.hStdOutput = write_end.get();
  startup.StartupInfo.hStdError = write_end.get();
  startup.lpAttributeList = inherit_list.get();

  const std::wstring application = program.wstring();
  std::wstring command_line = widen_utf8(windows_command_line(utf8_path(program), args));
  PROCESS_INFORMATION process_info{};
  // Suspended until it is in the job, so nothing it starts escapes the job.
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr,
                      nullptr, &startup.StartupInfo, &process_info)) {
    return {};
  }
  Handle process(process_info.hProcess);
  Handle main_thread(process_info.hThread);
  write_end.reset();  // so that the pipe ends when the child's copies close
  nul.reset();
  Handle job(create_kill_on_close_job());
  if (job.valid()) AssignProcessToJobObject(job.get(), process.get());
  ResumeThread(main_thread.get());

  std::string output;
  char buffer[8192];
  OVERLAPPED overlapped{};
  overlapped.hEvent = read_done.get();
  bool reading = false;
  bool exited = false;
  bool drained = false;
  bool too_large = false;
  const auto start_read = [&] {
    reading = ReadFile(read_end.get(), buffer, sizeof buffer, nullptr, &overlapped) ||
              GetLastError() == ERROR_IO_PENDING;
    drained = !reading;  // ERROR_BROKEN_PIPE: every write end is closed
  };
  start_read();
  while (!(exited && drained) && !too_large) {
    HANDLE pending[2];
    DWORD count = 0;
    if (!exited) pending[count++] = process.get();
    if (!drained) pending[count++] = read_done.get();
    const DWORD woke = WaitForMultipleObjects(count, pending, FALSE, wait_ms(deadline));
    if (woke >= WAIT_OBJECT_0 + count) break;  // the bound, or a failed wait
    if (pending[woke - WAIT_OBJECT_0] == process.get()) {
      exited = true;
      continue;
    }
    DWORD got = 0;
    reading = false;
    if (!GetOverlappedResult(read_end.get(), &overlapped, &got, FALSE)) {
      drained = true;
      continue;
    }
    output.append(buffer, got);
    too_large = output.size() > kMaxChildOutput;
    if (!too_large) start_read();
  }

  if (!(exited && drained) || too_large) {
    if (job.valid()) TerminateJobObject(job.get(), 1);
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
  }
  if (reading) {
    // The buffer must outlive the read: cancel it and wait for that.
    DWORD ignored = 0;
    CancelIoEx(read_end.get(), &overlapped);
    GetOverlappedResult(read_end.get(), &overlapped, &ignored, TRUE);
  }
  DWORD exit_code = 1;
  const bool got_code = GetExitCodeProcess(process.get(), &exit_code) != 0;
  job.reset();  // ends anything the child left in its job

  if (too_large) return {ChildStatus::kOutputTooLarge, {}, 0, 0};
  if (!(exited && drained)) return {ChildStatus::kTimedOut, {}, 0, 0};
  if (!got_code || exit_code != 0) {
    return {ChildStatus::kFailed, {}, got_code ? static_cast<long long>(exit_code) : 0, 0};
  }
  return {ChildStatus::kSucceeded, std::move(output), 0, 0};
}

}  // namespace host
