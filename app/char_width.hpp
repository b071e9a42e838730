#pragma once
// Widths given in characters, as the operator's font and the current style
// measure them: room for that many average characters (the digit "0") in the
// widget's text area, plus the frame, margins and arrow the style adds. The
// width is then fixed, so the widget does not stretch with the window.
class QComboBox;
class QLineEdit;
class QPushButton;

namespace app {

void set_width_in_chars(QLineEdit* edit, int chars);
void set_width_in_chars(QComboBox* combo, int chars);
void set_width_in_chars(QPushButton* button, int chars);

}  // namespace app
