#pragma once
// Small pieces every page handler needs: cookies, form values, responses.
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

namespace printer_sim {

inline constexpr char kSessionCookie[] = "wimsesid";
inline constexpr char kTokenField[] = "wimToken";

// The value of one cookie of the request; empty when absent.
std::string cookie_value(const httplib::Request& request, std::string_view name);
// The first value of a query or form field; nullopt when absent.
std::optional<std::string> field(const httplib::Request& request, const char* name);
// A registration number as pages send it: decimal digits only, positive.
std::optional<int> parse_entry_id(std::string_view text);
// Removes spaces, tabs and line breaks at both ends.
std::string trim_ascii(std::string_view text);

// An HTML page, never cached: pages change with the session.
void send_html(httplib::Response& response, const std::string& body, int status = 200);
// The device's error page with a Korean message.
void send_error_page(httplib::Response& response, int status, std::string_view message);
void send_json(httplib::Response& response, const std::string& body, int status = 200);
// 303 to `location`, so that reloading the result never repeats a change.
void send_see_other(httplib::Response& response, const std::string& location);

}  // namespace printer_sim
