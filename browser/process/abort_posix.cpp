#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "browser/process/abort_registry.hpp"

namespace browser::detail {

// Only system calls: this runs inside signal handlers. A pidfd cannot hit an
// unrelated process even after ours has been reaped; a bare pid is
// withdrawn before it is reaped.
void kill_for_abort(AbortHandle handle) noexcept {
  if (handle > 0) {
    syscall(SYS_pidfd_send_signal, static_cast<int>(handle - 1), SIGKILL, nullptr, 0);
  } else if (handle < 0) {
    ::kill(static_cast<pid_t>(-handle), SIGKILL);
  }
}

}  // namespace browser::detail
