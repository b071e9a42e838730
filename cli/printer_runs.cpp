/*
 * Runs one command on a list of printers in sequence and reports each run in two places: progress
 * and outcome lines go to the log, results to the output stream. Each printer that is started
 * yields exactly one outcome, built up by callbacks and exception handlers while the run lasts,
 * then corrected if a stop request cut it short, and only then logged, written and stored. The
 * stop request is process-wide state, read before each run, after it and again for the exit
 * status. The summary table and the exit status are worked out from the stored outcomes
 * afterwards.
 */
#include "cli/printer_runs.hpp"

#include <cstdio>
#include <exception>
#include <ostream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "automation/action_run.hpp"
#include "automation/entry_listing.hpp"
#include "automation/printer_certificate.hpp"
#include "automation/run_report.hpp"
#include "automation/stopped_run.hpp"
#include "browser/errors.hpp"
#include "cli/interrupt.hpp"
#include "text/printer_text.hpp"

namespace cli {

const char* action_name(Command command) {
  switch (command) {
    case Command::kUpdate:
      return "update";
    case Command::kDelete:
      return "delete";
    case Command::kEntries:
      return "entries";
    case Command::kPrinters:
      break;
  }
  return "printers";
}

namespace {

// Whatever is neither an update nor a delete counts as a listing here, Command::kPrinters
// included.
automation::RunKind run_kind(Command command) {
  switch (command) {
    case Command::kUpdate:
      return automation::RunKind::kUpdate;
    case Command::kDelete:
      return automation::RunKind::kDelete;
    default:
      return automation::RunKind::kEntries;
  }
}

void log_header(const RunInputs& inputs, const std::string& printer, automation::Log& log) {
  for (const std::string& line : automation::header_lines(run_kind(inputs.command), printer,
                                                          inputs.target_name, inputs.server_ip)) {
    log.log(line);
  }
}

// A failure's message in one cell of the table: our own line breaks become
// " / ", and nothing left in it can break the row (printer_name).
std::string one_line(const std::string& text) {
  // A CR is dropped and only the LF is replaced, so "a\r\nb" becomes "a / b" and not two
  // separators.
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += " / ";
    } else if (c != '\r') {
      out += c;
    }
  }
  return text_rule::printer_name(out);
}

// read_member_record parses this line in a fleet's parent, so the key names and types must stay in
// step with it. Line breaks inside values come out escaped, which keeps one record on one line.
void write_json_line(const RunInputs& inputs, const PrinterOutcome& outcome, std::ostream& out) {
  nlohmann::json line{
      {"printer", outcome.printer},
      {"action", action_name(inputs.command)},
      {"ok", outcome.ok},
      {"error", outcome.ok ? nlohmann::json(nullptr) : nlohmann::json(outcome.error)},
      {"elapsed_ms", outcome.elapsed.count()},
  };
  // Written for a failed listing too, as an empty array; the other commands leave the key out.
  if (inputs.command == Command::kEntries) line["names"] = outcome.names;
  if (outcome.entry) line["entry"] = *outcome.entry;
  if (inputs.fleet_member) line["timed_out"] = outcome.timed_out;
  // Page texts are not ours: a stray byte must not lose the whole line.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
}

}  // namespace

std::vector<PrinterOutcome> run_on_printers(const RunInputs& inputs,
                                            const std::vector<std::string>& printers,
                                            automation::Log& log, std::ostream& out) {
  std::vector<PrinterOutcome> outcomes;
  for (const std::string& printer : printers) {
    // A printer skipped here gets no outcome, which is what the count after the loop relies on.
    if (stop_requested()) break;
    log_header(inputs, printer, log);
    PrinterOutcome outcome;
    outcome.printer = printer;
    std::string phase;
    automation::RunOptions options;
    // "done" comes on every way out; the phase before it is where a stop met
    // the run.
    options.on_phase = [&phase](const char* name) {
      if (std::string_view(name) != "done") phase = name;
    };
    options.on_entry_ticked = [&outcome](const std::string& name) { outcome.entry = name; };
    options.trusted_certificates = inputs.trusted_certificates;
    const auto start = std::chrono::steady_clock::now();
    try {
      if (inputs.command == Command::kEntries) {
        outcome.names = automation::run_entry_listing(printer, inputs.admin_id, inputs.password,
                                                      inputs.headful, log, options);
      } else {
        automation::run_action(printer, inputs.admin_id, inputs.password,
                               action_name(inputs.command), inputs.target_name,
                               inputs.command == Command::kUpdate ? inputs.server_ip : "",
                               inputs.headful, log, options);
      }
      outcome.ok = true;
    } catch (const browser::TimeoutError& e) {
      outcome.timed_out = true;
      outcome.error = e.what();
    } catch (const automation::UntrustedCertificate& e) {
      outcome.error = std::string(e.what()) + " (신뢰하려면 --trust-cert " + e.fingerprint() +
                      " 옵션을 추가하세요)";
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
    outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);

    // Read once, so that the test and the messages below agree even if a request arrives in
    // between. A run that succeeded and had already reached "close" keeps its success: its work
    // was done when the stop came.
    const char* request = stop_request();
    if (request != nullptr && !(outcome.ok && phase == "close")) {
      // The run's browser was ended under it, whatever the run reported.
      outcome.ok = false;
      outcome.interrupted = true;
      // Names gathered before the stop are discarded, but a ticked entry stays, so the record
      // still tells which entry the run had reached.
      outcome.names.clear();
      outcome.error = std::string("중단됨(") + request + ")";
      log.log(automation::stopped_run_line(request, phase));
    } else if (outcome.ok) {
      log.log(automation::success_line(run_kind(inputs.command), outcome.names.size()));
    } else {
      log.log(automation::failure_line(outcome.timed_out, outcome.error));
    }

    // Decided by the printers asked for and not by those finished, so the first row already has
    // the same columns as the last. It must come before the move below, which empties outcome.
    write_result(inputs, outcome, printers.size() > 1, out);
    outcomes.push_back(std::move(outcome));
  }
  // With one outcome per started printer, outcomes.size() is also the index of the first one not
  // started: if a stop hits the second of five, two outcomes exist and the last three printers are
  // named. A stop during the last run leaves nothing to list.
  if (const char* request = stop_request();
      request != nullptr && outcomes.size() < printers.size()) {
    log.log(not_started_line(
        request,
        {printers.begin() + static_cast<std::ptrdiff_t>(outcomes.size()), printers.end()}));
  }
  return outcomes;
}

void write_result(const RunInputs& inputs, const PrinterOutcome& outcome, bool several_printers,
                  std::ostream& out) {
  if (inputs.json) {
    // JSON mode writes a line for failed runs as well. In plain text a failed listing, an update
    // or a delete writes nothing here and shows up only in the log and the summary.
    write_json_line(inputs, outcome, out);
  } else if (inputs.command == Command::kEntries && outcome.ok) {
    for (const std::string& name : outcome.names) {
      if (several_printers) out << outcome.printer << '\t';
      // Whole, but never a second line or a terminal's control sequence.
      out << text_rule::printer_name(name) << '\n';
    }
    out << std::flush;
  }
}

void write_summary(const std::vector<PrinterOutcome>& outcomes, std::ostream& out) {
  out << "프린터\t결과\t시간\t오류\n";
  for (const PrinterOutcome& outcome : outcomes) {
    // Interrupted is tested before timed out because a run ended by a stop may have both flags
    // set, and the stop is the real cause.
    const char* result = outcome.ok            ? "성공"
                         : outcome.interrupted ? "중단됨"
                         : outcome.timed_out   ? "타임아웃"
                                               : "실패";
    char seconds[32];
    // Milliseconds become seconds with one decimal: 12340 gives "12.3s".
    std::snprintf(seconds, sizeof seconds, "%.1fs",
                  static_cast<double>(outcome.elapsed.count()) / 1000.0);
    out << outcome.printer << '\t' << result << '\t' << seconds << '\t' << one_line(outcome.error)
        << '\n';
  }
  out << std::flush;
}

std::string not_started_line(const char* stop_request, const std::vector<std::string>& printers) {
  return "❌ 중단됨(" + std::string(stop_request) +
         "): 실행하지 않은 프린터: " + automation::joined(printers);
}

int exit_status(const std::vector<PrinterOutcome>& outcomes) {
  // A stop outranks the outcomes, even when every run that was started succeeded, since some
  // printers may have been left out. Without a stop, an empty list counts as success.
  if (stop_requested()) return 130;
  for (const PrinterOutcome& outcome : outcomes) {
    if (!outcome.ok) return 1;
  }
  return 0;
}

}  // namespace cli
