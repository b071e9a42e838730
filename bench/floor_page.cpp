/*
 * Drives one browser page through bare protocol calls. The constructor brings up the guards,
 * profile, process and connection, then a context, a target and a session to which the page's
 * commands go. Events of that session update the frame table, the set of loaded documents and the
 * unexpected dialog, and the waits read that state instead of asking the page. A wait needs a mark
 * taken before the action that causes the load. The destructor and a failed constructor both end
 * in close().
 */
#include "bench/floor_page.hpp"

#include <unistd.h>

#include <fstream>

#include "browser/errors.hpp"
#include "browser/process/launch_args.hpp"

namespace bench {

using browser::detail::Clock;
using nlohmann::json;

namespace {

// How long close() waits for the reply to Browser.close; the grace below then covers the exit
// itself.
constexpr std::chrono::milliseconds kCloseReplyTimeout{2000};
constexpr std::chrono::milliseconds kExitGrace{5000};

// The path of an http URL, without query or fragment.
std::string url_path(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto slash = url.find('/', scheme + 3);
  if (slash == std::string::npos) return "/";
  return url.substr(slash, url.find_first_of("?#", slash) - slash);
}

std::string exception_text(const json& details) {
  const auto& exception = details.value("exception", json::object());
  if (exception.contains("description") && exception["description"].is_string()) {
    const std::string text = exception["description"];
    // The description of a script error carries its stack on further lines; the first one holds
    // the message.
    return text.substr(0, text.find('\n'));
  }
  return details.value("text", std::string("a page script failed"));
}

}  // namespace

FloorPage::FloorPage(const std::filesystem::path& executable, const std::string& only_origin,
                     std::chrono::milliseconds timeout)
    : timeout_(timeout) {
  // Two guards with separate uses: this one supplies arguments for the whole browser, page_guard_
  // is the proxy of the page's own context.
  own_guard_ = std::make_unique<browser::detail::RequestGuard>();
  page_guard_ = std::make_unique<browser::detail::RequestGuard>();
  profile_ = std::make_unique<browser::detail::TempProfile>();
  profile_path_ = profile_->path();
  // The profile our launcher writes, so that the two launches differ in
  // nothing.
  {
    std::error_code ec;
    std::filesystem::create_directories(profile_path_ / "Default", ec);
    std::ofstream preferences(profile_path_ / "Default" / "Preferences");
    preferences << R"({"translate":{"enabled":false}})";
  }
  const auto args = browser::detail::browser_launch_args(
      {.profile_dir = profile_path_,
       .headless = true,
       .running_as_root = ::geteuid() == 0,
       .extra_args = {},
       .origin_args = browser::detail::guarded_browser_args(*own_guard_)});
  auto launched = browser::detail::launch_browser_process(executable, args, profile_path_);
  process_ = std::move(launched.process);
  connection_ = std::make_unique<browser::detail::Connection>(std::move(launched.transport));
  try {
    // The first reply also tells that the browser is up: no separate probe.
    const auto context =
        connection_->call("Target.createBrowserContext",
                          {{"disposeOnDetach", true},
                           {"proxyServer", page_guard_->proxy_url()},
                           {"proxyBypassList", browser::detail::bypass_only(only_origin)}},
                          "", deadline());
    // The target starts blank, so that the handler and the page events are in place before
    // navigate() loads anything.
    const auto created = connection_->call(
        "Target.createTarget",
        {{"url", "about:blank"}, {"browserContextId", context.at("browserContextId")}}, "",
        deadline());
    const auto attached = connection_->call(
        "Target.attachToTarget", {{"targetId", created.at("targetId")}, {"flatten", true}}, "",
        deadline());
    session_id_ = attached.at("sessionId");
    // Set before Page.enable, so that no event it brings goes unhandled. The handler keeps a
    // pointer to this object, which must stay at its address while the connection can deliver
    // events.
    connection_->set_handler(session_id_, [this](const std::string& method, const json& params) {
      on_event(method, params);
    });
    // Commands of one session run in order: the second reply covers both.
    connection_->send("Page.enable", json::object(), session_id_);
    page_call("Page.setLifecycleEventsEnabled", {{"enabled", true}});
  } catch (...) {
    // A constructor that throws gets no destructor call, so the browser is shut down here.
    close();
    throw;
  }
}

FloorPage::~FloorPage() {
  close();
}

// Counted from now at each use: every command or wait gets the full timeout_, and a sequence of
// them may take several times as long.
Clock::time_point FloorPage::deadline() const {
  return Clock::now() + timeout_;
}

json FloorPage::page_call(const std::string& method, json params) {
  return connection_->call(method, std::move(params), session_id_, deadline());
}

void FloorPage::on_event(const std::string& method, const json& params) {
  if (method == "Page.frameNavigated") {
    const auto& frame = params.at("frame");
    // A new document replaces the frame's record and takes the next commit number, which tells a
    // reload of the same URL from the document that was there before.
    frames_[frame.at("id")] = {
        frame.value("parentId", std::string()), frame.value("name", std::string()),
        frame.value("url", std::string()), frame.value("loaderId", std::string()), ++commits_};
  } else if (method == "Page.frameDetached") {
    frames_.erase(params.value("frameId", std::string()));
  } else if (method == "Page.lifecycleEvent") {
    if (params.value("name", std::string()) == "DOMContentLoaded") {
      // Kept by loader, not by frame: a frame's next document has another loader and does not pass
      // as loaded on the strength of the old one.
      loaded_.insert(params.value("loaderId", std::string()));
    }
  } else if (method == "Page.javascriptDialogOpening") {
    // Accepted whatever it is, so that nothing hangs; only a confirm() is
    // part of the flows, anything else means the page refused a step.
    connection_->send("Page.handleJavaScriptDialog", {{"accept", true}}, session_id_);
    // The first such message is kept, as later ones may only follow from it; "?" stands in when
    // the event carries none.
    if (params.value("type", std::string()) != "confirm" && unexpected_dialog_.empty()) {
      unexpected_dialog_ = params.value("message", std::string("?"));
    }
  }
}

// Nothing here clears the message, so once it is set, later waits and calls fail too.
void FloorPage::throw_if_dialog_unexpected() const {
  if (!unexpected_dialog_.empty()) {
    throw browser::Error("the page said: " + unexpected_dialog_);
  }
}

void FloorPage::navigate(const std::string& url) {
  // Taken before the command, because the new document may commit before the reply is read.
  const long since = mark();
  const auto result = page_call("Page.navigate", {{"url", url}});
  // A load that fails in the network still gets a normal reply, with the reason in errorText.
  if (const auto error = result.value("errorText", std::string()); !error.empty()) {
    throw browser::Error(error + " at " + url);
  }
  wait_for_document("", url_path(url), since);
}

const FloorPage::Frame* FloorPage::find_document(const std::string& frame, const std::string& path,
                                                 long since, bool loaded) const {
  for (const auto& [id, f] : frames_) {
    // An empty name means the top document, the one without a parent; another name matches a child
    // frame at any depth.
    const bool is_it =
        frame.empty() ? f.parent_id.empty() : !f.parent_id.empty() && f.name == frame;
    // Only the path is compared, so query and fragment may differ. With loaded false the commit is
    // enough, without DOMContentLoaded.
    if (is_it && f.commit > since && url_path(f.url) == path &&
        (!loaded || loaded_.count(f.loader_id) != 0)) {
      return &f;
    }
  }
  return nullptr;
}

void FloorPage::wait_for_document(const std::string& frame, const std::string& path, long since,
                                  bool loaded) {
  // An unexpected dialog also ends the wait, so the refusal is reported at once and not as a
  // time-out; hence the dialog check comes before found is looked at.
  const bool found = connection_->pump(deadline(), [&] {
    return !unexpected_dialog_.empty() || find_document(frame, path, since, loaded) != nullptr;
  });
  throw_if_dialog_unexpected();
  if (found) return;
  if (connection_->closed())
    throw browser::Error("the browser is gone: " + connection_->close_reason());
  throw browser::TimeoutError(
      "Timeout " + std::to_string(timeout_.count()) + "ms exceeded waiting for " +
      (frame.empty() ? std::string("the page") : "frame " + frame) + " to show " + path);
}

const std::string& FloorPage::top_window() {
  std::string top_loader;
  for (const auto& [id, f] : frames_) {
    if (f.parent_id.empty()) top_loader = f.loader_id;
  }
  // The handle belongs to one document, so it is fetched again when the top frame's loader has
  // changed and otherwise reused, which saves a round trip per call.
  if (window_id_.empty() || top_loader != window_loader_) {
    const auto result = page_call("Runtime.evaluate", {{"expression", "window"}});
    window_id_ = result.at("result").at("objectId");
    window_loader_ = top_loader;
  }
  return window_id_;
}

json FloorPage::call(const std::string& function, const json& args, bool await_promise) {
  json arguments = json::array();
  // Each argument goes in its own wrapper: ["a", 2] becomes [{"value":"a"},{"value":2}].
  for (const auto& value : args) arguments.push_back({{"value", value}});
  const auto reply = page_call("Runtime.callFunctionOn", {{"functionDeclaration", function},
                                                          {"objectId", top_window()},
                                                          {"arguments", arguments},
                                                          {"awaitPromise", await_promise},
                                                          {"returnByValue", true}});
  if (reply.contains("exceptionDetails")) {
    throw browser::Error("page script: " + exception_text(reply["exceptionDetails"]));
  }
  throw_if_dialog_unexpected();
  // A function that returns undefined yields no value in the reply; the caller then gets a null
  // json.
  return reply.value("result", json::object()).value("value", json());
}

// Also runs on a half-built object, hence the null checks. The flag is set first, which makes a
// second call do nothing.
void FloorPage::close() noexcept {
  if (closed_) return;
  closed_ = true;
  // Done before the browser is asked to exit, while its processes are still there to be noted.
  if (process_) process_->note_processes();
  if (connection_ && process_ && !connection_->closed()) {
    bool asked = false;
    try {
      connection_->call("Browser.close", json::object(), "", Clock::now() + kCloseReplyTimeout);
      asked = true;
    } catch (const browser::detail::ConnectionClosed&) {
      asked = true;  // it closed the pipe as it exited
    } catch (...) {
    }
    // The grace is spent only if the request got through; kill_tree follows in either case.
    if (asked) process_->wait_for_exit(kExitGrace);
  }
  if (process_) process_->kill_tree();
  if (own_guard_) own_guard_->stop();
  if (page_guard_) page_guard_->stop();
  if (connection_) connection_->shutdown();
  // Removed last, because a browser still running could write to its profile again.
  if (profile_) profile_->remove();
}

}  // namespace bench
