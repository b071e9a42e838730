#pragma once
// The dialogs of one tab (alert, confirm, prompt, beforeunload), from any of
// its frames. Contract:
// - arm() makes the next dialog accepted, however late it comes; that dialog
//   spends the arming. Any dialog that finds nothing armed is dismissed, so
//   nothing waits for a person.
// - Every dialog is answered at once (Page.handleJavaScriptDialog, without
//   waiting for the reply: the command that raised it is still waiting for
//   its own), then told to the callback.
// - The text of a dialog dismissed unarmed is kept until a time-out names it
//   (take_unnamed), since such a dialog is a likely cause of that time-out;
//   kept as printer text (text/printer_text: one line, escaped, bounded).
// Runs on the caller's thread, inside the session's calls.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "browser/protocol/session_channel.hpp"

namespace browser::detail {

class Dialogs {
 public:
  explicit Dialogs(SessionChannel& channel) : channel_(channel) {}

  void arm() { armed_ = true; }
  bool armed() const { return armed_; }
  // Called with each dialog once answered. What it throws is ignored.
  void on_dialog(std::function<void(const Dialog&)> callback) { callback_ = std::move(callback); }

  // Page.javascriptDialogOpening.
  void on_opening(const json& params);
  // The text of the last dialog dismissed unarmed that no time-out has named
  // yet; named once.
  std::optional<std::string> take_unnamed();

 private:
  SessionChannel& channel_;
  bool armed_ = false;
  std::function<void(const Dialog&)> callback_;
  std::optional<std::string> unnamed_;
};

}  // namespace browser::detail
