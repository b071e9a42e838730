/*
 * Turns raw request data into values the page handlers can check, and fills in their responses.
 * Missing or malformed input comes back as an empty string or nullopt, so the caller decides how
 * to answer it. The HTML and JSON senders set status, cache headers and body together; error pages
 * are rendered from a template first and then take the same way out as other HTML.
 */
#include "printer_sim/http_support.hpp"

#include "printer_sim/html_template.hpp"
#include "printer_sim_embedded.hpp"

namespace printer_sim {

std::string cookie_value(const httplib::Request& request, std::string_view name) {
  const std::string header = request.get_header_value("Cookie");
  // The loop only moves views over this local copy, so the result has to be copied out before
  // returning.
  std::string_view rest = header;
  while (!rest.empty()) {
    std::size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and the last pair would be read forever.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    std::size_t eq = pair.find('=');
    // Splits at the first '=', so a value may itself contain '='.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return std::string(pair.substr(eq + 1));
    }
  }
  return {};
}

std::optional<std::string> field(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) return std::nullopt;
  return request.get_param_value(name);
}

std::optional<int> parse_entry_id(std::string_view text) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow. "007" gives 7; "0" is refused after the loop.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value <= 0) return std::nullopt;
  return value;
}

std::string trim_ascii(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

void send_html(httplib::Response& response, const std::string& body, int status) {
  response.status = status;
  response.set_header("Cache-Control", "no-store, no-cache");
  response.set_header("Pragma", "no-cache");
  response.set_content(body, "text/html; charset=UTF-8");
}

void send_error_page(httplib::Response& response, int status, std::string_view message) {
  TemplateData data;
  data.values["message"] = std::string(message);
  send_html(response, render_template(pages::error_html, data), status);
}

void send_json(httplib::Response& response, const std::string& body, int status) {
  response.status = status;
  response.set_header("Cache-Control", "no-store, no-cache");
  response.set_content(body, "application/json; charset=UTF-8");
}

void send_see_other(httplib::Response& response, const std::string& location) {
  response.status = 303;
  response.set_header("Location", location);
  response.set_header("Cache-Control", "no-store, no-cache");
}

}  // namespace printer_sim
