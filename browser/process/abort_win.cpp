#include "platform/windows_api.hpp"

#include "browser/process/abort_registry.hpp"

namespace browser::detail {

// Ending the job ends the browser and everything it started; a browser
// that runs without a job (negated: its process handle) is ended itself,
// and its helpers end as they lose it. The console control handler that
// calls this runs on a thread of its own while the run still holds the
// handle; it is withdrawn before it is closed.
void kill_for_abort(AbortHandle handle) noexcept {
  if (handle > 0) TerminateJobObject(reinterpret_cast<HANDLE>(handle), 1);
  if (handle < 0) TerminateProcess(reinterpret_cast<HANDLE>(-handle), 1);
}

}  // namespace browser::detail
