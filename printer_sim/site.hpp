#pragma once
// Everything the pages of one simulator share: its options, its scenarios and
// its state (address book and admin session) under one mutex. Page handlers
// run on the server's threads and lock `mutex` for every access to `book` and
// `session`.
#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "printer_sim/address_book.hpp"
#include "printer_sim/admin_session.hpp"
#include "printer_sim/scenarios.hpp"
#include "printer_sim/simulator.hpp"

namespace printer_sim {

inline constexpr char kModelName[] = "RICOH IM C3000";

struct Site {
  // Throws std::invalid_argument for an unknown scenario name.
  explicit Site(Options opts);

  const Options options;
  const Scenarios scenarios;

  mutable std::mutex mutex;
  AddressBook book;
  AdminSession session;
  std::atomic<int> requests{0};
  // Where pages that lead elsewhere lead (Options::away_url, or its default
  // once the port is known).
  std::string away_url;
  std::string https_url;  // this simulator's host and port over https
  // Set as the simulator stops: answers that hang or drip end.
  std::atomic<bool> stopping{false};
  // Busy pages that have answered busy once (under `mutex`).
  std::set<std::string> busy_pages;

  // Locks. {"entries":[...], "admin_logged_in":..., "logins":..., "logouts":...}
  nlohmann::json state_json() const;
  // Locks. Back to the seed: entries, no session, no logins or logouts.
  void reset();
};

}  // namespace printer_sim
