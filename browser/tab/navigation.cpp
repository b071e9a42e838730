#include "browser/tab/navigation.hpp"

#include <algorithm>
#include <vector>

namespace browser::detail {
namespace {

constexpr std::size_t kLifecycleMemory = 64;
// How long a failed navigation's error page may take to be shown.
constexpr Ms kErrorPageWait{2000};
// Marks a main-frame commit among the lifecycle events (no event has this name).
constexpr const char* kCommitted = "@committed";

}  // namespace

void Navigation::on_event(const std::string& method, const json& params) {
  if (method == "Page.frameNavigated") {
    const auto& frame = params.at("frame");
    if (frame.contains("parentId")) return;
    lifecycle_.emplace_back(frame.value("loaderId", std::string()), kCommitted);
  } else if (method == "Page.lifecycleEvent") {
    if (params.value("frameId", std::string()) != frames_.main_frame_id()) return;
    lifecycle_.emplace_back(params.value("loaderId", std::string()),
                            params.value("name", std::string()));
  } else {
    return;
  }
  if (lifecycle_.size() > kLifecycleMemory) lifecycle_.pop_front();
}

void Navigation::navigate(const std::string& url, Ms timeout) {
  const auto deadline = Clock::now() + timeout;
  const auto timeout_error = [&] {
    return TimeoutError("Timeout " + std::to_string(timeout.count()) +
                            "ms exceeded navigating to \"" + url +
                            "\", waiting until \"domcontentloaded\"",
                        timeout);
  };
  // The reply comes once the server has answered: the page's time.
  const SessionChannel::WaitingForPage waiting(channel_);
  json reply;
  try {
    reply = channel_.call("Page.navigate", {{"url", url}, {"frameId", frames_.main_frame_id()}},
                          deadline);
  } catch (const ReplyTimeout&) {
    throw timeout_error();
  } catch (const ProtocolError& e) {
    throw Error(e.protocol_message() + " at " + url);
  }
  if (const auto error = reply.value("errorText", std::string()); !error.empty()) {
    if (!frames_.kept_origin().empty()) {
      // The error page the browser commits names the address it could not
      // reach, after redirects: a refused one of another origin is the
      // failure to report.
      channel_.pump(std::min(deadline, Clock::now() + kErrorPageWait),
                    [&] { return frames_.main_frame_settled(); });
      frames_.check_main_frame();
    }
    throw NavigationError(error, url);
  }
  const auto loader = reply.value("loaderId", std::string());
  if (loader.empty()) return;  // same-document navigation: nothing to load
  const auto loaded = [&] {
    bool ours_committed = false;
    std::vector<std::string> followers;
    for (const auto& [loader_id, name] : lifecycle_) {
      if (name == kCommitted) {
        if (loader_id == loader) {
          ours_committed = true;
        } else if (ours_committed) {
          followers.push_back(loader_id);
        }
      } else if (name == "DOMContentLoaded" &&
                 (loader_id == loader ||
                  std::find(followers.begin(), followers.end(), loader_id) != followers.end())) {
        return true;
      }
    }
    return false;
  };
  if (!channel_.pump(deadline, loaded)) throw timeout_error();
  frames_.check_main_frame();
}

}  // namespace browser::detail
