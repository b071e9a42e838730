#pragma once
// The browsers abort_all_browsers() must reach. Each platform's process code
// registers a browser as soon as it exists and withdraws it before the
// handle it registered goes away.
#include <cstdint>

namespace browser::detail {

// POSIX: a pidfd of the browser's main process, or, on kernels without
// pidfds, the negated process id. Windows: the browser's job object, or,
// for a browser that runs without one, its negated process handle.
using AbortHandle = std::intptr_t;

// Returns a slot for withdraw_from_abort(), or -1 when every slot is taken
// (the browser is then killed only by its own Launcher). If an abort has
// already happened, the browser is killed before this returns.
int register_for_abort(AbortHandle handle) noexcept;
void withdraw_from_abort(int slot) noexcept;

// Kills the browser behind `handle`; the platform's part of
// abort_all_browsers(). Async-signal-safe on POSIX.
void kill_for_abort(AbortHandle handle) noexcept;

}  // namespace browser::detail
