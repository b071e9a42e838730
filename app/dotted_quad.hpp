#pragma once
// The address format the window accepts for the new server name.
#include <QString>

namespace app {

// True when the whole of `text` is four groups of one to three ASCII decimal
// digits separated by dots. Octets are not range-checked: "999.1.1.1" passes.
// Nothing may stand before or after (not even a line break). Never throws.
bool is_dotted_quad(const QString& text);

}  // namespace app
