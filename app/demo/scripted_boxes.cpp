#include "app/demo/scripted_boxes.hpp"

#include <iostream>

namespace app::demo {

void ScriptedBoxes::record(const char* kind, const QString& title, const QString& text) {
  shown_.push_back({kind, title.toStdString(), text.toStdString()});
  std::cout << "-- box (" << kind << ") " << shown_.back().title << ": " << shown_.back().text
            << std::endl;
}

void ScriptedBoxes::error(const QString& title, const QString& text) {
  record("error", title, text);
}

void ScriptedBoxes::info(const QString& title, const QString& text) {
  record("info", title, text);
}

bool ScriptedBoxes::ask_yes_no(const QString& title, const QString& text) {
  record("question, answered yes", title, text);
  return true;
}

}  // namespace app::demo
