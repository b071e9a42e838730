#include "app/progress_log.hpp"

#include <iostream>

#include <QCoreApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTextCursor>

#include "app/stop_request.hpp"

namespace app {

UILogger::UILogger(QPlainTextEdit* view, Clock clock)
    : UILogger(view, std::move(clock), std::cout) {}

UILogger::UILogger(QPlainTextEdit* view, Clock clock, std::ostream& out)
    : view_(view), clock_(std::move(clock)), out_(out) {}

void UILogger::log(const std::string& message) {
  std::string line;
  try {
    line = automation::format_log_line(clock_(), message);
  } catch (...) {
    return;  // nothing sensible left to write
  }
  write_out(line);
  append_to_view(line);
}

void UILogger::write_out(const std::string& line) noexcept {
  try {
    // A refused write (closed or missing stdout) must not silence every later
    // line, so each write starts from a clean stream state.
    out_.clear();
    out_ << line << '\n';
  } catch (...) {
  }
}

void UILogger::append_to_view(const std::string& line) noexcept {
  try {
    QPlainTextEdit* view = view_.data();  // null once the view is destroyed
    if (view == nullptr) return;
    view->setReadOnly(false);
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(line) + QLatin1Char('\n'));
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    view->setReadOnly(true);
    // A run blocks the event loop; this is what makes each line show at once.
    redraw();
  } catch (...) {
  }
}

void UILogger::redraw() noexcept {
  // Once the program is told to stop, a run only cleans up, and nothing may
  // cut that short: on Windows the session's end would come next as an
  // event, and the process ends once that is handled.
  if (stop_request() != nullptr) return;
  try {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } catch (...) {
  }
}

}  // namespace app
