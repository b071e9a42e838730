#include "platform/windows_api.hpp"

#include "platform/process_tree.hpp"

namespace platform {

void kill_process_tree(void* job, void* process, unsigned long wait_ms) noexcept {
  if (job != nullptr) TerminateJobObject(job, 1);
  TerminateProcess(process, 1);
  WaitForSingleObject(process, wait_ms);
}

}  // namespace platform
