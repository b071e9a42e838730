#include "app/white_space.hpp"

namespace app {

// QChar::isSpace() covers exactly the White_Space code points (the Unicode
// separator categories plus U+0009..U+000D and U+0085); the unit test pins that
// down for every one of them, so a Qt upgrade that changes it is caught.
QString trim_white_space(const QString& text) {
  return text.trimmed();
}

}  // namespace app
