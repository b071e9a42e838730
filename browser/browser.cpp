/*
 * Carries out the operations of the Browser and Context handles by sending protocol commands over
 * the one connection that a browser's handles share through BrowserImpl. Opening pages and opening
 * or closing contexts run through a common wrapper that gives each operation a name for its
 * errors. Closing the browser goes its own way: it swallows a failed request, ends the processes
 * and removes the profile last.
 */
#include "browser/browser.hpp"

#include "browser/browser_impl.hpp"
#include "browser/tab/operation.hpp"
#include "browser/tab/page_session.hpp"

namespace browser {

using detail::Clock;
using detail::json;

namespace {

constexpr Ms kCommandTimeout{30000};
constexpr Ms kCloseReplyTimeout{2000};
constexpr Ms kExitGrace{5000};

// Hands translate_failures the same 30 s that the callers build their deadlines from; change one
// and the other must follow.
template <class F>
auto browser_operation(const std::string& doing, F&& body) -> decltype(body()) {
  return detail::translate_failures(doing, kCommandTimeout, std::forward<F>(body));
}

}  // namespace

void detail::BrowserImpl::close() noexcept {
  if (closed) return;
  // Set before the work, so that the destructor's call after an explicit close() returns at once.
  closed = true;
  if (process) process->note_processes();
  if (connection && process) {
    bool asked = false;
    if (!connection->closed()) {
      try {
        connection->call("Browser.close", json::object(), "", Clock::now() + kCloseReplyTimeout);
        asked = true;
      } catch (const detail::ConnectionClosed&) {
        asked = true;  // it closed the pipe as it exited
      } catch (...) {
      }
    }
    // Any other failure, a reply time-out included, skips the grace period and goes straight to
    // the kill. Asked and answered, the browser gets up to 2 s for the reply and 5 s to exit.
    if (asked) process->wait_for_exit(kExitGrace);
  }
  if (process) process->kill_tree();
  if (own_guard) own_guard->stop();
  if (page_guard) page_guard->stop();
  if (connection) connection->shutdown();
  if (profile) profile->remove();
}

Page Context::new_page() {
  return browser_operation("opening a new page", [&] {
    if (impl_->closed || impl_->browser->closed) throw Error("the context is closed");
    auto& connection = impl_->browser->connection;
    // One deadline for both creating the target and attaching to it, so the two together stay
    // within the 30 s.
    const auto deadline = Clock::now() + kCommandTimeout;
    const auto created = connection->call(
        "Target.createTarget", {{"url", "about:blank"}, {"browserContextId", impl_->context_id}},
        "", deadline);
    return Page(detail::PageSession::attach(connection, created.at("targetId"),
                                            !impl_->browser->headless, impl_->browser->only_origin,
                                            deadline));
  });
}

void Context::close() {
  if (impl_->closed) return;
  // Copies of the handle share this flag. It is set before the command, so after a failed close a
  // second call does nothing instead of trying again.
  impl_->closed = true;
  browser_operation("closing the context", [&] {
    impl_->browser->connection->call("Target.disposeBrowserContext",
                                     {{"browserContextId", impl_->context_id}}, "",
                                     Clock::now() + kCommandTimeout);
  });
}

Context Browser::new_context() {
  return browser_operation("creating a browser context", [&] {
    if (impl_->closed) throw Error("the browser is closed");
    json params = {{"disposeOnDetach", true}};
    if (impl_->page_guard) {
      // The context's own proxy: its pages reach the origin directly and
      // nothing else, and the refusals are told apart from the browser's.
      params["proxyServer"] = impl_->page_guard->proxy_url();
      params["proxyBypassList"] = detail::bypass_only(impl_->only_origin);
    }
    const auto created = impl_->connection->call("Target.createBrowserContext", std::move(params),
                                                 "", Clock::now() + kCommandTimeout);
    auto context = std::make_shared<detail::ContextImpl>();
    // Shared ownership: the browser is not closed by its destructor while a context handle still
    // exists.
    context->browser = impl_;
    context->context_id = created.at("browserContextId");
    return Context(std::move(context));
  });
}

void Browser::on_refused_request(
    std::function<void(const std::string& origin, bool from_pages)> callback) {
  impl_->on_refused = std::move(callback);
}

void Browser::close() noexcept {
  impl_->close();
}

bool Browser::is_connected() const {
  return !impl_->closed && !impl_->connection->closed();
}

long Browser::pid() const {
  return impl_->process ? impl_->process->pid() : 0;
}

std::filesystem::path Browser::profile_dir() const {
  return impl_->profile_path;
}

std::string Browser::version() const {
  return impl_->version;
}

}  // namespace browser
