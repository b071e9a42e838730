#include "automation/stopped_run.hpp"

namespace automation {
namespace {

// Where a run stood when it was stopped, as the printer sees it.
std::string session_note(const std::string& phase) {
  if (phase.empty() || phase == "launch") return "프린터에 로그인하기 전이었습니다.";
  if (phase == "close") return "프린터에서는 이미 로그아웃했습니다.";
  return "프린터에 관리자로 로그인된 채 남아 있을 수 있습니다"
         "(프린터의 세션이 끝날 때까지 다른 로그인이 거절될 수 있습니다).";
}

}  // namespace

std::string stopped_run_line(const std::string& why, const std::string& phase) {
  return "❌ 중단됨(" + why + "): 브라우저와 임시 프로필을 정리했습니다. " + session_note(phase);
}

}  // namespace automation
