#pragma once
// Which frames of a tab have a navigation under way, as the protocol's frame
// events tell it. A lookup in a frame that is still navigating would act on
// the outgoing document, whose labels printer pages often repeat on the next
// screen ("확인", "다음으로 이동"); lookups wait until the frame settles.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace browser::detail {

class FrameLoads {
 public:
  using Clock = std::chrono::steady_clock;

  // Feeds one protocol event of the tab's session; others are ignored.
  void on_event(const std::string& method, const nlohmann::json& params, Clock::time_point now);
  // No navigation requested or started that has not committed, and the
  // current document has fired DOMContentLoaded (or stopped loading).
  bool settled(const std::string& frame_id, Clock::time_point now) const;
  // The address the frame is loading, for messages.
  std::string loading_url(const std::string& frame_id) const;

  // What the network said of the document a frame shows (Network events;
  // zero status while unknown).
  struct Response {
    int status = 0;
    bool refresh = false;  // a Refresh header: the page reloads itself
    bool cut_off = false;  // the body ended before it was complete
    std::string url;
  };
  Response response(const std::string& frame_id) const;
  // Every frame with its address, whether a navigation is under way or its
  // document has not loaded yet, and whether that document was cut off.
  struct State {
    std::string frame_id;
    std::string url;
    bool loading = false;
    bool cut_off = false;
    std::string net_error;  // its last document request failed before any answer
  };
  std::vector<State> states(Clock::time_point now) const;

  // From now on, note every frame that is asked, starts, requests (each
  // redirect included) or commits to show an address of another origin than
  // `origin` (empty: note nothing).
  void keep_to_origin(std::string origin) { origin_ = std::move(origin); }
  // The other origin the frame was led to, once it was; empty while it
  // stayed. It stays noted for the frame's life.
  std::string foreign_origin(const std::string& frame_id) const;

  // A requested navigation that never starts (an external protocol, a
  // navigation the page cancels at once) leaves no event behind: it stops
  // counting after this long without a start.
  static constexpr std::chrono::milliseconds kRequestGrace{2000};

 private:
  struct Load {
    bool requested = false;  // asked for, not yet started
    Clock::time_point requested_at{};
    bool navigating = false;  // started, not yet committed
    bool loaded = true;       // the current document has fired DOMContentLoaded
    std::string loader;
    std::string url;
    std::string foreign_origin;
    // The last document response of the frame and the loader it belongs to.
    std::string response_loader;
    std::string response_request;
    Response response;
    // The frame's last document request, and the network's error when it
    // failed before any response came (the frame then shows an error page).
    std::string document_request;
    std::string net_error;
  };
  // Notes `url` as a destination of the frame.
  void note_destination(Load& load, const std::string& url) const;

  std::map<std::string, Load> frames_;
  std::string origin_;
};

}  // namespace browser::detail
