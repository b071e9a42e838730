#pragma once
// Keyboard and mouse of a tab, as trusted input events. Contract:
// - A key press or a click is pipelined (down and up, or move, press and
//   release, sent at once) and only its last event's reply is awaited: a
//   late acknowledgement must not leave a key or a button down.
// - That reply may wait for a dialog the input raised; the session answers
//   dialogs meanwhile (Dialogs), so it does come.
// - An input whose last event the browser does not confirm by the deadline
//   throws InputNotAcknowledged: it may have taken effect, so it is no
//   time-out to retry blindly. A closed session throws ConnectionClosed.
// Runs on the caller's thread.
#include <string>

#include "browser/protocol/session_channel.hpp"

namespace browser::detail {

class Input {
 public:
  explicit Input(SessionChannel& channel) : channel_(channel) {}

  // How long a sent input may take to be confirmed (see Page).
  Ms acknowledge_timeout() const { return acknowledge_timeout_; }
  void set_acknowledge_timeout(Ms timeout) { acknowledge_timeout_ = timeout; }

  // An unknown key name throws Error before anything is sent.
  void press_key(const std::string& key, Clock::time_point deadline);
  void insert_text(const std::string& text, Clock::time_point deadline);
  void mouse_click(double x, double y, Clock::time_point deadline);
  void mouse_move(double x, double y, Clock::time_point deadline);

 private:
  SessionChannel& channel_;
  Ms acknowledge_timeout_ = kDefaultInputAcknowledgeTimeout;
};

}  // namespace browser::detail
