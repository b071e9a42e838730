#include "platform/windows_api.hpp"

#include <utility>

#include "cli/member_process.hpp"
#include "platform/handle.hpp"
#include "platform/process_tree.hpp"
#include "platform/spawn.hpp"

namespace cli {

namespace {

// Killed processes end at once unless the system is stuck.
constexpr DWORD kKillWaitMs = 5000;

void close_handle(void*& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// A pipe whose `child` end is inheritable (spawn passes it by an explicit
// list, so no other child takes it) and whose `ours` end is not.
bool make_pipe(platform::Handle& ours, platform::Handle& child, bool child_reads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return false;
  ours.reset(child_reads ? write_end : read_end);
  child.reset(child_reads ? read_end : write_end);
  return SetHandleInformation(ours.get(), HANDLE_FLAG_INHERIT, 0) != FALSE;
}

}  // namespace

MemberProcess::MemberProcess(const std::filesystem::path& program,
                             const std::vector<std::string>& args) {
  platform::Handle in_ours, in_child, out_ours, out_child, err_ours, err_child;
  if (!make_pipe(in_ours, in_child, true) || !make_pipe(out_ours, out_child, false) ||
      !make_pipe(err_ours, err_child, false)) {
    start_error_ = "CreatePipe: error " + std::to_string(GetLastError());
    return;
  }
  platform::LaunchOptions options;
  options.handles_to_inherit = {in_child.get(), out_child.get(), err_child.get()};
  options.stdin_handle = in_child.get();
  options.stdout_handle = out_child.get();
  options.stderr_handle = err_child.get();
  // In a kill-on-close job from its first instruction on: whatever it starts
  // ends with it, even when we are killed ourselves.
  platform::SpawnedProcess spawned = platform::spawn(program, args, options);
  if (!spawned.started()) {
    start_error_ = "CreateProcess: error " + std::to_string(spawned.error);
    return;
  }
  process_ = spawned.process.release();
  job_ = spawned.job.release();
  input_ = in_ours.release();
  output_ = out_ours.release();
  error_ = err_ours.release();
  // The child's ends close here, so that its streams end when it closes them.
}

MemberProcess::~MemberProcess() {
  close_handle(input_);
  if (process_ != nullptr && !reaped_) {
    kill_tree();
    wait();
  }
  close_handle(output_);
  close_handle(error_);
  close_handle(job_);  // ends anything still in its job
  close_handle(process_);
}

bool MemberProcess::write_input(std::string_view bytes) {
  while (!bytes.empty() && input_ != nullptr) {
    DWORD written = 0;
    if (!WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return bytes.empty();
}

void MemberProcess::close_input() {
  close_handle(input_);
}

std::size_t MemberProcess::read(Stream stream, char* buffer, std::size_t size) {
  void* const handle = stream == Stream::kOut ? output_ : error_;
  if (handle == nullptr) return 0;
  DWORD got = 0;
  // ERROR_BROKEN_PIPE: every write end is closed.
  if (!ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

int MemberProcess::wait() {
  if (process_ == nullptr || reaped_) return -1;
  WaitForSingleObject(process_, INFINITE);
  reaped_ = true;
  DWORD code = 0;
  if (!GetExitCodeProcess(process_, &code)) return -1;
  return static_cast<int>(code);
}

void MemberProcess::kill_tree() {
  if (process_ == nullptr || reaped_) return;
  platform::kill_process_tree(job_, process_, kKillWaitMs);
}

}  // namespace cli
