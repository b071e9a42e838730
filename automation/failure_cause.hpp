#pragma once
// Why a run failed, in the operator's words: what the browser knew of the
// printer's pages when the run failed (a connection it could not make, an
// error page, a page that never came whole), worded in Korean ahead of the
// failure's own text.
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "browser/page_types.hpp"

namespace automation {

// What the browser knew of a failed run's pages.
struct PageFacts {
  std::string net_error;   // a failed navigation's code ("net::ERR_CONNECTION_REFUSED")
  int error_status = 0;    // an error document's HTTP status (400 or more)
  std::string error_url;   // ... and its address
  std::string silent_url;  // a page that never came whole within the wait
  std::chrono::milliseconds waited{0};  // the time-out of the step that waited for it
};

// The connection's reason for a network error code: "연결 거부", "응답 없음",
// "연결 끊김", "주소를 찾을 수 없음", "네트워크에 닿을 수 없음"; empty for
// any other code.
std::string connection_reason(const std::string& net_error);

// The cause in Korean, or empty when the facts name none:
// "프린터가 오래된 암호화(TLS 1.0/1.1)만 지원합니다.",
// "프린터의 HTTPS 인증서를 확인할 수 없습니다.",
// "프린터에 연결할 수 없습니다: {printer} ({reason})",
// "프린터가 오류 페이지를 보냈습니다: HTTP {status} ({page path})",
// "프린터가 응답하지 않습니다: {page path} ({n}초)".
std::string failure_cause(const PageFacts& facts, const std::string& printer);

// The facts that a failure and the page's frames give: a NavigationError's
// code, an ErrorDocument's status, and for a time-out (a TimeoutError, or a
// failure that nests one) a frame still loading or cut off.
PageFacts facts_of(const std::exception_ptr& failure,
                   const std::vector<browser::FrameLoadState>& frames);

// `failure` with its cause (if any) ahead of its message,
// "{cause} [{message}]", as an exception of the same kind (TimeoutError,
// browser::Error or std::runtime_error); `failure` itself when no cause is
// known or it is of another kind.
std::exception_ptr with_cause(const std::exception_ptr& failure, const PageFacts& facts,
                              const std::string& printer);

}  // namespace automation
