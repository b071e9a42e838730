/*
 * Starts the browser on Windows inside a job object, connected to us by two anonymous pipes, and
 * ends the whole job on request. launch_browser_process() makes the pipes, spawns the browser,
 * then gives the process and job to a WindowsBrowserProcess and our pipe ends to the transport.
 * The job handle is also registered for abort, so it has to be withdrawn there before it is
 * closed. profile_in_use() stands apart and probes a profile's lock file.
 */
#include "platform/windows_api.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "browser/abort.hpp"
#include "browser/abort_registry.hpp"
#include "browser/errors.hpp"
#include "browser/process.hpp"
#include "platform/handle.hpp"
#include "platform/process_tree.hpp"
#include "platform/spawn.hpp"

namespace browser::detail {
namespace {

std::string last_error_text(const char* what) {
  return std::string(what) + ": error " + std::to_string(GetLastError());
}

// The browser and every process it starts live in a job that kills them all
// when it is closed, so nothing outlives us even if we are killed ourselves.
class WindowsBrowserProcess final : public BrowserProcess {
 public:
  explicit WindowsBrowserProcess(platform::SpawnedProcess spawned)
      : process_(std::move(spawned.process)),
        job_(std::move(spawned.job)),
        pid_(spawned.pid),
        abort_slot_(register_for_abort(reinterpret_cast<AbortHandle>(job_.get()))) {}
  ~WindowsBrowserProcess() override { kill_tree(); }

  long pid() const override { return static_cast<long>(pid_); }

  bool wait_for_exit(std::chrono::milliseconds timeout) override {
    // A timeout and a failed wait both give false. kill_tree() leaves the process handle open, so
    // this still works after it.
    return WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) ==
           WAIT_OBJECT_0;
  }

  void kill_tree() noexcept override {
    // An empty job_ marks the tree as already killed, which lets the destructor run after an
    // explicit call.
    if (!job_.valid()) return;
    platform::kill_process_tree(job_.get(), process_.get(), 5000);
    // Before the reset: Windows may reuse a closed handle's value, and an abort would then act on
    // an unrelated object.
    withdraw_from_abort(abort_slot_);
    job_.reset();
  }

  std::optional<int> exit_status() const override {
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code) || code == STILL_ACTIVE) return std::nullopt;
    // Crash codes turn negative here: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
  }

 private:
  platform::Handle process_;
  platform::Handle job_;
  unsigned long pid_;
  // Declared after job_, because members are initialized in this order and the registration reads
  // job_.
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
  // A missing file or folder means nobody uses the profile. Any other error, such as a sharing
  // violation or denied access, counts as in use, so a doubtful profile is kept.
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
  platform::Handle child_read_guard(child_read);
  platform::Handle our_write_guard(our_write);
  if (!CreatePipe(&our_read, &child_write, &inheritable, 0)) {
    throw Error(last_error_text("cannot create a pipe"));
  }
  platform::Handle our_read_guard(our_read);
  platform::Handle child_write_guard(child_write);
  // CreatePipe made both ends inheritable. A child holding a copy of our ends would keep a pipe
  // open after we close it.
  SetHandleInformation(our_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(our_read, HANDLE_FLAG_INHERIT, 0);

  std::vector<std::string> all_args = args;
  all_args.push_back("--remote-debugging-pipe");
  // An inherited handle has the same value in the child, so the numbers can be passed as text, the
  // browser's read end first: handles 0x1A4 and 0x1B0 give "420,432".
  all_args.push_back("--remote-debugging-io-pipes=" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(child_read)) + "," +
                     std::to_string(reinterpret_cast<std::uintptr_t>(child_write)));
  platform::LaunchOptions options;
  // Only the two pipe ends are inherited, not every inheritable handle we
  // happen to hold.
  options.handles_to_inherit = {child_read, child_write};
  platform::SpawnedProcess spawned = platform::spawn(executable, all_args, options);
  const std::string error = " error " + std::to_string(spawned.error);
  switch (spawned.failed_step) {
    case platform::SpawnStep::kNone:
      break;
    case platform::SpawnStep::kJob:
      throw Error("cannot create a job object:" + error);
    case platform::SpawnStep::kPrepare:
      throw Error("cannot prepare the browser's start:" + error);
    case platform::SpawnStep::kStart:
      throw Error("cannot start the browser '" + executable.string() + "':" + error);
    case platform::SpawnStep::kAssign:
      throw Error("cannot put the browser in a job:" + error);
  }

  LaunchedProcess launched;
  // From here the process object owns the job, so a throw below kills the browser.
  launched.process = std::make_unique<WindowsBrowserProcess>(std::move(spawned));
  launched.transport =
      make_windows_pipe_transport(our_write_guard.release(), our_read_guard.release());
  return launched;
}

}  // namespace browser::detail
