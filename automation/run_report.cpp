/*
 * Builds the log texts of a run as strings and leaves the writing to the caller. The run kind
 * picks the wording in a switch whose last kind breaks out to the return below it, and
 * failure_line takes its title from failure_title.
 */
#include "automation/run_report.hpp"

namespace automation {

std::vector<std::string> header_lines(RunKind kind, std::string_view printer,
                                      std::string_view target_name, std::string_view server_ip) {
  const std::string printer_line = "프린터: " + std::string(printer);
  const std::string target_line = "대상 이름: " + std::string(target_name);
  switch (kind) {
    case RunKind::kUpdate:
      return {"========== 실행 시작(서버이름만 수정) ==========", printer_line, target_line,
              "새 서버 IP: " + std::string(server_ip)};
    case RunKind::kDelete:
      return {"========== 실행 시작(삭제) ==========", printer_line, target_line};
    case RunKind::kEntries:
      break;
  }
  // kEntries lands here: it concerns no single entry, so target_name and server_ip go unused.
  return {"========== 실행 시작(주소록 목록) ==========", printer_line};
}

std::string success_line(RunKind kind, std::size_t names_read) {
  switch (kind) {
    case RunKind::kUpdate:
      return "✅ 수정 완료(로그아웃 포함)";
    case RunKind::kDelete:
      return "✅ 삭제 완료(로그아웃 포함)";
    case RunKind::kEntries:
      break;
  }
  return "✅ 목록 읽기 완료(로그아웃 포함): " + std::to_string(names_read) + "개";
}

std::string_view failure_title(bool timed_out) {
  return timed_out ? kTimeoutTitle : kErrorTitle;
}

std::string failure_line(bool timed_out, std::string_view message) {
  return "❌ " + std::string(failure_title(timed_out)) + ": " + std::string(message);
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  // The separator precedes each item but the first: "a" and "b" give "a, b", and an empty list
  // gives an empty string.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + items[i];
  return out;
}

}  // namespace automation
