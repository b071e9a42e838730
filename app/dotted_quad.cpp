#include "app/dotted_quad.hpp"

#include <QRegularExpression>

namespace app {

bool is_dotted_quad(const QString& text) {
  // [0-9] rather than \d: only ASCII digits make an address a browser accepts.
  // \z rather than $: "$" would also match before a final line break.
  static const QRegularExpression pattern(QStringLiteral("\\A([0-9]{1,3}\\.){3}[0-9]{1,3}\\z"));
  return pattern.match(text).hasMatch();
}

}  // namespace app
