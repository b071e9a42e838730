#pragma once
// The runs of one command over its printers, one after the other, each in a
// browser of its own with its own login and logout, and what they print.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "automation/log.hpp"
#include "cli/command_line.hpp"

namespace cli {

struct PrinterOutcome {
  std::string printer;
  bool ok = false;
  bool timed_out = false;
  bool interrupted = false;
  std::string error;  // the failure's own message; empty on success
  std::chrono::milliseconds elapsed{0};
  std::vector<std::string> names;  // entries: the book's names
  // update, delete: the entry ticked (automation::RunOptions::on_entry_ticked),
  // whole; nothing when no entry was ticked.
  std::optional<std::string> entry;
};

// The inputs every run shares.
struct RunInputs {
  Command command = Command::kUpdate;
  std::string admin_id;
  std::string password;
  std::string target_name;
  std::string server_ip;  // update only
  bool headful = false;
  bool json = false;
  // Fingerprints of printer certificates to accept (Request).
  std::vector<std::string> trusted_certificates;
  // This process is a fleet's member: its JSON line also says whether the run
  // timed out, for the parent's table.
  bool fleet_member = false;
};

// Runs on each printer in turn. Logs the window's header and outcome lines
// for each; writes each run's JSON line (json: names and the ticked entry
// exact) or, for entries, its names (escaped as text_rule::printer_name) to
// `out` as the run ends. A failed run does not stop the others; a stop request
// does (the run under way fails at once, the rest are not started), and a
// line says whether that printer may still be logged in. Blocks for the runs.
std::vector<PrinterOutcome> run_on_printers(const RunInputs& inputs,
                                            const std::vector<std::string>& printers,
                                            automation::Log& log, std::ostream& out);

// What run_on_printers writes to `out` for one run that has ended: its JSON
// line, or for entries its names ("printer<TAB>name" when `several_printers`).
void write_result(const RunInputs& inputs, const PrinterOutcome& outcome, bool several_printers,
                  std::ostream& out);

// The name of a command as the JSON lines and the command line spell it.
const char* action_name(Command command);

// The closing table of printers and outcomes, tab-separated, with a heading;
// one line per printer, whatever its failure's message holds.
void write_summary(const std::vector<PrinterOutcome>& outcomes, std::ostream& out);

// The line that names the printers a stop request left unstarted.
std::string not_started_line(const char* stop_request, const std::vector<std::string>& printers);

// 130 after a stop request, else 0 when every run succeeded, else 1.
int exit_status(const std::vector<PrinterOutcome>& outcomes);

}  // namespace cli
