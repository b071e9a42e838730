/*
 * Keeps one hook per thread, with the time of its last call and a flag while it runs. Scopes swap
 * the hook in and out; a waiting loop sleeps until idle_wake_up() and then calls
 * call_idle_hook_if_due().
 */
#include "browser/idle_hook.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

struct ThreadHook {
  IdleHook hook;
  Clock::time_point last_call{};
  bool running = false;
};

thread_local ThreadHook current;

}  // namespace

IdleHookScope::IdleHookScope(IdleHook hook) : previous_(std::move(current.hook)) {
  current.hook = hook ? std::move(hook) : previous_;
  current.last_call = Clock::now();
}

IdleHookScope::~IdleHookScope() {
  current.hook = std::move(previous_);
}

namespace detail {

void call_idle_hook_if_due() noexcept {
  if (!current.hook || current.running) return;
  const auto now = Clock::now();
  if (now - current.last_call < kIdleHookInterval) return;
  // A hook that itself waits in this layer would otherwise call itself again.
  current.running = true;
  try {
    current.hook();
  } catch (...) {
  }
  current.running = false;
  // Taken after the hook returns: one that needs 80 ms runs about every 180 ms.
  current.last_call = Clock::now();
}

Clock::time_point idle_wake_up(Clock::time_point deadline) {
  if (!current.hook || current.running) return deadline;
  return std::min(deadline, current.last_call + kIdleHookInterval);
}

void idle_sleep(Clock::duration duration) {
  const auto end = Clock::now() + duration;
  for (;;) {
    call_idle_hook_if_due();
    const auto now = Clock::now();
    if (now >= end) return;
    std::this_thread::sleep_until(std::max(idle_wake_up(end), now));
  }
}

}  // namespace detail
}  // namespace browser
