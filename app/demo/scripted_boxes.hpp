#pragma once
// Message boxes answered by the demo's autopilot: every box is printed on
// standard output and recorded; every question is answered "yes". Each box is
// built as the operator would see it and answered through its own button; the
// first box of each kind is saved as a screenshot.
#include <filesystem>
#include <set>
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
  // Screenshots go to `screenshots` as tavemir-box-{kind}.png.
  explicit ScriptedBoxes(std::filesystem::path screenshots);

  void error(const QString& title, const QString& text) override;
  void info(const QString& title, const QString& text) override;
  bool ask_yes_no(const QString& title, const QString& text) override;

  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  void record(const char* kind, const QString& title, const QString& text);
  // Shows `box`, saves the first of its kind, presses `answer`; returns which
  // button the box reports as pressed.
  int answer(QMessageBox& box, const char* kind, int answer);

  std::filesystem::path screenshots_;
  std::set<std::string> saved_;
  std::vector<ShownBox> shown_;
};

}  // namespace app::demo
