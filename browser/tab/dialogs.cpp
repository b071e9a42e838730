/*
 * Answers each dialog as it opens, then records it and tells the callback.
 */
#include "browser/tab/dialogs.hpp"

#include "text/printer_text.hpp"

namespace browser::detail {

void Dialogs::on_opening(const json& params) {
  Dialog dialog;
  dialog.type = params.value("type", std::string());
  dialog.message = params.value("message", std::string());
  dialog.accepted = armed_;
  // Cleared before the callback runs, so a callback that arms again arms the next dialog.
  armed_ = false;
  channel_.send_if_open("Page.handleJavaScriptDialog", {{"accept", dialog.accepted}});
  // Printer text, on its way into a time-out's message.
  if (!dialog.accepted) unnamed_ = text_rule::printer_text(dialog.message);
  if (callback_) callback_(dialog);
}

std::optional<std::string> Dialogs::take_unnamed() {
  auto text = std::move(unnamed_);
  // Moving from an optional leaves it engaged; the reset is what makes the text come out once.
  unnamed_.reset();
  return text;
}

}  // namespace browser::detail
