#pragma once
// Whether a run changed the simulator's book exactly as intended.
#include <string>
#include <vector>

#include "bench/timed_run.hpp"
#include "printer_sim/simulator.hpp"

namespace bench {

// Empty when `after` is `before` with only the intended change: for "update"
// the entry named `target` (exactly) set to FTP with server `new_server_ip`,
// its name and path kept, in its place; for "delete" that entry removed.
// Otherwise a short description of what differs.
std::string book_change_error(const std::vector<printer_sim::Entry>& before,
                              const std::vector<printer_sim::Entry>& after,
                              const std::string& action, const std::string& target,
                              const std::string& new_server_ip);

// Fails a run that succeeded when the simulator shows otherwise: its book
// changed otherwise than book_change_error allows, or the admin session is
// still open (no logout arrived).
void check_simulator_after(RunRecord& record, const printer_sim::Simulator& sim,
                           const std::vector<printer_sim::Entry>& before, const std::string& target,
                           const std::string& new_server_ip);

}  // namespace bench
