#include "platform/windows_api.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/errors.hpp"
#include "browser/idle_hook.hpp"
#include "browser/process/abort.hpp"
#include "browser/process/abort_registry.hpp"
#include "browser/process/process.hpp"
#include "platform/handle.hpp"
#include "platform/process_tree.hpp"
#include "platform/spawn.hpp"
#include "platform/utf8_path.hpp"

namespace browser::detail {
namespace {

std::string last_error_text(const char* what) {
  return std::string(what) + ": error " + std::to_string(GetLastError());
}

// The browser and every process it starts live in a job that kills them all
// when it is closed, so nothing outlives us even if we are killed ourselves.
// Where no job can hold them, its tree is ended through parent links, and
// abort_all_browsers() ends the main process, whose helpers follow it; that
// tree then outlives us if we are killed.
class WindowsBrowserProcess final : public BrowserProcess {
 public:
  WindowsBrowserProcess(platform::SpawnedProcess spawned, std::vector<OutputFile> output_files)
      : process_(std::move(spawned.process)),
        job_(std::move(spawned.job)),
        pid_(spawned.pid),
        abort_slot_(register_for_abort(job_.valid()
                                           ? reinterpret_cast<AbortHandle>(job_.get())
                                           : -reinterpret_cast<AbortHandle>(process_.get()))),
        output_files_(std::move(output_files)) {}
  ~WindowsBrowserProcess() override { kill_tree(); }

  long pid() const override { return static_cast<long>(pid_); }

  bool wait_for_exit(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      call_idle_hook_if_due();
      const auto now = std::chrono::steady_clock::now();
      const auto slice =
          std::chrono::ceil<std::chrono::milliseconds>(std::max(idle_wake_up(deadline), now) - now);
      if (WaitForSingleObject(process_.get(), static_cast<DWORD>(slice.count())) == WAIT_OBJECT_0) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
  }

  void kill_tree() noexcept override {
    if (killed_) return;
    killed_ = true;
    platform::kill_process_tree(job_.get(), process_.get(), 5000);
    withdraw_from_abort(abort_slot_);
    job_.reset();
  }

  std::optional<int> exit_status() const override {
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code) || code == STILL_ACTIVE) return std::nullopt;
    return static_cast<int>(code);
  }

  std::vector<OutputFile> output_files() const override { return output_files_; }

 private:
  platform::Handle process_;
  platform::Handle job_;
  unsigned long pid_;
  int abort_slot_;
  std::vector<OutputFile> output_files_;
  bool killed_ = false;
};

// A file in the profile the browser writes its standard error to; null if
// it cannot be made (the launch goes on without).
platform::Handle error_file(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return platform::Handle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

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
                                       const std::filesystem::path& profile_dir) {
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
  SetHandleInformation(our_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(our_read, HANDLE_FLAG_INHERIT, 0);

  // Edge and Chrome write nothing to an inherited standard error here: a
  // browser that never answers (barred by policy, say) tells why only in
  // its log, which goes into the profile with it.
  const auto log_path = profile_dir / "browser.log";
  const auto stderr_path = profile_dir / "stderr.txt";
  const platform::Handle stderr_file = error_file(stderr_path);

  std::vector<std::string> all_args = args;
  all_args.push_back("--enable-logging");
  all_args.push_back("--remote-debugging-pipe");
  all_args.push_back("--remote-debugging-io-pipes=" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(child_read)) + "," +
                     std::to_string(reinterpret_cast<std::uintptr_t>(child_write)));
  platform::LaunchOptions options;
  // Only the two pipe ends (and the standard error file) are inherited, not
  // every inheritable handle we happen to hold.
  options.handles_to_inherit = {child_read, child_write};
  if (stderr_file.valid()) {
    options.handles_to_inherit.push_back(stderr_file.get());
    options.stderr_handle = stderr_file.get();
  }
  options.environment = {"CHROME_LOG_FILE=" + platform::utf8_path(log_path)};
  platform::SpawnedProcess spawned = platform::spawn(executable, all_args, options);
  const std::string error = " error " + std::to_string(spawned.error);
  switch (spawned.failed_step) {
    case platform::SpawnStep::kNone:
      break;
    case platform::SpawnStep::kPrepare:
      throw Error("cannot prepare the browser's start:" + error);
    case platform::SpawnStep::kStart:
      throw Error("cannot start the browser '" + executable.string() + "':" + error);
  }

  LaunchedProcess launched;
  launched.process = std::make_unique<WindowsBrowserProcess>(
      std::move(spawned), std::vector<BrowserProcess::OutputFile>{
                              {"its log", log_path}, {"its standard error", stderr_path}});
  launched.transport =
      make_windows_pipe_transport(our_write_guard.release(), our_read_guard.release());
  return launched;
}

}  // namespace browser::detail
