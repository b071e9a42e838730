#include "app/message_boxes.hpp"

#include <QMessageBox>
#include <QPointer>

namespace app {

std::unique_ptr<QMessageBox> make_error_box(QWidget* parent, const QString& title,
                                            const QString& text) {
  return std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
}

std::unique_ptr<QMessageBox> make_info_box(QWidget* parent, const QString& title,
                                           const QString& text) {
  return std::make_unique<QMessageBox>(QMessageBox::Information, title, text, QMessageBox::Ok,
                                       parent);
}

std::unique_ptr<QMessageBox> make_question_box(QWidget* parent, const QString& title,
                                               const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, text,
                                           QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

namespace {

int show_modal(std::unique_ptr<QMessageBox> box) {
  const QPointer<QMessageBox> alive(box.get());
  const int answer = box->exec();
  // Its parent may have taken it along while it was open.
  if (!alive) (void)box.release();
  return answer;
}

}  // namespace

void ModalMessageBoxes::error(const QString& title, const QString& text) {
  show_modal(make_error_box(parent_, title, text));
}

void ModalMessageBoxes::info(const QString& title, const QString& text) {
  show_modal(make_info_box(parent_, title, text));
}

bool ModalMessageBoxes::ask_yes_no(const QString& title, const QString& text) {
  return show_modal(make_question_box(parent_, title, text)) == QMessageBox::Yes;
}

}  // namespace app
