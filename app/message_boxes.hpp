#pragma once
// How the window speaks to the operator outside its log: error and
// information boxes and the yes/no question. Tests and the demo answer through
// their own implementation; the program uses ModalMessageBoxes.
#include <memory>

#include <QString>

class QMessageBox;
class QWidget;

namespace app {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Each blocks until the operator has answered.
  virtual void error(const QString& title, const QString& text) = 0;
  virtual void info(const QString& title, const QString& text) = 0;
  // True for "yes".
  virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
};

// The boxes exactly as ModalMessageBoxes shows them, built but not shown.
// Their text is plain text (Qt::PlainText), shown as it is: no markup, no
// link, whatever a printer put in it. Error and information: one "OK" button. Question: "Yes" and
// "No", with "No" the default (Enter) and the answer to Escape or closing, as a wrong "yes" may
// delete an entry. Button texts are Qt's, in Korean when its catalogue is installed
// (qt_translation.hpp).
std::unique_ptr<QMessageBox> make_error_box(QWidget* parent, const QString& title,
                                            const QString& text);
std::unique_ptr<QMessageBox> make_info_box(QWidget* parent, const QString& title,
                                           const QString& text);
std::unique_ptr<QMessageBox> make_question_box(QWidget* parent, const QString& title,
                                               const QString& text);

// Qt's modal message boxes over `parent` (which must outlive this object).
class ModalMessageBoxes final : public MessageBoxes {
 public:
  explicit ModalMessageBoxes(QWidget* parent) : parent_(parent) {}
  void error(const QString& title, const QString& text) override;
  void info(const QString& title, const QString& text) override;
  bool ask_yes_no(const QString& title, const QString& text) override;

 private:
  QWidget* parent_;
};

}  // namespace app
