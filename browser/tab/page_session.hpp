#pragma once
// One attached tab. PageSession attaches to it, owns the pieces that each
// keep one concern of the tab, and routes every event of the tab's protocol
// session to the pieces that own it:
// - frames(): our isolated world's context in each frame, the frame tree,
//   frame navigations under way, calls into the page (frame_contexts.hpp);
// - dialogs(): arming, answering and telling dialogs (dialogs.hpp);
// - navigation(): the main frame's navigations (navigation.hpp);
// - input(): trusted keyboard and mouse events (input.hpp).
// Everything here runs on the caller's thread.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "browser/page_types.hpp"
#include "browser/protocol/connection.hpp"
#include "browser/protocol/session_channel.hpp"
#include "browser/tab/dialogs.hpp"
#include "browser/tab/frame_contexts.hpp"
#include "browser/tab/input.hpp"
#include "browser/tab/navigation.hpp"

namespace browser::detail {

class PageSession {
 public:
  // Attaches to an existing tab and enables what the operations need.
  static std::shared_ptr<PageSession> attach(std::shared_ptr<Connection> connection,
                                             const std::string& target_id, bool shown,
                                             const std::string& only_origin,
                                             Clock::time_point deadline);
  ~PageSession();
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // Whether the tab is in a shown window (not headless).
  bool shown() const { return shown_; }
  const std::string& target_id() const { return target_id_; }
  Connection& connection() { return channel_.connection(); }
  const PageCosts& costs() const { return channel_.costs(); }
  // A command of the tab's session that no piece owns (geometry, screenshots).
  json call(const std::string& method, json params, Clock::time_point deadline) {
    return channel_.call(method, std::move(params), deadline);
  }

  // Dispatches the tab's events until `done()` or the deadline; false then.
  bool pump(Clock::time_point deadline, const std::function<bool()>& done) {
    return channel_.pump(deadline, done);
  }
  // The DER of the certificate that the browser last reported for the tab's
  // top-level document (served or refused); empty when it reported none.
  const std::string& certificate() const { return certificate_; }

  // A new number for the witness of a click, and whether the page has
  // reported through it that the click reached its element (events already
  // here are taken in; nothing is waited for). The witness reports from our
  // world alone, through a binding that only our world has.
  long new_witness() { return ++witnesses_; }
  bool witness_reported(long witness);

  FrameContexts& frames() { return frames_; }
  Dialogs& dialogs() { return dialogs_; }
  Navigation& navigation() { return navigation_; }
  Input& input() { return input_; }

 private:
  PageSession(std::shared_ptr<Connection> connection, std::string target_id, std::string session_id,
              bool shown);
  void on_event(const std::string& method, const json& params);

  SessionChannel channel_;
  std::string target_id_;
  bool shown_ = false;
  std::string certificate_;
  long witnesses_ = 0;
  long reported_witness_ = 0;  // the last one the page reported
  // In this order: each piece refers to those above it.
  Dialogs dialogs_{channel_};
  FrameContexts frames_{channel_, dialogs_};
  Navigation navigation_{channel_, frames_};
  Input input_{channel_};
};

}  // namespace browser::detail
