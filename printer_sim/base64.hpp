#pragma once
// Standard base64 (RFC 4648, with padding), as the login form encodes its
// fields.
#include <optional>
#include <string>
#include <string_view>

namespace printer_sim {

// nullopt when the text is not valid base64.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace printer_sim
