/*
 * Judges a run by building the book it should have left and comparing that with the book found.
 * book_change_error applies the change to a copy of the earlier book and describes the first
 * mismatch; check_simulator_after turns a successful record into a failed one on that ground. The
 * earlier book must therefore be copied before the run starts.
 */
#include "bench/book_check.hpp"

#include <algorithm>

namespace bench {

std::string book_change_error(const std::vector<printer_sim::Entry>& before,
                              const std::vector<printer_sim::Entry>& after,
                              const std::string& action, const std::string& target,
                              const std::string& new_server_ip) {
  std::vector<printer_sim::Entry> expected = before;
  // The first entry of that exact name takes the change; a later duplicate is expected to stay
  // untouched.
  const auto it = std::find_if(expected.begin(), expected.end(),
                               [&](const printer_sim::Entry& e) { return e.name == target; });
  if (it == expected.end()) return "no entry named '" + target + "' before the run";
  if (action == "delete") {
    expected.erase(it);
  } else {
    it->protocol = "FTP";
    it->server = new_server_ip;
  }
  if (after == expected) return {};
  // Sizes are settled first, so that the loop below can index both books with one i.
  if (after.size() != expected.size()) {
    return "the book holds " + std::to_string(after.size()) + " entries, expected " +
           std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (!(after[i] == expected[i])) {
      return "entry " + std::to_string(i + 1) + " is '" + after[i].name + "' " + after[i].protocol +
             " " + after[i].server + ", expected '" + expected[i].name + "' " +
             expected[i].protocol + " " + expected[i].server;
    }
  }
  return "the book differs";
}

void check_simulator_after(RunRecord& record, const printer_sim::Simulator& sim,
                           const std::vector<printer_sim::Entry>& before, const std::string& target,
                           const std::string& new_server_ip) {
  // A run that has already failed keeps its own error.
  if (!record.ok) return;
  std::string problem =
      book_change_error(before, sim.entries(), record.action, target, new_server_ip);
  // The session is looked at only when the book is right, so a wrong book is reported first.
  if (problem.empty() && sim.admin_logged_in()) problem = "the admin session is still open";
  if (problem.empty()) return;
  record.ok = false;
  record.error = "simulator: " + problem;
}

}  // namespace bench
