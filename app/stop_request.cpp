#include "app/stop_request.hpp"

#include <atomic>
#include <utility>

#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "app/stop_signals.hpp"
#include "browser/process/abort.hpp"
#include "platform/stop_signal.hpp"

namespace app {
namespace {

constexpr int kNone = 0;
std::atomic<int> requested{kNone};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void install_stop_handlers(std::function<void()> on_request) {
#if QT_CONFIG(sessionmanager)
  // The session ends: Windows ends the process soon after it has asked, so
  // the browsers end now and the run cleans up before anything else.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [on_request](QSessionManager&) {
                       request_stop(kSessionEnd);
                       if (on_request) on_request();
                     });
  }
#endif
  detail::install_stop_signals(std::move(on_request));
}

void request_stop(int code) noexcept {
  int none = kNone;
  requested.compare_exchange_strong(none, code);
  browser::abort_all_browsers();
}

const char* stop_request() noexcept {
  const int code = requested.load();
  if (code == kNone) return nullptr;
  if (code == kSessionEnd) return "세션 종료";
  return platform::stop_signal_name(code);
}

int stop_exit_status() noexcept {
  const int code = requested.load();
  return code > 0 ? 128 + code : 1;
}

}  // namespace app
