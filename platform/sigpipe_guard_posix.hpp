#pragma once
// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the
// whole program. While a guard lives, SIGPIPE is blocked on this thread; a
// writer that met EPIPE says so with raised(), and the guard swallows the
// signal that write left pending before it unblocks. POSIX only.
#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace platform {

class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_);
  }
  ~SigpipeGuard() {
    if (raised_) {
      timespec zero{0, 0};
      sigtimedwait(&pipe_set_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  void raised() { raised_ = true; }

 private:
  sigset_t pipe_set_{};
  sigset_t old_{};
  bool raised_ = false;
};

}  // namespace platform
