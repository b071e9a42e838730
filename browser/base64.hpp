#pragma once
#include <string>
#include <string_view>

namespace browser::detail {

// Standard alphabet; stops at the first character outside it ('=' padding
// included).
std::string base64_decode(std::string_view text);

// Standard alphabet, padded with '='.
std::string base64_encode(std::string_view bytes);

}  // namespace browser::detail
