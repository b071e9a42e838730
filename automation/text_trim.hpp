#pragma once
// Trimming of UTF-8 text as the operator would expect it: every character
// Unicode counts as white space (White_Space property, the ideographic space
// U+3000 and the no-break space included) is removed at both ends.
#include <string>
#include <string_view>

namespace automation {

// Never throws. Malformed UTF-8 is left as it is (it is never white space).
std::string trim_white_space(std::string_view text);

}  // namespace automation
