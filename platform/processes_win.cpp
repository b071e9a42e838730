#include "platform/windows_api.hpp"

#include "platform/handle.hpp"
#include "platform/processes.hpp"

namespace platform {

ProcessState process_state(long pid) {
  const Handle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return ProcessState::kGone;
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 ? ProcessState::kEnded
                                                                : ProcessState::kRunning;
}

}  // namespace platform
