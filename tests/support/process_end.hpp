#pragma once
// Whether a process the test did not start itself (a child's helper, a
// browser's child) has ended, and a bounded wait for it.
#include <chrono>

namespace test_support {

// True once process `pid` no longer runs (a zombie nobody reaped counts as
// ended, as does a process that never existed).
bool process_has_ended(long pid);

// Blocks until process `pid` has ended or `limit` has passed; true if it has.
bool wait_for_process_end(long pid, std::chrono::milliseconds limit);

}  // namespace test_support
