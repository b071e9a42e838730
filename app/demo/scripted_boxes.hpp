#pragma once
// Message boxes answered by the demo's autopilot: every box is printed on
// standard output and recorded; every question is answered "yes".
#include <string>
#include <vector>

#include "app/message_boxes.hpp"

namespace app::demo {

struct ShownBox {
  std::string kind;  // "error", "info" or "ask"
  std::string title;
  std::string text;
};

class ScriptedBoxes final : public MessageBoxes {
 public:
  void error(const QString& title, const QString& text) override;
  void info(const QString& title, const QString& text) override;
  bool ask_yes_no(const QString& title, const QString& text) override;

  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  void record(const char* kind, const QString& title, const QString& text);
  std::vector<ShownBox> shown_;
};

}  // namespace app::demo
