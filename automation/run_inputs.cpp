/*
 * Turns typed input and look-up results into ready strings: the address is trimmed before the
 * dotted-quad check, so white space around it does not get it refused, and the other functions
 * append their argument unchecked to a fixed Korean label.
 */
#include "automation/run_inputs.hpp"

#include "automation/run_report.hpp"
#include "text/dotted_quad.hpp"
#include "text/white_space.hpp"

namespace automation {

std::optional<std::string> checked_server_ip(std::string_view typed) {
  return text_rule::canonical_dotted_quad(text_rule::trim_white_space(typed));
}

std::string delete_question(std::string_view target_name) {
  return "정말 삭제할까요?\n\n이름: " + std::string(target_name);
}

std::string printer_list_line(const std::vector<std::string>& addresses) {
  return "프린터 IP 목록: " + (addresses.empty() ? "(설치된 프린터 포트 없음)" : joined(addresses));
}

std::string local_ip_line(std::string_view address) {
  return "내 PC IP 자동 감지: " + std::string(address);
}

std::string port_query_failure_line(std::string_view failure) {
  return "프린터 포트 조회 실패: " + std::string(failure);
}

}  // namespace automation
