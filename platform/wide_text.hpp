#pragma once
// Between our UTF-8 text and the UTF-16 that Windows' wide APIs take.
// Windows only.
#include <string>
#include <string_view>

namespace platform {

// Each ill-formed byte of `text` becomes U+FFFD. Never throws but
// std::bad_alloc.
std::wstring widen_utf8(std::string_view text);

// Each unpaired surrogate of `text` becomes U+FFFD. Never throws but
// std::bad_alloc.
std::string narrow_to_utf8(std::wstring_view text);

}  // namespace platform
