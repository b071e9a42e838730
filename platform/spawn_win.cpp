#include "platform/windows_api.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "platform/spawn.hpp"
#include "platform/utf8_path.hpp"
#include "platform/wide_text.hpp"
#include "platform/windows_command_line.hpp"

namespace platform {
namespace {

std::atomic<int> simulated_assign_failures{0};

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

SpawnedProcess failed(SpawnStep step, DWORD error) {
  SpawnedProcess out;
  out.failed_step = step;
  out.error = error;
  return out;
}

// The name of a "NAME=value" entry. The hidden per-drive entries ("=C:=C:\")
// start with '=', which belongs to their name.
std::wstring_view entry_name(std::wstring_view entry) {
  const auto equals = entry.find(L'=', 1);
  return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

// Windows compares variable names without regard to letter case.
int compare_names(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) -
         CSTR_EQUAL;
}

// Our environment with `changes` applied, as the sorted, doubly
// NUL-terminated UTF-16 block CREATE_UNICODE_ENVIRONMENT expects.
std::wstring environment_block(const std::vector<std::string>& changes) {
  std::vector<std::wstring> entries;
  for (const auto& change : changes) entries.push_back(widen_utf8(change));
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring_view name = entry_name(entry);
      bool changed = false;
      for (std::size_t i = 0; i < changes.size() && !changed; ++i) {
        changed = compare_names(name, entry_name(entries[i])) == 0;
      }
      if (!changed) entries.emplace_back(entry);
    }
    FreeEnvironmentStringsW(current);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return compare_names(entry_name(a), entry_name(b)) < 0;
  });
  std::wstring block;
  for (const auto& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

bool assign_to_job(HANDLE job, HANDLE process) {
  for (int left = simulated_assign_failures.load(); left > 0;) {
    if (simulated_assign_failures.compare_exchange_weak(left, left - 1)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  return AssignProcessToJobObject(job, process) != FALSE;
}

// A job that kills everything in it when its last handle is closed; empty if
// the system gives none.
Handle kill_on_close_job() {
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // A job that would not kill its processes when we are killed ourselves
  // holds the tree no better than the parent links do.
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    job.reset();
  }
  return job;
}

}  // namespace

void simulate_job_assignment_failures(int count) {
  simulated_assign_failures.store(count);
}

SpawnedProcess spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const LaunchOptions& options) {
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
  std::wstring environment;
  if (!options.environment.empty()) environment = environment_block(options.environment);

  const std::wstring application = program.wstring();
  const std::wstring command_line = widen_utf8(windows_command_line(utf8_path(program), args));
  Handle job = kill_on_close_job();
  for (JobLevel level : {JobLevel::kJob, JobLevel::kBreakaway, JobLevel::kNone}) {
    if (level != JobLevel::kNone && !job.valid()) continue;
    // Suspended until it is in the job, so that nothing it starts escapes.
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (!environment.empty()) flags |= CREATE_UNICODE_ENVIRONMENT;
    if (level == JobLevel::kBreakaway) flags |= CREATE_BREAKAWAY_FROM_JOB;
    std::wstring writable_command_line = command_line;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), writable_command_line.data(), nullptr, nullptr, TRUE,
                        flags, environment.empty() ? nullptr : environment.data(), nullptr,
                        &startup.StartupInfo, &info)) {
      const DWORD error = GetLastError();
      // The job we run in forbids breaking away: the next level starts it
      // without a job.
      if (level == JobLevel::kBreakaway) continue;
      return failed(SpawnStep::kStart, error);
    }
    Handle process(info.hProcess);
    const Handle main_thread(info.hThread);
    if (level != JobLevel::kNone && !assign_to_job(job.get(), process.get())) {
      // Nothing of it has run yet.
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), 5000);
      continue;
    }
    ResumeThread(main_thread.get());
    SpawnedProcess out;
    out.process = std::move(process);
    if (level != JobLevel::kNone) out.job = std::move(job);
    out.job_level = level;
    out.pid = info.dwProcessId;
    return out;
  }
  return failed(SpawnStep::kStart, ERROR_ACCESS_DENIED);  // not reached: kNone always returns
}

}  // namespace platform
