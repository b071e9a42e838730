/*
 * Builds the state that one simulator's pages share, snapshots it as JSON and returns it to its
 * start. Construction and reset() fill the book and the session from the same sources, so both
 * begin again exactly as they first did.
 */
#include "printer_sim/site.hpp"

#include <chrono>
#include <utility>

namespace printer_sim {

namespace {

AdminSession fresh_session(const Options& options, const Scenarios& scenarios) {
  return AdminSession(scenarios.single_session, std::chrono::seconds(options.session_timeout_s));
}

}  // namespace

// Members are initialised in declaration order, so `options` is filled first. The other
// initialisers read that member, since the parameter has been moved from by then.
Site::Site(Options opts)
    : options(std::move(opts)),
      scenarios(Scenarios::parse(options.scenarios)),
      book(Simulator::initial_entries(options)),
      session(fresh_session(options, scenarios)) {}

nlohmann::json Site::state_json() const {
  std::lock_guard lock(mutex);
  nlohmann::json entries = nlohmann::json::array();
  for (const Record& record : book.records()) {
    entries.push_back({{"name", record.entry.name},
                       {"protocol", record.entry.protocol},
                       {"server", record.entry.server},
                       {"path", record.entry.path}});
  }
  return {{"entries", std::move(entries)},
          {"admin_logged_in", session.active(AdminSession::Clock::now())},
          {"logins", session.logins()},
          {"logouts", session.logouts()}};
}

void Site::reset() {
  std::lock_guard lock(mutex);
  book = AddressBook(Simulator::initial_entries(options));
  session = fresh_session(options, scenarios);
  requests = 0;
  busy_pages.clear();
}

}  // namespace printer_sim
