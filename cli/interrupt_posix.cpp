/*
 * Turns signals and request_stop() calls into one lasting stop request. Both store their reason in
 * an atomic, abort the browsers and write to a pipe that the listener threads poll; stop_request()
 * reads the atomics. install_stop_handlers() must come first, as it opens that pipe.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "browser/process/abort.hpp"
#include "cli/interrupt.hpp"
#include "platform/stop_signal.hpp"

namespace cli {

namespace {

std::atomic<int> received{0};
std::atomic<const char*> requested{nullptr};
// A lock inside an atomic could deadlock a handler that interrupts its holder.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);

// Readable once a stop request has arrived: its one byte is never read, so
// that every listener, now or later, sees it.
int wake_read = -1;
int wake_write = -1;

void ring() noexcept {
  if (wake_write < 0) return;
  // The handler may interrupt code that has yet to read errno from its own call.
  const int saved = errno;
  // On a full pipe the write fails without blocking, which does no harm: the pipe is readable
  // already.
  [[maybe_unused]] const ssize_t ignored = ::write(wake_write, "!", 1);
  errno = saved;
}

// Async-signal-safe only: atomic stores and system calls.
extern "C" void on_stop_signal(int signal_number) {
  int none = 0;
  // Keeps the first signal: SIGTERM after SIGINT changes nothing here.
  received.compare_exchange_strong(none, signal_number);
  browser::abort_all_browsers();
  ring();
}

}  // namespace

void install_stop_handlers() noexcept {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = ends[0];
    wake_write = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read from the terminal must return so that a prompt
  // can give up.
  action.sa_flags = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaction(signal_number, &action, nullptr);
}

const char* stop_request() noexcept {
  const int signal_number = received.load();
  if (signal_number != 0) return platform::stop_signal_name(signal_number);
  return requested.load();
}

void request_stop(const char* why) noexcept {
  const char* none = nullptr;
  requested.compare_exchange_strong(none, why);
  browser::abort_all_browsers();
  ring();
}

struct StopListener::Waiter {
  int cancel_read = -1;
  int cancel_write = -1;
  std::thread thread;
};

StopListener::StopListener(std::function<void()> on_stop) : waiter_(std::make_unique<Waiter>()) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  waiter_->cancel_read = ends[0];
  waiter_->cancel_write = ends[1];
  waiter_->thread = std::thread([cancel = ends[0], on_stop = std::move(on_stop)] {
    pollfd watched[2] = {{cancel, POLLIN, 0}, {wake_read, POLLIN, 0}};
    const nfds_t count = wake_read >= 0 ? 2 : 1;
    for (;;) {
      if (::poll(watched, count, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked first, so when both are ready the cancel wins and `on_stop` is not called.
      if (watched[0].revents != 0) return;
      if (count == 2 && watched[1].revents != 0) {
        on_stop();
        return;
      }
    }
  });
}

StopListener::~StopListener() {
  // The byte wakes the poll. Joining before the closes keeps the thread from polling a closed
  // descriptor.
  [[maybe_unused]] const ssize_t ignored = ::write(waiter_->cancel_write, "!", 1);
  waiter_->thread.join();
  ::close(waiter_->cancel_read);
  ::close(waiter_->cancel_write);
}

}  // namespace cli
