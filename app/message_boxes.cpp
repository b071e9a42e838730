#include "app/message_boxes.hpp"

#include <QMessageBox>

namespace app {

void ModalMessageBoxes::error(const QString& title, const QString& text) {
  QMessageBox::critical(parent_, title, text);
}

void ModalMessageBoxes::info(const QString& title, const QString& text) {
  QMessageBox::information(parent_, title, text);
}

bool ModalMessageBoxes::ask_yes_no(const QString& title, const QString& text) {
  return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace app
