/*
 * Lets a test driver inspect and change the simulator over HTTP: read the state, reset it, or add
 * an address book entry. Success is answered with the state as it is afterwards, a refused entry
 * with status 400 and a JSON error. These routes use neither the admin session nor its form token.
 */
#include <string>

#include "printer_sim/html_escape.hpp"
#include "printer_sim/http_support.hpp"
#include "printer_sim/routes.hpp"

namespace printer_sim {

namespace {

void send_problem(httplib::Response& response, const std::string& message) {
  send_json(response, json_text(nlohmann::json{{"error", message}}), 400);
}

// An entry from the request body; every field a string, none missing.
std::optional<Entry> entry_from_json(const std::string& body, std::string& problem) {
  // With exceptions switched off, malformed JSON comes back as a discarded value and gets the same
  // message as JSON that is not an object.
  const nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    problem = "body must be a JSON object";
    return std::nullopt;
  }
  Entry entry;
  // Checked in this order, so the first missing or non-string field is the one reported. Fields
  // with other names are ignored.
  for (auto [key, target] : {std::pair{"name", &entry.name}, std::pair{"protocol", &entry.protocol},
                             std::pair{"server", &entry.server}, std::pair{"path", &entry.path}}) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string()) {
      problem = std::string("field '") + key + "' must be a string";
      return std::nullopt;
    }
    *target = it->get<std::string>();
  }
  // The same check that add makes, done here so that a refused entry yields a message for the
  // reply and add does not throw later. An empty problem means success.
  problem = AddressBook::check(entry);
  if (!problem.empty()) return std::nullopt;
  return entry;
}

}  // namespace

void add_control_routes(httplib::Server& server, Site& site) {
  server.Get("/__sim/state", [&site](const httplib::Request&, httplib::Response& response) {
    send_json(response, json_text(site.state_json()));
  });
  server.Post("/__sim/reset", [&site](const httplib::Request&, httplib::Response& response) {
    site.reset();
    send_json(response, json_text(site.state_json()));
  });
  server.Post("/__sim/entries",
              [&site](const httplib::Request& request, httplib::Response& response) {
                std::string problem;
                const auto entry = entry_from_json(request.body, problem);
                if (!entry) return send_problem(response, problem);
                {
                  // Parsing and checking are finished by now, so the lock covers only the change
                  // to the book.
                  std::lock_guard lock(site.mutex);
                  site.book.add(*entry);
                }
                send_json(response, json_text(site.state_json()), 201);
              });
}

}  // namespace printer_sim
