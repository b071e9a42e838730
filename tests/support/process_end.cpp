/*
 * Tells whether a process known only by its number has ended, and waits for that within a limit,
 * without having to be its parent. On POSIX the wait only decides when to look: the answer comes
 * from process_has_ended in either case.
 */
#include "tests/support/process_end.hpp"

#include "platform/processes.hpp"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#endif

namespace test_support {

bool process_has_ended(long pid) {
  return platform::process_state(pid) != platform::ProcessState::kRunning;
}

#ifdef _WIN32

bool wait_for_process_end(long pid, std::chrono::milliseconds limit) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  const bool ended =
      WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

#else


bool wait_for_process_end(long pid, std::chrono::milliseconds limit) {
  // A pidfd turns readable when the process ends, whoever its parent is.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  // With no pidfd there is nothing to wait on, so the current state is the answer.
  if (pidfd < 0) return process_has_ended(pid);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  pollfd ended{pidfd, POLLIN, 0};
  for (;;) {
    // The time left is worked out anew each round, so signals do not stretch the limit: 500 ms
    // interrupted after 200 goes on with 300. It is held at 0 or above because a negative time-out
    // makes poll wait without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (::poll(&ended, 1, static_cast<int>(std::max<long long>(left.count(), 0))) >= 0 ||
        errno != EINTR) {
      break;
    }
  }
  ::close(pidfd);
  return process_has_ended(pid);
}

#endif

}  // namespace test_support
