#include "automation/failure_cause.hpp"

#include <array>
#include <utility>

#include "automation/printer_certificate.hpp"
#include "browser/errors.hpp"
#include "text/printer_text.hpp"

namespace automation {

namespace {

// The page's path and query: the printer is named elsewhere in the line.
std::string page_path(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto path = url.find('/', scheme + 3);
  std::string out = path == std::string::npos ? "/" : url.substr(path);
  if (const auto fragment = out.find('#'); fragment != std::string::npos) out.resize(fragment);
  return text_rule::printer_text(out);
}

// The time-out a failure met: its own, or that of a time-out nested in it
// (a step's own text that stands on one).
std::chrono::milliseconds timeout_of(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const browser::TimeoutError& e) {
    return e.timeout() > std::chrono::milliseconds(0) ? e.timeout() : std::chrono::milliseconds(1);
  } catch (const std::nested_exception& e) {
    if (e.nested_ptr()) return timeout_of(e.nested_ptr());
  } catch (...) {
  }
  return std::chrono::milliseconds(0);
}

}  // namespace

std::string connection_reason(const std::string& net_error) {
  static const std::array<std::pair<const char*, const char*>, 9> kReasons{{
      {"net::ERR_CONNECTION_REFUSED", "연결 거부"},
      {"net::ERR_CONNECTION_TIMED_OUT", "응답 없음"},
      {"net::ERR_TIMED_OUT", "응답 없음"},
      {"net::ERR_CONNECTION_RESET", "연결 끊김"},
      {"net::ERR_CONNECTION_CLOSED", "연결 끊김"},
      {"net::ERR_EMPTY_RESPONSE", "연결 끊김"},
      {"net::ERR_NAME_NOT_RESOLVED", "주소를 찾을 수 없음"},
      {"net::ERR_ADDRESS_UNREACHABLE", "네트워크에 닿을 수 없음"},
      {"net::ERR_NETWORK_UNREACHABLE", "네트워크에 닿을 수 없음"},
  }};
  for (const auto& [code, reason] : kReasons) {
    if (net_error == code) return reason;
  }
  return {};
}

std::string failure_cause(const PageFacts& facts, const std::string& printer) {
  // Current browsers refuse TLS 1.0 and 1.1 whatever they are told; the
  // browser says only that no version or cipher was agreed.
  if (facts.net_error == "net::ERR_SSL_VERSION_OR_CIPHER_MISMATCH" ||
      facts.net_error == "net::ERR_SSL_OBSOLETE_VERSION_OR_CIPHER") {
    return "프린터가 오래된 암호화(TLS 1.0/1.1)만 지원합니다.";
  }
  // Its fingerprint, when known, is said by the run (UntrustedCertificate).
  if (is_certificate_error(facts.net_error)) return "프린터의 HTTPS 인증서를 확인할 수 없습니다.";
  if (const auto reason = connection_reason(facts.net_error); !reason.empty()) {
    return "프린터에 연결할 수 없습니다: " + printer + " (" + reason + ")";
  }
  if (facts.error_status >= 400) {
    return "프린터가 오류 페이지를 보냈습니다: HTTP " + std::to_string(facts.error_status) + " (" +
           page_path(facts.error_url) + ")";
  }
  if (!facts.silent_url.empty() && facts.waited.count() > 0) {
    // Whole seconds, rounded up: a wait of 500 ms is not "0초".
    const auto seconds = (facts.waited.count() + 999) / 1000;
    return "프린터가 응답하지 않습니다: " + page_path(facts.silent_url) + " (" +
           std::to_string(seconds) + "초)";
  }
  return {};
}

PageFacts facts_of(const std::exception_ptr& failure,
                   const std::vector<browser::FrameLoadState>& frames) {
  PageFacts facts;
  try {
    std::rethrow_exception(failure);
  } catch (const browser::NavigationError& e) {
    facts.net_error = e.net_error();
    return facts;
  } catch (const browser::ErrorDocument& e) {
    facts.error_status = e.status();
    facts.error_url = e.url();
    return facts;
  } catch (...) {
  }
  facts.waited = timeout_of(failure);
  if (facts.waited.count() == 0) return facts;
  // A page the printer's host refused to serve says most (the printer went
  // away mid-run); one still on its way, next; one that came cut off, last.
  for (const auto& frame : frames) {
    if (!connection_reason(frame.net_error).empty()) {
      facts.net_error = frame.net_error;
      return facts;
    }
  }
  for (const auto& frame : frames) {
    if (frame.loading && !frame.url.empty()) {
      facts.silent_url = frame.url;
      return facts;
    }
  }
  for (const auto& frame : frames) {
    if (frame.cut_off && !frame.url.empty()) {
      facts.silent_url = frame.url;
      return facts;
    }
  }
  return facts;
}

std::exception_ptr with_cause(const std::exception_ptr& failure, const PageFacts& facts,
                              const std::string& printer) {
  const auto cause = failure_cause(facts, printer);
  if (cause.empty()) return failure;
  const auto text = [&](const std::exception& e) { return cause + " [" + e.what() + "]"; };
  try {
    std::rethrow_exception(failure);
  } catch (const browser::TimeoutError& e) {
    return std::make_exception_ptr(browser::TimeoutError(text(e), e.timeout()));
  } catch (const browser::Error& e) {
    return std::make_exception_ptr(browser::Error(text(e)));
  } catch (const std::runtime_error& e) {
    return std::make_exception_ptr(std::runtime_error(text(e)));
  } catch (...) {
  }
  return failure;
}

}  // namespace automation
