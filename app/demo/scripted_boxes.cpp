/*
 * Answers message boxes without a person. Each call first records and prints the box, then shows
 * the real one without exec(), so nothing waits for input, and clicks the wanted button from code.
 * The records stay in call order for the autopilot to compare after each click, while a set of
 * kinds already seen limits the screenshots.
 */
#include "app/demo/scripted_boxes.hpp"

#include <iostream>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>

namespace app::demo {

ScriptedBoxes::ScriptedBoxes(std::filesystem::path screenshots)
    : screenshots_(std::move(screenshots)) {}

void ScriptedBoxes::record(const char* kind, const QString& title, const QString& text) {
  shown_.push_back({kind, title.toStdString(), text.toStdString()});
  std::cout << "-- box (" << kind << ") " << shown_.back().title << ": " << shown_.back().text
            << std::endl;
}

int ScriptedBoxes::answer(QMessageBox& box, const char* kind, int answer) {
  box.show();
  // show() alone leaves layout and painting pending; handling events here gets the box ready for
  // grab().
  QCoreApplication::processEvents();
  QStringList buttons;
  for (QAbstractButton* button : box.buttons()) buttons << button->text();
  std::cout << "-- box buttons: " << buttons.join(QStringLiteral(", ")).toStdString() << std::endl;
  // insert() reports true only for a new kind. The kind is entered before saving, so a failed
  // screenshot is not tried again.
  if (saved_.insert(kind).second) {
    const std::filesystem::path file = screenshots_ / ("tavemir-box-" + std::string(kind) + ".png");
    const bool saved = box.grab().save(QString::fromStdString(file.string()), "PNG");
    std::cout << (saved ? "-- screenshot: " : "-- screenshot FAILED: ") << file.string()
              << std::endl;
  }
  QAbstractButton* button = box.button(static_cast<QMessageBox::StandardButton>(answer));
  // A box that lacks the wanted button is not clicked at all, and ask_yes_no then returns false.
  if (button == nullptr) return QMessageBox::NoButton;
  button->click();
  // The click closes the box and sets its result to the standard button pressed, which exec()
  // would otherwise have returned.
  return box.result();
}

void ScriptedBoxes::error(const QString& title, const QString& text) {
  record("error", title, text);
  answer(*make_error_box(nullptr, title, text), "error", QMessageBox::Ok);
}

void ScriptedBoxes::info(const QString& title, const QString& text) {
  record("info", title, text);
  answer(*make_info_box(nullptr, title, text), "info", QMessageBox::Ok);
}

bool ScriptedBoxes::ask_yes_no(const QString& title, const QString& text) {
  record("question, answered yes", title, text);
  return answer(*make_question_box(nullptr, title, text), "question", QMessageBox::Yes) ==
         QMessageBox::Yes;
}

}  // namespace app::demo
