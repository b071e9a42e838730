#include "tests/support/printer_sim_client.hpp"

#include <stdexcept>

#include <httplib.h>

#include "text/base64.hpp"

namespace test_support {

namespace {

httplib::Headers headers_with(const std::string& cookie) {
  httplib::Headers headers;
  if (!cookie.empty()) headers.emplace("Cookie", "wimsesid=" + cookie);
  return headers;
}

Reply to_reply(const httplib::Result& result, const std::string& what) {
  // The result is false only when no response came; a 404 passes through as a reply.
  if (!result) throw std::runtime_error("no reply to " + what);
  return {result->status, result->body, result->get_header_value("Location")};
}

}  // namespace

SimClient::SimClient(int port) : port_(port) {}

Reply SimClient::get(const std::string& path) {
  httplib::Client client("127.0.0.1", port_);
  return to_reply(client.Get(path, headers_with(cookie_)), path);
}

Reply SimClient::post_form(const std::string& path, const Form& fields) {
  httplib::Client client("127.0.0.1", port_);
  httplib::Params params;
  for (const auto& [name, value] : fields) params.emplace(name, value);
  // httplib keeps equal names in insertion order, as a browser sends them.
  return to_reply(client.Post(path, headers_with(cookie_), params), path);
}

Reply SimClient::post_json(const std::string& path, const std::string& body) {
  httplib::Client client("127.0.0.1", port_);
  return to_reply(client.Post(path, headers_with(cookie_), body, "application/json"), path);
}

bool SimClient::login(const std::string& admin_id, const std::string& password) {
  httplib::Client client("127.0.0.1", port_);
  httplib::Params params{{"wimToken", "0"},
                         {"userid", text_rule::encode_base64(admin_id)},
                         {"password", text_rule::encode_base64(password)},
                         {"open", ""}};
  auto result =
      client.Post("/web/guest/ko/websys/webArch/login.cgi", headers_with(cookie_), params);
  if (!result) throw std::runtime_error("no reply to login");
  // A refusal found here or at the prefix check leaves an earlier session cookie in place.
  if (result->status != 303) return false;
  const std::string set_cookie = result->get_header_value("Set-Cookie");
  const std::string prefix = "wimsesid=";
  if (set_cookie.rfind(prefix, 0) != 0) return false;
  // For "wimsesid=abc; Path=/" the prefix is 9 long and ';' is at 12, so 3 characters from 9 give
  // "abc". With no ';' the count is huge and substr stops at the end of the text.
  cookie_ = set_cookie.substr(prefix.size(), set_cookie.find(';') - prefix.size());
  return !cookie_.empty();
}

nlohmann::json SimClient::state() {
  const Reply reply = get("/__sim/state");
  if (reply.status != 200) throw std::runtime_error("state: HTTP " + std::to_string(reply.status));
  return nlohmann::json::parse(reply.body);
}

std::string form_token(const std::string& html) {
  // The match is literal: value must follow name directly, with one space and double quotes.
  const std::string marker = "name=\"wimToken\" value=\"";
  const std::size_t at = html.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return html.substr(start, html.find('"', start) - start);
}

}  // namespace test_support
