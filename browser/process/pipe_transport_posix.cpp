/*
 * Carries bytes to and from the browser over two pipe descriptors, with poll() doing the waiting.
 * A write hands over what the pipe takes and waits for room until its deadline. A read sleeps on
 * the browser's pipe and a private wake pipe together, and interrupt() ends it by putting a byte
 * into the latter.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "browser/errors.hpp"
#include "browser/process/pipe_transport.hpp"
#include "platform/sigpipe_guard_posix.hpp"

namespace browser::detail {
namespace {

class PosixPipeTransport final : public PipeTransport {
 public:
  PosixPipeTransport(int write_fd, int read_fd) : write_fd_(write_fd), read_fd_(read_fd) {
    // Non-blocking, so that a browser that stops reading cannot hold a write
    // past its deadline.
    const int flags = fcntl(write_fd_, F_GETFL);
    // The destructor does not run when a constructor throws, so the descriptors taken over are
    // closed here.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0 || flags < 0 ||
        fcntl(write_fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
      ::close(write_fd_);
      ::close(read_fd_);
      throw Error(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
  }
  ~PosixPipeTransport() override {
    ::close(write_fd_);
    ::close(read_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  void write(std::string_view bytes, std::chrono::steady_clock::time_point deadline) override {
    platform::SigpipeGuard guard;
    while (!bytes.empty()) {
      const ssize_t n = ::write(write_fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          // Rounded up, so that 0.4 ms left polls for 1 ms instead of counting as expired.
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(
              deadline - std::chrono::steady_clock::now());
          pollfd p{write_fd_, POLLOUT, 0};
          if (left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) >= 0 &&
              p.revents != 0) {
            continue;  // room again, or an error the next write reports
          }
          if (left.count() > 0 && errno == EINTR) continue;
          throw Error("the browser stopped reading commands");
        }
        if (errno == EPIPE) guard.raised();
        throw Error(std::string("cannot write to the browser: ") + std::strerror(errno));
      }
      // A full pipe may take only part: of 100000 bytes with 65536 written, 34464 go round again.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::size_t read(char* buffer, std::size_t size) override {
    pollfd fds[2] = {{read_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      // Checked before the data, so an interrupt wins even over bytes already waiting. The wake
      // byte is never drained, which makes every later read return 0 too.
      if (fds[1].revents != 0) return 0;
      const ssize_t n = ::read(read_fd_, buffer, size);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }

  void interrupt() noexcept override {
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(wake_[1], &byte, 1);
  }

 private:
  int write_fd_;
  int read_fd_;
  int wake_[2] = {-1, -1};
};

}  // namespace

std::unique_ptr<PipeTransport> make_posix_pipe_transport(int write_fd, int read_fd) {
  return std::make_unique<PosixPipeTransport>(write_fd, read_fd);
}

}  // namespace browser::detail
