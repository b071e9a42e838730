#pragma once
// Trimming of operator input.
#include <QString>

namespace app {

// `text` without the white space at both ends, white space as Unicode's
// White_Space property defines it: tab, line breaks, U+0085, no-break space,
// the ideographic space U+3000 and the other space separators. Never throws.
QString trim_white_space(const QString& text);

}  // namespace app
