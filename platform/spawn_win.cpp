#include "platform/windows_api.hpp"

#include <cstddef>

#include "platform/spawn.hpp"
#include "platform/wide_text.hpp"
#include "platform/windows_command_line.hpp"

namespace platform {
namespace {

// Only the listed handles are inherited, so a child started by another thread
// at the same moment cannot take ours, nor ours anything else.
class InheritList {
 public:
  explicit InheritList(const std::vector<void*>& handles) : handles_(handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      const DWORD error = GetLastError();
      DeleteProcThreadAttributeList(list);
      SetLastError(error);
      return;
    }
    list_ = list;
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  ~InheritList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<void*> handles_;  // must outlive the list
  std::vector<std::byte> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::string utf8_path(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

SpawnedProcess failed(SpawnStep step, DWORD error) {
  SpawnedProcess out;
  out.failed_step = step;
  out.error = error;
  return out;
}

}  // namespace

SpawnedProcess spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const LaunchOptions& options) {
  // The browser and every process it starts live in a job that kills them
  // all when it is closed, so nothing outlives us even if we are killed.
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return failed(SpawnStep::kJob, GetLastError());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return failed(SpawnStep::kJob, GetLastError());
  }

  const InheritList inherit_list(options.handles_to_inherit);
  if (inherit_list.get() == nullptr) return failed(SpawnStep::kPrepare, GetLastError());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = inherit_list.get();
  if (options.stdin_handle || options.stdout_handle || options.stderr_handle) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = options.stdin_handle;
    startup.StartupInfo.hStdOutput = options.stdout_handle;
    startup.StartupInfo.hStdError = options.stderr_handle;
  }

  const std::wstring application = program.wstring();
  std::wstring command_line = widen_utf8(windows_command_line(utf8_path(program), args));
  PROCESS_INFORMATION info{};
  // Suspended until it is in the job, so that nothing it starts escapes.
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup.StartupInfo, &info)) {
    return failed(SpawnStep::kStart, GetLastError());
  }
  Handle process(info.hProcess);
  const Handle main_thread(info.hThread);
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    const DWORD error = GetLastError();
    TerminateProcess(process.get(), 1);
    return failed(SpawnStep::kAssign, error);
  }
  ResumeThread(main_thread.get());

  SpawnedProcess out;
  out.process = std::move(process);
  out.job = std::move(job);
  out.pid = info.dwProcessId;
  return out;
}

}  // namespace platform
