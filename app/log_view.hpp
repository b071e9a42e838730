#pragma once
// The log view: read-only plain text with word wrapping and a vertical scroll
// bar that is always shown, asking for room for a given number of lines.
#include <QPlainTextEdit>

namespace app {

class LogView final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogView(int lines, QWidget* parent = nullptr);
  // Height of `lines` lines of the current font; the layout may give more or
  // less.
  QSize sizeHint() const override;
  int requested_lines() const { return lines_; }

 private:
  int lines_;
};

}  // namespace app
