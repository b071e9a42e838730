#include "cli/program.hpp"

#include <iostream>

#include "cli/command_line.hpp"
#include "cli/fleet.hpp"
#include "cli/fleet_member.hpp"
#include "cli/interrupt.hpp"
#include "cli/printer_runs.hpp"
#include "cli/stderr_log.hpp"
#include "cli/terminal.hpp"
#include "host/host_discovery.hpp"
#include "platform/processes.hpp"
#include "text/dotted_quad.hpp"
#include "text/white_space.hpp"

#include <nlohmann/json.hpp>

namespace cli {

namespace {

constexpr int kUsage = 2;
constexpr int kStopped = 130;

int usage_error(const std::string& message) {
  std::cerr << "tavemir-cli: " << message << '\n' << usage_line() << '\n' << std::flush;
  return kUsage;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

int stopped_before_runs(StderrLog& log) {
  log.log(std::string("❌ 중단됨(") + stop_request() +
          "): 실행 중인 브라우저는 없었습니다. 프린터에는 로그인하지 않았습니다.");
  return kStopped;
}

// The window's line for a port look-up that did not run to its end.
std::string port_query_failure_line(const host::PortQuery& query) {
  return "프린터 포트 조회 실패: " + query.failure;
}

int list_printers(const Request& request) {
  const host::PortQuery query = host::look_up_installed_printer_ips();
  const std::vector<std::string>& printers = query.addresses;
  const std::string local_ip = host::get_local_ip();
  if (stop_requested()) return kStopped;
  if (!query.failure.empty()) {
    // Not "no ports": the operator must be able to tell the two apart.
    StderrLog().log(port_query_failure_line(query));
    if (request.json) {
      std::cout << nlohmann::json{{"printers", printers},
                                  {"local_ip", local_ip},
                                  {"error", port_query_failure_line(query)}}
                       .dump()
                << '\n';
    } else {
      std::cout << "내 PC IP 자동 감지: " << local_ip << '\n';
    }
    std::cout << std::flush;
    return 1;
  }
  if (request.json) {
    std::cout << nlohmann::json{{"printers", printers}, {"local_ip", local_ip}}.dump() << '\n';
  } else {
    // The window's two start-up lines, without its fallback address.
    std::cout << "프린터 IP 목록: "
              << (printers.empty() ? "(설치된 프린터 포트 없음)" : joined(printers)) << '\n'
              << "내 PC IP 자동 감지: " << local_ip << '\n';
  }
  std::cout << std::flush;
  return 0;
}

bool is_yes(const std::string& answer) {
  const std::string text = text_rule::trim_white_space(answer);
  return text == "y" || text == "Y" || text == "yes" || text == "YES" || text == "Yes" ||
         text == "예" || text == "네";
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
  const Request& request = parsed.request;
  if (request.command == Command::kPrinters) return list_printers(request);

  StderrLog log;
  std::vector<std::string> printers = request.printers;
  if (request.all_printers) {
    // The installed ports only: the window's fallback address names no
    // printer of this office.
    const host::PortQuery query = host::look_up_installed_printer_ips();
    if (stop_requested()) return stopped_before_runs(log);
    if (!query.failure.empty()) {
      log.log(port_query_failure_line(query));
      return 1;
    }
    printers = query.addresses;
    if (printers.empty()) {
      return usage_error("이 PC에 설치된 프린터 포트(IPv4)가 없습니다. --printer로 지정하세요.");
    }
  }

  RunInputs inputs;
  inputs.command = request.command;
  inputs.admin_id = request.admin_id;
  inputs.target_name = request.target_name;
  inputs.headful = request.headful;
  inputs.json = request.json;
  inputs.trusted_certificates = request.trusted_certificates;
  inputs.fleet_member = request.fleet_member;
  if (request.command == Command::kUpdate) {
    inputs.server_ip = request.server_ip;
    if (inputs.server_ip.empty()) {
      const std::optional<std::string> local_ip =
          text_rule::canonical_dotted_quad(text_rule::trim_white_space(host::get_local_ip()));
      if (!local_ip) {
        return usage_error(std::string(kBadServerIpText) +
                           " (이 PC의 IP를 찾지 못했습니다: --server-ip로 주세요)");
      }
      inputs.server_ip = *local_ip;
    }
  }

  if (request.command == Command::kDelete && !request.yes) {
    if (request.password_stdin || !stdin_is_terminal()) {
      return usage_error(
          "삭제 확인을 물을 터미널이 없습니다. 확인 없이 삭제하려면 --yes를 주세요.");
    }
    const std::optional<std::string> answer =
        ask_on_terminal("정말 삭제할까요?\n\n이름: " + request.target_name +
                            "\n프린터: " + joined(printers) + "\n삭제하려면 y를 입력하세요 [y/N]: ",
                        false);
    if (stop_requested()) return stopped_before_runs(log);
    if (!answer || !is_yes(*answer)) {
      std::cerr << "삭제하지 않았습니다.\n" << std::flush;
      return 1;
    }
  }

  if (request.password_stdin) {
    // A terminal on standard input would echo what is typed.
    const std::optional<std::string> line =
        stdin_is_terminal() ? ask_on_terminal("관리자 PW: ", true) : read_first_stdin_line();
    if (stop_requested()) return stopped_before_runs(log);
    if (!line) return usage_error("--password-stdin: 표준 입력에서 비밀번호를 읽지 못했습니다.");
    inputs.password = *line;
    // What follows on a member's input is its parent's word.
    if (request.fleet_member && !stdin_is_terminal()) watch_parent_for_stop();
  } else if (environment_password) {
    inputs.password = *environment_password;
  } else if (stdin_is_terminal()) {
    const std::optional<std::string> line = ask_on_terminal("관리자 PW: ", true);
    if (stop_requested()) return stopped_before_runs(log);
    if (!line) return usage_error("비밀번호를 읽지 못했습니다.");
    inputs.password = *line;
  } else {
    return usage_error(
        "비밀번호가 없습니다. TAVEMIR_PASSWORD 환경 변수나 --password-stdin으로 주세요.");
  }

  if (printers.size() > 1) {
    log.log("프린터 " + std::to_string(printers.size()) + "대: " + joined(printers));
  }
  std::vector<PrinterOutcome> outcomes;
  if (request.jobs > 1 && !request.fleet_member) {
    // The members read it as one line.
    if (inputs.password.find_first_of("\r\n") != std::string::npos) {
      return usage_error("비밀번호에 줄바꿈이 있어 --jobs로 실행할 수 없습니다.");
    }
    const std::filesystem::path program = platform::current_executable();
    if (program.empty()) return usage_error("--jobs: 이 프로그램의 경로를 알 수 없습니다.");
    outcomes = run_fleet(program, inputs, printers, request.jobs, log, std::cout);
  } else {
    outcomes = run_on_printers(inputs, printers, log, std::cout);
  }
  if (!request.json && request.command != Command::kEntries) write_summary(outcomes, std::cout);
  std::size_t succeeded = 0;
  for (const PrinterOutcome& outcome : outcomes) succeeded += outcome.ok ? 1 : 0;
  if (printers.size() > 1) {
    log.log("끝: 성공 " + std::to_string(succeeded) + "대, 실패 " +
            std::to_string(outcomes.size() - succeeded) + "대" +
            (outcomes.size() < printers.size()
                 ? ", 실행 안 함 " + std::to_string(printers.size() - outcomes.size()) + "대"
                 : std::string()));
  }
  return exit_status(outcomes);
}

}  // namespace cli
