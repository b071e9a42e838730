/*
 * Tables of facts and failures check how network error codes, HTTP statuses and pages that never
 * answered become Korean cause sentences. One group of tests builds the facts by hand and gives
 * them straight to failure_cause. The other starts from a captured exception and a list of frame
 * states, lets facts_of draw the facts out of both, and has with_cause put the sentence before the
 * failure's own message. The outcome is again an exception pointer, so two helpers rethrow it to
 * read its text and its type.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/failure_cause.hpp"
#include "browser/errors.hpp"

namespace {

using automation::connection_reason;
using automation::facts_of;
using automation::failure_cause;
using automation::PageFacts;
using automation::with_cause;
using std::chrono::milliseconds;

// Handed over apart from the facts. The connection sentence names this address, even where the
// frames' URLs have the host "h".
constexpr char kPrinter[] = "192.168.0.21";

// Sets the network error alone. The other facts keep their defaults, so a sentence can only come
// from this code.
PageFacts net(const std::string& error) {
  PageFacts facts;
  facts.net_error = error;
  return facts;
}
// The status and the URL go together: the sentence quotes the number and the path taken from the
// URL.
PageFacts error_page(int status, const std::string& url) {
  PageFacts facts;
  facts.error_status = status;
  facts.error_url = url;
  return facts;
}
// A page that was asked for and did not answer, with the time spent waiting for it. A wait of zero
// yields no sentence.
PageFacts silent(const std::string& url, milliseconds waited) {
  PageFacts facts;
  facts.silent_url = url;
  facts.waited = waited;
  return facts;
}

// An empty reason means the code is not worded as a connection fault. That need not leave the
// failure without a cause: certificate errors get nothing here, but failure_cause has its own
// sentence for them.
TEST(ConnectionReason, EachNetworkErrorHasItsWords) {
  const struct {
    const char* net_error;
    const char* reason;
  } cases[] = {
      {"net::ERR_CONNECTION_REFUSED", "연결 거부"},
      {"net::ERR_CONNECTION_TIMED_OUT", "응답 없음"},
      {"net::ERR_TIMED_OUT", "응답 없음"},
      {"net::ERR_CONNECTION_RESET", "연결 끊김"},
      {"net::ERR_CONNECTION_CLOSED", "연결 끊김"},
      {"net::ERR_EMPTY_RESPONSE", "연결 끊김"},
      {"net::ERR_NAME_NOT_RESOLVED", "주소를 찾을 수 없음"},
      {"net::ERR_ADDRESS_UNREACHABLE", "네트워크에 닿을 수 없음"},
      {"net::ERR_NETWORK_UNREACHABLE", "네트워크에 닿을 수 없음"},
      {"net::ERR_ABORTED", ""},
      {"net::ERR_CERT_AUTHORITY_INVALID", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(connection_reason(c.net_error), c.reason) << c.net_error;
}

TEST(FailureCause, EachKindOfFactIsWorded) {
  const struct {
    PageFacts facts;
    const char* cause;
  } cases[] = {
      {net("net::ERR_CONNECTION_REFUSED"), "프린터에 연결할 수 없습니다: 192.168.0.21 (연결 거부)"},
      {net("net::ERR_NAME_NOT_RESOLVED"),
       "프린터에 연결할 수 없습니다: 192.168.0.21 (주소를 찾을 수 없음)"},
      {net("net::ERR_ABORTED"), ""},
      {net("net::ERR_SSL_VERSION_OR_CIPHER_MISMATCH"),
       "프린터가 오래된 암호화(TLS 1.0/1.1)만 지원합니다."},
      {net("net::ERR_CERT_DATE_INVALID"), "프린터의 HTTPS 인증서를 확인할 수 없습니다."},
      {error_page(500, "http://192.168.0.21/web/entry/ko/address/adrsList.cgi"),
       "프린터가 오류 페이지를 보냈습니다: HTTP 500 (/web/entry/ko/address/adrsList.cgi)"},
      {error_page(404, "http://192.168.0.21:8080/a/b.cgi?x=1#top"),
       "프린터가 오류 페이지를 보냈습니다: HTTP 404 (/a/b.cgi?x=1)"},
      {error_page(404, "http://192.168.0.21"), "프린터가 오류 페이지를 보냈습니다: HTTP 404 (/)"},
      {error_page(302, "http://192.168.0.21/"), ""},
      {silent("http://192.168.0.21/web/top.cgi", milliseconds(20000)),
       "프린터가 응답하지 않습니다: /web/top.cgi (20초)"},
      {silent("http://192.168.0.21/web/top.cgi", milliseconds(500)),
       "프린터가 응답하지 않습니다: /web/top.cgi (1초)"},
      {silent("http://192.168.0.21/web/top.cgi", milliseconds(0)), ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_cause(c.facts, kPrinter), c.cause) << c.cause;
}

// The URL may hold control bytes. The escape byte 0x1b must come out as the four visible
// characters \x1b, so that the sentence cannot switch colours in a terminal that prints it.
TEST(FailureCause, PagePathIsPrinterText) {
  const PageFacts facts = error_page(500, "http://h/a\x1b[31m");
  EXPECT_EQ(failure_cause(facts, kPrinter),
            "프린터가 오류 페이지를 보냈습니다: HTTP 500 (/a\\x1b[31m)");
}

// An exception pointer gives no access to its object, so it is rethrown and caught. The pointer
// must not be null, and anything not derived from std::exception passes through to the caller.
std::string message_of(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Judges the outermost exception only: a time-out nested inside another exception gives false.
bool is_timeout(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const browser::TimeoutError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The defaults describe a frame whose load was not cut off and met no network error, so a case
// spells out only what is unusual about it.
browser::FrameLoadState frame(const std::string& url, bool loading, bool cut_off = false,
                              const std::string& net_error = "") {
  return {url, loading, cut_off, net_error};
}

// Nothing is loading, cut off or failed here, so these frames add no fact and a time-out keeps its
// bare message.
const std::vector<browser::FrameLoadState> kQuietFrames = {frame("http://h/web/entry.cgi", false)};
// The second frame is still loading, so its path, not the entry page's, is the one named after a
// time-out.
const std::vector<browser::FrameLoadState> kLoadingFrame = {frame("http://h/web/entry.cgi", false),
                                                            frame("http://h/web/top.cgi", true)};
// The login frame is no longer loading but was cut off, which counts as not answering just as
// loading does.
const std::vector<browser::FrameLoadState> kCutOffFrame = {
    frame("http://h/web/entry.cgi", false), frame("http://h/web/login.cgi", false, true)};
// The printer went away mid-run: a frame shows the error page of a refused
// page, while another still waits.
const std::vector<browser::FrameLoadState> kRefusedFrame = {
    frame("http://h/web/top.cgi", true),
    frame("chrome-error://chromewebdata/", false, false, "net::ERR_CONNECTION_REFUSED")};
// A failed navigation that is no connection's fault says nothing.
const std::vector<browser::FrameLoadState> kAbortedFrame = {
    frame("http://h/web/entry.cgi", false, false, "net::ERR_ABORTED")};

// What the failure and the frames say, with the failure's kind kept: a
// time-out stays one (the window's "타임아웃"), the rest do not.
TEST(WithCause, TheCauseComesFirstAndTheKindStays) {
  // The wait is given as a value as well as in the text. The cause shows it as 20 seconds, while
  // the bracketed message keeps its 20000ms.
  const auto timeout = std::make_exception_ptr(
      browser::TimeoutError("Timeout 20000ms exceeded while waiting for x", milliseconds(20000)));
  // With a cause, the old message follows it in square brackets; without one, the message stays as
  // it was, with no brackets. The rows also fix which fact wins: an HTTP 500 is reported although
  // a frame is still loading, and a refused connection is reported before the other frame's
  // silence.
  const struct {
    std::exception_ptr failure;
    std::vector<browser::FrameLoadState> frames;
    std::string message;
    bool timed_out;
  } cases[] = {
      {std::make_exception_ptr(
           browser::NavigationError("net::ERR_CONNECTION_REFUSED", "http://h/web/entry.cgi")),
       kQuietFrames,
       "프린터에 연결할 수 없습니다: 192.168.0.21 (연결 거부) [net::ERR_CONNECTION_REFUSED at "
       "http://h/web/entry.cgi]",
       false},
      {std::make_exception_ptr(
           browser::NavigationError("net::ERR_INVALID_URL", "http://h/web/entry.cgi")),
       kQuietFrames, "net::ERR_INVALID_URL at http://h/web/entry.cgi", false},
      {std::make_exception_ptr(browser::ErrorDocument(500, "http://h/web/list.cgi")), kLoadingFrame,
       "프린터가 오류 페이지를 보냈습니다: HTTP 500 (/web/list.cgi) [the document at "
       "http://h/web/list.cgi was answered with HTTP 500]",
       false},
      {timeout, kLoadingFrame,
       "프린터가 응답하지 않습니다: /web/top.cgi (20초) [Timeout 20000ms exceeded while waiting "
       "for x]",
       true},
      {timeout, kCutOffFrame,
       "프린터가 응답하지 않습니다: /web/login.cgi (20초) [Timeout 20000ms exceeded while "
       "waiting for x]",
       true},
      {timeout, kRefusedFrame,
       "프린터에 연결할 수 없습니다: 192.168.0.21 (연결 거부) [Timeout 20000ms exceeded while "
       "waiting for x]",
       true},
      {timeout, kAbortedFrame, "Timeout 20000ms exceeded while waiting for x", true},
      {timeout, kQuietFrames, "Timeout 20000ms exceeded while waiting for x", true},
      // Not a time-out: a page still loading is not why it failed.
      {std::make_exception_ptr(std::runtime_error("서버 이름(필수) 입력 실패.")), kLoadingFrame,
       "서버 이름(필수) 입력 실패.", false},
  };
  for (const auto& c : cases) {
    // The same failure is used twice, first as a source of facts next to the frames, then as the
    // exception to be worded.
    const auto worded = with_cause(c.failure, facts_of(c.failure, c.frames), kPrinter);
    EXPECT_EQ(message_of(worded), c.message);
    EXPECT_EQ(is_timeout(worded), c.timed_out) << c.message;
  }
}

// A step's own text that stands on a time-out (the completion wait) keeps
// its text after the cause, and stays no time-out.
TEST(WithCause, AStepsOwnTextOnATimeoutKeepsItsForm) {
  std::exception_ptr failure;
  try {
    try {
      throw browser::TimeoutError("Timeout 40000ms exceeded", milliseconds(40000));
    } catch (const browser::TimeoutError&) {
      // Must run inside the handler, because it stores the exception being handled as the nested
      // one. What leaves here is a runtime_error that carries the time-out within it.
      std::throw_with_nested(std::runtime_error("주소록에서 '완료됨'을 확인하지 못했습니다."));
    }
  } catch (...) {
    // Taken inside the handler, where the exception is still current; the pointer keeps it alive
    // for the checks below.
    failure = std::current_exception();
  }
  const auto worded = with_cause(failure, facts_of(failure, kLoadingFrame), kPrinter);
  // The 40 seconds appear only in the nested time-out, so this text shows that facts_of looks
  // beneath the outer exception.
  EXPECT_EQ(message_of(worded),
            "프린터가 응답하지 않습니다: /web/top.cgi (40초) [주소록에서 '완료됨'을 확인하지 "
            "못했습니다.]");
  EXPECT_FALSE(is_timeout(worded));
}

}  // namespace
