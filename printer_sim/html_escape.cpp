/*
 * Prepares text for three places: HTML content and attributes, JSON replies, and JSON inside a
 * script element. script_json builds on json_text and then replaces each '<'.
 */
#include "printer_sim/html_escape.hpp"

namespace printer_sim {

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the '&' of an entity just written is not escaped again: "<"
  // becomes "&lt;" and not "&amp;lt;".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string json_text(const nlohmann::json& value) {
  // No indentation, and non-ASCII text such as Korean stays as UTF-8. The default error handler
  // would throw on invalid UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string script_json(const nlohmann::json& value) {
  const std::string text = json_text(value);
  std::string out;
  out.reserve(text.size());
  // '<' only occurs inside strings in JSON, where \u003c means the same.
  for (char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace printer_sim
