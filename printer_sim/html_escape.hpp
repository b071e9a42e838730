#pragma once
// Making stored text safe where pages put it.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace printer_sim {

// For element content and quoted attribute values: & < > " ' become entities.
std::string escape_html(std::string_view text);

// Compact JSON; bytes that are not UTF-8 become U+FFFD instead of failing.
std::string json_text(const nlohmann::json& value);

// A JSON value written so that it can stand inside an inline <script>: no
// "</script>" or "<!--" can end or disturb the script element.
std::string script_json(const nlohmann::json& value);

}  // namespace printer_sim
