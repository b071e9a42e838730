#pragma once
// Helpers for tests of the window: a QApplication made on first use, answered
// message boxes, the log's lines, and the operator's ways of typing and
// choosing. Header-only because the shared support library does not link Qt;
// the window's test programs do, through the `app` library.
#include <deque>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include "app/log_view.hpp"
#include "app/main_window.hpp"
#include "app/message_boxes.hpp"
#include "tests/support/files.hpp"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    *out << (i ? ", " : "");
    PrintTo(list[i], out);
  }
  *out << '}';
}

namespace test_support {

// The one QApplication of the test process, made on first use (the test
// programs' main is GoogleTest's own).
inline QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "app_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// The child of `window` with this object name and type. Fails the test and
// throws when there is none, so that no test goes on with a null widget.
template <typename Widget>
Widget* named_child(const QWidget& window, const char* name) {
  Widget* found = window.findChild<Widget*>(QString::fromLatin1(name));
  if (found == nullptr) {
    ADD_FAILURE() << "no widget named " << name;
    throw std::logic_error(std::string("no widget named ") + name);
  }
  return found;
}

// The window's inputs and log, found by their object names (the names the
// window's members carry).
struct WindowWidgets {
  explicit WindowWidgets(const app::App& window)
      : ip_cb(named_child<QComboBox>(window, "ip_cb")),
        admin_id_var(named_child<QLineEdit>(window, "admin_id_var")),
        admin_pw_var(named_child<QLineEdit>(window, "admin_pw_var")),
        target_name_var(named_child<QLineEdit>(window, "target_name_var")),
        server_ip_var(named_child<QLineEdit>(window, "server_ip_var")),
        headful_var(named_child<QCheckBox>(window, "headful_var")),
        log_text(named_child<app::LogView>(window, "log_text")) {}

  QComboBox* ip_cb;
  QLineEdit* admin_id_var;
  QLineEdit* admin_pw_var;
  QLineEdit* target_name_var;
  QLineEdit* server_ip_var;
  QCheckBox* headful_var;
  app::LogView* log_text;
};

inline WindowWidgets widgets(const app::App& window) {
  return WindowWidgets(window);
}

struct BoxCall {
  std::string kind;  // "error", "info" or "ask"
  QString title;
  QString text;
};

// Records every box; answers questions from `answers` in order and fails the
// test when a question comes that no answer was given for.
class RecordingBoxes final : public app::MessageBoxes {
 public:
  void error(const QString& title, const QString& text) override {
    calls.push_back({"error", title, text});
  }
  void info(const QString& title, const QString& text) override {
    calls.push_back({"info", title, text});
  }
  bool ask_yes_no(const QString& title, const QString& text) override {
    calls.push_back({"ask", title, text});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<BoxCall> calls;
  std::deque<bool> answers;
};

// Services with fixed look-ups and recording boxes.
inline app::WindowServices fake_services(std::string local_ip, std::vector<std::string> printer_ips,
                                         std::shared_ptr<RecordingBoxes> boxes) {
  app::WindowServices services;
  services.get_local_ip = [local_ip] { return local_ip; };
  services.get_installed_printer_ips = [printer_ips] { return printer_ips; };
  services.boxes = std::move(boxes);
  return services;
}

// The log view's lines without their "[HH:MM:SS] " stamps. A line without a
// stamp (the continuation of a message with line breaks) is kept whole. Fails
// the test if the view does not end with a line break.
inline QStringList logged_messages(const QPlainTextEdit& view) {
  QString text = view.toPlainText();
  if (text.isEmpty()) return {};
  EXPECT_TRUE(text.endsWith(QLatin1Char('\n'))) << text.toStdString();
  text.chop(1);
  static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) line.remove(stamp);
  return lines;
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
 public:
  explicit EventCounter(QEvent::Type type) : type_(type) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
};

// The first button of `root` with exactly this text; fails the test if none.
inline QAbstractButton* button(QWidget* root, const QString& text) {
  for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>()) {
    if (candidate->text() == text) return candidate;
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// Key presses and releases as the operator's keyboard sends them.
inline void press_key(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// Types `text` character by character (code points outside the BMP included).
inline void type_text(QWidget* widget, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    QString unit(text[i]);
    if (text[i].isHighSurrogate() && i + 1 < text.size()) unit += text[++i];
    press_key(widget, 0, unit);
  }
}

// Empties a line edit as the operator would (select all, delete), then types.
inline void retype(QWidget* edit, const QString& text) {
  QKeyEvent select_all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(edit, &select_all);
  press_key(edit, Qt::Key_Delete);
  type_text(edit, text);
}

}  // namespace test_support
