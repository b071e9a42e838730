/*
 * Finds an X display or starts one and points DISPLAY at it. The constructor accepts an existing
 * DISPLAY, otherwise it forks Xvfb and reads the display number from a pipe; the failures it
 * detects leave a reason instead of an exception. The destructor undoes only what was started
 * here, which a positive xvfb_pid_ marks.
 */
#include "tests/support/automation_xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

namespace {
constexpr char kXvfbPath[] = "/usr/bin/Xvfb";
constexpr int kReadyTimeoutMs = 30000;
}  // namespace

XDisplay::XDisplay() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset.
  if (display != nullptr && *display != '\0') {
    available_ = true;
    return;
  }
  if (!std::filesystem::exists(kXvfbPath)) {
    reason_ = "DISPLAY is unset and Xvfb is not installed";
    return;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    reason_ = "pipe() failed";
    return;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // Xvfb writes the display number to this descriptor once it accepts
  // clients; reading it is the readiness wait.
  const std::string fd_text = std::to_string(fds[1]);
  // Xvfb inherits the write end under this number, so that end must stay open across exec; only
  // the read end is close-on-exec.
  std::vector<std::string> args = {kXvfbPath, "-displayfd", fd_text, "-nolisten",
                                   "tcp",     "-screen",    "0",     "1280x1024x24"};
  // Built before the fork so that the child need not allocate. The pointers lead into `args`,
  // which must not change until exec.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Ends with this test process even if it is killed, and holds none of
    // its output streams open.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a different parent
    // PID reveals that.
    if (::getppid() != parent) ::_exit(127);
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
    }
    ::execv(kXvfbPath, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    reason_ = "could not start Xvfb";
    return;
  }
  // Stored before the wait, so the destructor also ends an Xvfb that never reported a display.
  xvfb_pid_ = pid;
  std::string number;
  pollfd waiter{fds[0], POLLIN, 0};
  while (number.empty() || number.back() != '\n') {
    if (::poll(&waiter, 1, kReadyTimeoutMs) <= 0) break;
    char c = 0;
    // If Xvfb exits early, the pipe's last write end closes and read returns 0, which ends the
    // loop without waiting for the time-out.
    if (::read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    reason_ = "Xvfb did not report a display";
    return;
  }
  // "99\n" becomes "99", and DISPLAY is set to ":99".
  number.pop_back();
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  available_ = true;
}

XDisplay::~XDisplay() {
  if (xvfb_pid_ <= 0) return;
  ::unsetenv("DISPLAY");
  ::kill(static_cast<pid_t>(xvfb_pid_), SIGTERM);
  int status = 0;
  ::waitpid(static_cast<pid_t>(xvfb_pid_), &status, 0);
}

}  // namespace test_support
