#pragma once
// Many printers at once (--jobs N, N > 1). Each printer's run goes to a
// process of its own, this program again for that printer alone (a
// "member"), with its own browser, login and logout, so that every run stays
// the single-threaded run the window makes. The password reaches a member as
// the first line of its standard input, never through its command line or
// its environment; that pipe then stays open as the member's lifeline: a
// stop request here is passed on as a line on it, and its end, even when
// this process is killed, stops the member too (fleet_member.hpp).
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "automation/log.hpp"
#include "cli/printer_runs.hpp"

namespace cli {

// How long members may take to end after a stop request has been passed on
// before they are killed with everything they started. A stopped run ends
// its browser at once; only a stuck system takes longer.
inline constexpr std::chrono::seconds kMemberStopGrace{30};

// The arguments of the member for `printer`: the command and the run's
// inputs (the server address already resolved), --json, --password-stdin,
// --fleet-member, and for delete --yes (the parent asked). Never the
// password.
std::vector<std::string> member_arguments(const RunInputs& inputs, const std::string& printer);

// Runs `printers` in their order, up to `jobs` at once, each by `program`
// (this program) with member_arguments(). Logs each member's lines as they
// come, as "{printer} | {msg}" (member_log_message); writes each run's result
// to `out` as it ends (write_result); a member that ends without its result
// line has failed. After a stop request (interrupt.hpp) no member starts, the
// running ones are told and waited for (at most kMemberStopGrace, then
// killed with their trees), and a line names the printers not started.
// Returns the outcomes of the printers started, in the order of `printers`.
// Blocks for the runs. Throws std::system_error when no thread can be
// started.
std::vector<PrinterOutcome> run_fleet(const std::filesystem::path& program, const RunInputs& inputs,
                                      const std::vector<std::string>& printers, int jobs,
                                      automation::Log& log, std::ostream& out);

}  // namespace cli
