#pragma once
// A window whose only thread runs a blocking run must still draw and answer
// the system, or Windows takes it for hung after 5 s and offers to end it.
// While a thread waits inside the browser layer (a reply, a pause between
// attempts, a browser's exit), it calls the hook installed for that thread
// about every kIdleHookInterval. Threads without a hook just wait.
#include <chrono>
#include <functional>

namespace browser {

using IdleHook = std::function<void()>;

inline constexpr std::chrono::milliseconds kIdleHookInterval{100};

// Installs `hook` for the calling thread for the scope's lifetime; the one it
// replaces comes back afterwards. An empty hook installs nothing.
class IdleHookScope {
 public:
  explicit IdleHookScope(IdleHook hook);
  ~IdleHookScope();
  IdleHookScope(const IdleHookScope&) = delete;
  IdleHookScope& operator=(const IdleHookScope&) = delete;

 private:
  IdleHook previous_;
};

namespace detail {

// Calls this thread's hook if one is installed and it last ran at least an
// interval ago. Never recursively; a hook's exception is swallowed.
void call_idle_hook_if_due() noexcept;

// The latest moment to wake up before `deadline` so the hook stays on time:
// `deadline` itself for a thread without a hook.
std::chrono::steady_clock::time_point idle_wake_up(std::chrono::steady_clock::time_point deadline);

// Sleeps for `duration`, calling the hook on time meanwhile.
void idle_sleep(std::chrono::steady_clock::duration duration);

}  // namespace detail
}  // namespace browser
