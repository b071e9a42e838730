/*
 * Carries a command line through to an exit status. A request to list printers is answered at
 * once; the other commands pass through a chain of steps that settle the printers, the server
 * address, the confirmation and the password before the first run starts. A step returns an empty
 * EarlyExit to go on, or a status that ends the program; some also fill the printers, inputs or
 * outcomes that later steps read. Results go to standard output, messages and the log to standard
 * error.
 */
#include "cli/program.hpp"

#include <iostream>

#include "automation/run_inputs.hpp"
#include "automation/run_report.hpp"
#include "cli/command_line.hpp"
#include "cli/fleet.hpp"
#include "cli/interrupt.hpp"
#include "cli/password.hpp"
#include "cli/printer_runs.hpp"
#include "cli/stderr_log.hpp"
#include "cli/terminal.hpp"
#include "host/host_discovery.hpp"
#include "platform/processes.hpp"
#include "text/white_space.hpp"

#include <nlohmann/json.hpp>

namespace cli {

namespace {

constexpr int kUsage = 2;
constexpr int kStopped = 130;

// The exit status when a step ends the program before its runs; nothing to
// go on.
using EarlyExit = std::optional<int>;

int usage_error(const std::string& message) {
  std::cerr << "tavemir-cli: " << message << '\n' << usage_line() << '\n' << std::flush;
  return kUsage;
}

// Only for a stop seen before run_all: the message says that no browser was running and that no
// printer was logged in to, which holds only until then.
int stopped_before_runs(StderrLog& log) {
  log.log(std::string("❌ 중단됨(") + stop_request() +
          "): 실행 중인 브라우저는 없었습니다. 프린터에는 로그인하지 않았습니다.");
  return kStopped;
}

int list_printers(const Request& request) {
  const host::PortQuery query = host::look_up_installed_printer_ips();
  const std::vector<std::string>& printers = query.addresses;
  const std::string local_ip = host::get_local_ip();
  // Tested after both lookups and before the first output, so a stopped listing leaves standard
  // output empty.
  if (stop_requested()) return kStopped;
  if (!query.failure.empty()) {
    // Not "no ports": the operator must be able to tell the two apart.
    const std::string failure = automation::port_query_failure_line(query.failure);
    StderrLog().log(failure);
    if (request.json) {
      // A failed query still prints one JSON object with the two usual keys; the extra "error" key
      // is what marks the failure.
      std::cout << nlohmann::json{{"printers", printers},
                                  {"local_ip", local_ip},
                                  {"error", failure}}
                       .dump()
                << '\n';
    } else {
      std::cout << automation::local_ip_line(local_ip) << '\n';
    }
    std::cout << std::flush;
    return 1;
  }
  if (request.json) {
    std::cout << nlohmann::json{{"printers", printers}, {"local_ip", local_ip}}.dump() << '\n';
  } else {
    // The window's two start-up lines, without its fallback address.
    std::cout << automation::printer_list_line(printers) << '\n'
              << automation::local_ip_line(local_ip) << '\n';
  }
  std::cout << std::flush;
  return 0;
}

// The printers to run on: those of the command line, or with --all-printers
// the installed ports only (the window's fallback address names no printer
// of this office).
EarlyExit resolve_printers(const Request& request, StderrLog& log,
                           std::vector<std::string>& printers) {
  printers = request.printers;
  // Printers named on the command line need no port lookup, so a failing query cannot stop such a
  // run.
  if (!request.all_printers) return std::nullopt;
  const host::PortQuery query = host::look_up_installed_printer_ips();
  if (stop_requested()) return stopped_before_runs(log);
  if (!query.failure.empty()) {
    log.log(automation::port_query_failure_line(query.failure));
    return 1;
  }
  printers = query.addresses;
  // A query that worked but found no port ends as bad usage (2), while a query that failed ends
  // with 1.
  if (printers.empty()) {
    return usage_error("이 PC에 설치된 프린터 포트(IPv4)가 없습니다. --printer로 지정하세요.");
  }
  return std::nullopt;
}

// What every run shares but the password.
RunInputs run_inputs(const Request& request) {
  // The password stays unset until read_password, and for update an empty server_ip is filled by
  // choose_server_ip.
  RunInputs inputs;
  inputs.command = request.command;
  inputs.admin_id = request.admin_id;
  inputs.target_name = request.target_name;
  inputs.server_ip = request.server_ip;
  inputs.headful = request.headful;
  inputs.json = request.json;
  inputs.trusted_certificates = request.trusted_certificates;
  inputs.fleet_member = request.fleet_member;
  return inputs;
}

// update: the address given, else this PC's, as the window fills it in.
EarlyExit choose_server_ip(RunInputs& inputs) {
  // Other commands keep server_ip as it is, even empty; an address already given spares the
  // lookup.
  if (inputs.command != Command::kUpdate || !inputs.server_ip.empty()) return std::nullopt;
  const std::optional<std::string> local_ip = automation::checked_server_ip(host::get_local_ip());
  if (!local_ip) {
    return usage_error(std::string(automation::kBadServerIpText) +
                       " (이 PC의 IP를 찾지 못했습니다: --server-ip로 주세요)");
  }
  inputs.server_ip = *local_ip;
  return std::nullopt;
}

bool is_yes(const std::string& answer) {
  const std::string text = text_rule::trim_white_space(answer);
  // The trimmed answer must equal one of these exactly. An empty answer or a spelling such as
  // "yES" counts as no, so a doubtful answer deletes nothing.
  return text == "y" || text == "Y" || text == "yes" || text == "YES" || text == "Yes" ||
         text == "예" || text == "네";
}

// delete without --yes: the window's question, asked on the terminal.
EarlyExit confirm_deletion(const Request& request, const std::vector<std::string>& printers,
                           StderrLog& log) {
  if (request.command != Command::kDelete || request.yes) return std::nullopt;
  // With the password arriving on standard input, the question would take the password's line as
  // its answer.
  if (request.password_stdin || !stdin_is_terminal()) {
    return usage_error("삭제 확인을 물을 터미널이 없습니다. 확인 없이 삭제하려면 --yes를 주세요.");
  }
  const std::optional<std::string> answer = ask_on_terminal(
      automation::delete_question(request.target_name) +
          "\n프린터: " + automation::joined(printers) + "\n삭제하려면 y를 입력하세요 [y/N]: ",
      false);
  // ask_on_terminal also returns nothing on a stop, so this test must come before the one on the
  // answer; otherwise a stop would end as a declined deletion, with 1 instead of 130.
  if (stop_requested()) return stopped_before_runs(log);
  if (!answer || !is_yes(*answer)) {
    std::cerr << "삭제하지 않았습니다.\n" << std::flush;
    return 1;
  }
  return std::nullopt;
}

EarlyExit read_password(const Request& request,
                        const std::optional<std::string>& environment_password, StderrLog& log,
                        RunInputs& inputs) {
  PasswordSource source =
      take_password(request.password_stdin, request.fleet_member, environment_password);
  switch (source.outcome) {
    case PasswordSource::Outcome::kRead:
      inputs.password = std::move(source.password);
      return std::nullopt;
    case PasswordSource::Outcome::kStopped:
      return stopped_before_runs(log);
    case PasswordSource::Outcome::kMissing:
      // Goes on to the usage error below the switch, which shows the problem that take_password
      // reported.
      break;
  }
  return usage_error(source.problem);
}

// The runs, one after the other or in a fleet of member processes; their
// outcomes, or the exit status when the fleet cannot start.
EarlyExit run_all(const Request& request, const RunInputs& inputs,
                  const std::vector<std::string>& printers, StderrLog& log,
                  std::vector<PrinterOutcome>& outcomes) {
  if (printers.size() > 1) {
    log.log("프린터 " + std::to_string(printers.size()) + "대: " + automation::joined(printers));
  }
  // A fleet member runs its printers in this process whatever the job count, so that it does not
  // start a fleet of its own.
  if (request.jobs <= 1 || request.fleet_member) {
    outcomes = run_on_printers(inputs, printers, log, std::cout);
    return std::nullopt;
  }
  // The members read it as one line.
  if (inputs.password.find_first_of("\r\n") != std::string::npos) {
    // Refused before any member starts: a member would take the part before the break as the whole
    // password.
    return usage_error("비밀번호에 줄바꿈이 있어 --jobs로 실행할 수 없습니다.");
  }
  const std::filesystem::path program = platform::current_executable();
  if (program.empty()) return usage_error("--jobs: 이 프로그램의 경로를 알 수 없습니다.");
  outcomes = run_fleet(program, inputs, printers, request.jobs, log, std::cout);
  return std::nullopt;
}

// The closing table and, for several printers, the count; the exit status.
int summarize(const Request& request, const std::vector<std::string>& printers,
              const std::vector<PrinterOutcome>& outcomes, StderrLog& log) {
  // The table is left out where it would mix with the JSON, and for entries.
  if (!request.json && request.command != Command::kEntries) write_summary(outcomes, std::cout);
  std::size_t succeeded = 0;
  for (const PrinterOutcome& outcome : outcomes) succeeded += outcome.ok ? 1 : 0;
  // Goes by the printers asked for, not the outcomes, so a run of several that ended after one
  // still gets its count. With 5 printers, 3 outcomes and 2 of them ok, the line says 2 succeeded,
  // 1 failed and 2 were not run.
  if (printers.size() > 1) {
    log.log("끝: 성공 " + std::to_string(succeeded) + "대, 실패 " +
            std::to_string(outcomes.size() - succeeded) + "대" +
            (outcomes.size() < printers.size()
                 ? ", 실행 안 함 " + std::to_string(printers.size() - outcomes.size()) + "대"
                 : std::string()));
  }
  return exit_status(outcomes);
}

// update, delete and entries, from their printers to their summary.
int run_command(const Request& request, const std::optional<std::string>& environment_password) {
  StderrLog log;
  std::vector<std::string> printers;
  RunInputs inputs = run_inputs(request);
  std::vector<PrinterOutcome> outcomes;
  // The order matters: the deletion question lists the printers found here, and the password comes
  // last, so nobody types it for a command that an earlier step ends. The condition tests whether
  // a status is present, not its value, so a status of 0 would end the program too.
  if (const EarlyExit exit = resolve_printers(request, log, printers)) return *exit;
  if (const EarlyExit exit = choose_server_ip(inputs)) return *exit;
  if (const EarlyExit exit = confirm_deletion(request, printers, log)) return *exit;
  if (const EarlyExit exit = read_password(request, environment_password, log, inputs)) {
    return *exit;
  }
  if (const EarlyExit exit = run_all(request, inputs, printers, log, outcomes)) return *exit;
  return summarize(request, printers, outcomes, log);
}

}  // namespace

int run_program(const std::vector<std::string>& args,
                const std::optional<std::string>& environment_password) {
  const ParsedCommandLine parsed = parse_command_line(args);
  switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::kHelp:
    case ParsedCommandLine::Outcome::kVersion:
      std::cout << parsed.text << '\n' << std::flush;
      return 0;
    case ParsedCommandLine::Outcome::kUsageError:
      return usage_error(parsed.text);
    case ParsedCommandLine::Outcome::kRun:
      break;
  }
  // Listing needs no password, so environment_password goes unused here.
  if (parsed.request.command == Command::kPrinters) return list_printers(parsed.request);
  return run_command(parsed.request, environment_password);
}

}  // namespace cli
