#include "app/log_view.hpp"

#include <QTextDocument>

namespace app {

LogView::LogView(int lines, QWidget* parent) : QPlainTextEdit(parent), lines_(lines) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Nothing to type here: the keyboard passes it by, a click still gives it
  // focus for selecting and copying.
  setFocusPolicy(Qt::ClickFocus);
}

QSize LogView::sizeHint() const {
  const QSize base = QPlainTextEdit::sizeHint();
  // The contents margins already hold the frame.
  const QMargins margins = contentsMargins();
  const int document_margin = static_cast<int>(document()->documentMargin());
  const int height =
      lines_ * fontMetrics().lineSpacing() + 2 * document_margin + margins.top() + margins.bottom();
  return {base.width(), height};
}

}  // namespace app
