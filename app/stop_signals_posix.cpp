/*
 * Carries a signal from its handler to the GUI thread through a pipe. The handler records the stop
 * and writes one byte; a notifier in the event loop then empties the pipe and runs the callback.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "app/stop_request.hpp"
#include "app/stop_signals.hpp"

namespace app::detail {
namespace {

// A signal handler may not call Qt: it writes a byte here, and the event
// loop reads it.
int wake_read = -1;
// Stays -1 if the pipe cannot be made: a signal still ends the browsers, but the callback never
// runs.
int wake_write = -1;

extern "C" void on_stop_signal(int signal_number) {
  const int saved = errno;
  request_stop(signal_number);
  if (wake_write >= 0) {
    const char byte = 1;
    // Non-blocking, so a full pipe cannot hang the handler; its unread bytes wake the loop anyway.
    [[maybe_unused]] const ssize_t ignored = ::write(wake_write, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void install_stop_signals(std::function<void()> on_request) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = fds[0];
    wake_write = fds[1];
    auto* notifier =
        new QSocketNotifier(wake_read, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [on_request = std::move(on_request)] {
                       char bytes[16];
                       // Reads until empty, or the notifier would fire again; three pending bytes
                       // give one callback.
                       while (::read(wake_read, bytes, sizeof bytes) > 0) {
                       }
                       if (on_request) on_request();
                     });
  }
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace app::detail
