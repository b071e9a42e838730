#pragma once
#include <string>
#include <string_view>

namespace browser::detail {

// Standard alphabet; stops at the first character outside it ('=' padding
// included).
std::string base64_decode(std::string_view text);

}  // namespace browser::detail
