#pragma once
// Ending every browser of this process at once, for a program that is told
// to stop (Ctrl-C, SIGTERM, Ctrl-Break).
namespace browser {

// Kills every browser this process has launched and not yet ended, and every
// one launched from now on. Calls blocked on those browsers then fail at once
// (the browser is gone); their Launcher still reaps what is left of each
// process tree and removes the profiles as the caller unwinds.
// POSIX: async-signal-safe (atomics and one system call per browser), so a
// signal handler may call it. Windows: safe from any thread, such as the one
// a console control handler runs on. Never throws.
void abort_all_browsers() noexcept;

// True once abort_all_browsers() has been called.
bool browsers_aborted() noexcept;

}  // namespace browser
