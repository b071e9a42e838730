#include "platform/windows_api.hpp"

#include <atomic>
#include <cstddef>
#include <string_view>

#include "host/child_process.hpp"
#include "platform/handle.hpp"
#include "platform/process_tree.hpp"
#include "platform/spawn.hpp"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using platform::Handle;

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

  platform::LaunchOptions options;
  options.handles_to_inherit = {nul.get(), write_end.get()};
  options.stdin_handle = nul.get();
  options.stdout_handle = write_end.get();
  options.stderr_handle = write_end.get();
  // In a job from its first instruction on, so nothing it starts escapes.
  platform::SpawnedProcess spawned = platform::spawn(program, args, options);
  if (!spawned.started()) return {};
  const Handle process = std::move(spawned.process);
  Handle job = std::move(spawned.job);
  write_end.reset();  // so that the pipe ends when the child's copies close
  nul.reset();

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
    platform::kill_process_tree(job.get(), process.get(), platform::kWaitForever);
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
