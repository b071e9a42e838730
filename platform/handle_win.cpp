/*
 * Closes a held handle only if it is valid, then stores its replacement.
 */
#include "platform/windows_api.hpp"

#include "platform/handle.hpp"

namespace platform {

bool Handle::valid() const {
  return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
}

void Handle::reset(void* handle) {
  if (valid()) CloseHandle(handle_);
  handle_ = handle;
}

}  // namespace platform
