#include "app/windows/console_control.hpp"

#include "platform/windows_api.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace app::windows {
namespace {

struct RunState {
  std::mutex mutex;
  std::condition_variable ended;
  bool running = false;
  std::function<void()> end_run;
};

RunState& state() {
  static RunState s;
  return s;
}

BOOL WINAPI on_console_event(DWORD event) {
  return handle_console_event(event) ? TRUE : FALSE;
}

}  // namespace

void install_console_control(std::function<void()> end_run) noexcept {
  {
    std::lock_guard lock(state().mutex);
    state().end_run = std::move(end_run);
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void console_run_started() noexcept {
  std::lock_guard lock(state().mutex);
  state().running = true;
}

void console_run_ended() noexcept {
  {
    std::lock_guard lock(state().mutex);
    state().running = false;
  }
  state().ended.notify_all();
}

bool handle_console_event(unsigned long event, std::chrono::milliseconds cleanup_bound) {
  RunState& s = state();
  std::unique_lock lock(s.mutex);
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The window is the way to stop; a key in the console it came from
      // must not cut a run short.
      return s.running;
    case CTRL_CLOSE_EVENT: {
      if (!s.running) return false;
      const auto end_run = s.end_run;
      lock.unlock();
      if (end_run) end_run();
      lock.lock();
      s.ended.wait_for(lock, cleanup_bound, [&] { return !s.running; });
      // Windows ends the process once this returns; the run has cleaned up.
      return true;
    }
    default:
      return false;
  }
}

}  // namespace app::windows
