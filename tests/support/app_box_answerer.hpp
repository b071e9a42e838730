#pragma once
// Answers Qt's real message boxes by the keyboard, as an operator would: each
// box that shows is recorded, then gets the next key of a list, delivered to
// its focused button through the box's own event loop (no timers). A box that
// comes when no key is left fails the test and is closed with Escape, so a
// test never hangs on it. Header-only, like app_window_support.hpp.
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace test_support {

struct ShownBox {
  QString title;
  QString text;
  QStringList buttons;  // the buttons' texts, sorted
  QString default_button;
  QString escape_button;
  Qt::TextFormat text_format = Qt::AutoText;  // the box's
  // The label that shows the text, as it was when the box showed.
  QString label_text;
  Qt::TextFormat label_format = Qt::AutoText;
};

struct KeyAnswer {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class BoxAnswerer : public QObject {
 public:
  explicit BoxAnswerer(std::deque<KeyAnswer> keys) : keys_(std::move(keys)) {
    qApp->installEventFilter(this);
  }
  ~BoxAnswerer() override { qApp->removeEventFilter(this); }

  const std::vector<ShownBox>& shown() const { return shown_; }
  bool all_keys_used() const { return keys_.empty(); }

  bool eventFilter(QObject* object, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(object);
    if (box == nullptr || event->type() != QEvent::Show) return false;
    ShownBox seen{box->windowTitle(), box->text(), {}, {}, {}, box->textFormat(), {}, {}};
    if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      seen.label_text = label->text();
      seen.label_format = label->textFormat();
    }
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.buttons.sort();
    if (box->defaultButton() != nullptr) seen.default_button = box->defaultButton()->text();
    if (box->escapeButton() != nullptr) seen.escape_button = box->escapeButton()->text();
    shown_.push_back(seen);

    KeyAnswer answer{Qt::Key_Escape};
    if (keys_.empty()) {
      ADD_FAILURE() << "unexpected box: " << box->text().toStdString();
    } else {
      answer = keys_.front();
      keys_.pop_front();
    }
    QPointer<QMessageBox> target(box);
    QMetaObject::invokeMethod(
        box,
        [target, answer] {
          if (!target) return;
          QWidget* focused = target->focusWidget();
          QTest::keyClick(focused != nullptr ? focused : target.data(), answer.key,
                          answer.modifiers);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  std::deque<KeyAnswer> keys_;
  std::vector<ShownBox> shown_;
};

}  // namespace test_support
