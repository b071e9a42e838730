/*
 * Builds each box unshown through one shared helper, then runs it in a nested event loop until it
 * is answered. The modal class only joins the two steps, so a box taken from a maker matches the
 * one the operator sees.
 */
#include "app/message_boxes.hpp"

#include <QMessageBox>
#include <QPointer>

namespace app {

namespace {

// Every box of the window: its text may quote a printer, and a printer's text
// is data, never markup or a link.
std::unique_ptr<QMessageBox> make_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                      const QString& text, QMessageBox::StandardButtons buttons) {
  // Starts with an empty text so that the plain format is in force before the real text arrives;
  // Qt's default format would render text that looks like markup.
  auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons, parent);
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> make_error_box(QWidget* parent, const QString& title,
                                            const QString& text) {
  return make_box(QMessageBox::Critical, parent, title, text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> make_info_box(QWidget* parent, const QString& title,
                                           const QString& text) {
  return make_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> make_question_box(QWidget* parent, const QString& title,
                                               const QString& text) {
  auto box =
      make_box(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

namespace {

int show_modal(std::unique_ptr<QMessageBox> box) {
  // Both the unique_ptr and the Qt parent would delete the box. If the parent did so during
  // exec(), the pointer reads null and release() prevents a second delete.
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
  // Only Yes counts: a box destroyed while open makes exec() return 0, which reads as no.
  return show_modal(make_question_box(parent_, title, text)) == QMessageBox::Yes;
}

}  // namespace app
