/*
 * Turns a character count into a fixed pixel width: the count times the advance of "0" gives the
 * text area, and the widget's current style adds its own parts through sizeFromContents. Only the
 * width of that result is applied. It is computed once and does not follow later changes, so font,
 * style and widget options must be set before the call.
 */
#include "app/char_width.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace app {
namespace {

int text_width(const QWidget* widget, int chars) {
  return chars * widget->fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

}  // namespace

void set_width_in_chars(QLineEdit* edit, int chars) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  // QLineEdit sets the same flag when it works out its own size hint, so the style measures the
  // same kind of frame.
  option.state |= QStyle::State_Sunken;
  // QLineEdit keeps a fixed inner margin of 2 pixels on each side of its text.
  constexpr int kInnerMargin = 2;
  const QMargins text = edit->textMargins();
  const QMargins contents = edit->contentsMargins();
  // With a "0" 7 pixels wide, 12 characters and no margins, this is 84 + 4 = 88 pixels before the
  // style adds the frame.
  const int width = text_width(edit, chars) + 2 * kInnerMargin + text.left() + text.right() +
                    contents.left() + contents.right();
  const QSize size = edit->style()->sizeFromContents(
      QStyle::CT_LineEdit, &option, QSize(width, edit->fontMetrics().height()), edit);
  edit->setFixedWidth(size.width());
}

void set_width_in_chars(QComboBox* combo, int chars) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  const QSize size = combo->style()->sizeFromContents(
      QStyle::CT_ComboBox, &option, QSize(text_width(combo, chars), combo->fontMetrics().height()),
      combo);
  combo->setFixedWidth(size.width());
}

void set_width_in_chars(QPushButton* button, int chars) {
  QStyleOptionButton option;
  option.initFrom(button);
  // A style may size a button with a caption differently from an empty one. The caption's length
  // does not count here: the contents width comes from chars alone.
  option.text = button->text();
  const QSize size = button->style()->sizeFromContents(
      QStyle::CT_PushButton, &option,
      QSize(text_width(button, chars), button->fontMetrics().height()), button);
  button->setFixedWidth(size.width());
}

}  // namespace app
