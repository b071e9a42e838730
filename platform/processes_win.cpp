/*
 * Answers the same kind of process questions through Win32 calls. State and start time first open
 * a handle from the pid with just the access right they need; the others ask about the calling
 * process or the machine. Failures come back as kGone, an empty value, nullopt or zero.
 */
#include "platform/windows_api.hpp"

#include "platform/handle.hpp"
#include "platform/processes.hpp"
#include "platform/wide_text.hpp"

namespace platform {

ProcessState process_state(long pid) {
  const Handle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return ProcessState::kGone;
  // A process handle becomes signaled when the process ends, and the zero timeout makes this a
  // poll that never blocks.
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 ? ProcessState::kEnded
                                                                : ProcessState::kRunning;
}

}  // namespace platform

namespace platform {

long current_process_id() noexcept {
  return static_cast<long>(GetCurrentProcessId());
}

std::filesystem::path current_executable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that filled the buffer may have been cut.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // Doubles from MAX_PATH, 260 to 520 and so on, until the returned length is below the buffer
    // size.
    path.resize(path.size() * 2);
  }
}

std::uint64_t process_creation_time(void* process) noexcept {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::optional<std::uint64_t> process_start_time(long pid) noexcept {
  const Handle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return std::nullopt;
  const std::uint64_t created = process_creation_time(process.get());
  if (created == 0) return std::nullopt;
  return created;
}

std::string host_name() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  // On success size has become the length without the terminator, so the view holds just the name.
  return narrow_to_utf8(std::wstring_view(name, size));
}

}  // namespace platform
