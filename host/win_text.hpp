#pragma once
// Conversion from our UTF-8 text to the UTF-16 that Windows' wide APIs take.
// Windows only.
#include <string>
#include <string_view>

namespace host {

// Ill-formed input bytes become U+FFFD. Never throws but std::bad_alloc.
std::wstring widen_utf8(std::string_view text);

}  // namespace host
