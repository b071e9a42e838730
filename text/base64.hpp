#pragma once
// Standard base64 (RFC 4648: the '+' '/' alphabet, padded with '='), as
// browsers write it: btoa() in a page, a certificate in the
// DevTools protocol.
#include <optional>
#include <string>
#include <string_view>

namespace text_rule {

std::string encode_base64(std::string_view bytes);

// Nothing when `text` is not valid base64: a length that is no multiple of
// four, a character outside the alphabet, '=' anywhere but as the last one
// or two characters. No white space or line breaks are allowed.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace text_rule
