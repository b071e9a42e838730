#pragma once
// The inputs of a run as both programs take them: what this PC offers for
// them, how they are read, the checks they pass before any browser starts and
// the texts that say which check failed. Every text is UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// The checks' texts, in the order the checks are made: printer,
// administrator, entry name, server address.
inline constexpr char kNoPrinterText[] = "프린터 IP를 선택하세요.";
inline constexpr char kNoAdminIdText[] = "관리자 ID를 입력하세요.";
inline constexpr char kNoTargetText[] = "대상 이름을 입력하세요.";
inline constexpr char kBadServerIpText[] = "서버 IP 형식이 올바르지 않습니다.";

// The new server address as the page gets it: trimmed (text_rule's white
// space) and in its one canonical form ("021" is 21); nothing when it is no
// dotted quad.
std::optional<std::string> checked_server_ip(std::string_view typed);

// The question asked before a deletion, up to and including the entry's name.
std::string delete_question(std::string_view target_name);

// "프린터 IP 목록: " and the addresses; "(설치된 프린터 포트 없음)" for none.
std::string printer_list_line(const std::vector<std::string>& addresses);

// "내 PC IP 자동 감지: " and this PC's address as found.
std::string local_ip_line(std::string_view address);

// Why the look-up of this PC's printer ports did not run to its end.
std::string port_query_failure_line(std::string_view failure);

}  // namespace automation
