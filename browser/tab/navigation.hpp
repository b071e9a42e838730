#pragma once
// Navigation of a tab's main frame. Contract:
// - navigate() asks for the address and blocks until the document it led to
//   has fired DOMContentLoaded: the one our navigation committed, or one that
//   replaced it after it committed and before it finished loading (a
//   script's location.replace, a meta refresh). A same-document navigation
//   returns at once.
// - Throws NavigationError "{net error} at {url}" when the browser refuses or
//   fails the navigation, TimeoutError naming the address and the time-out, and
//   ConnectionClosed when the session is gone.
// - With the tab kept to an origin, a navigation that was led to another
//   one (a redirect, a script, a meta refresh) throws ForeignOriginError,
//   whether the browser refused to go there or not.
// Runs on the caller's thread.
#include <deque>
#include <string>
#include <utility>

#include "browser/protocol/session_channel.hpp"
#include "browser/tab/frame_contexts.hpp"

namespace browser::detail {

class Navigation {
 public:
  Navigation(SessionChannel& channel, FrameContexts& frames) : channel_(channel), frames_(frames) {}

  // Feeds one event of the tab's session, after FrameContexts has seen it
  // (which frame is the main one).
  void on_event(const std::string& method, const json& params);
  void navigate(const std::string& url, Ms timeout);

 private:
  SessionChannel& channel_;
  FrameContexts& frames_;
  // The main frame's commits and lifecycle events, oldest first, as (loader,
  // event); their order tells which document a navigation led to.
  std::deque<std::pair<std::string, std::string>> lifecycle_;
};

}  // namespace browser::detail
