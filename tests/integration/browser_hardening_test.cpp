// What must not break a run: strings the protocol cannot carry as they are,
// documents that replace themselves while loading, frames out of reach,
// input that the browser confirms late.
#include <gtest/gtest.h>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;

namespace {

class BrowserHardening : public test_support::BrowserTest {
 protected:
  std::string title() { return page().evaluate("() => document.title").get<std::string>(); }
};

// A JavaScript string may hold half of a surrogate pair; the browser sends it
// as "\ud83d", which is no valid JSON text. Each way such a string reaches
// us leaves the connection working.
TEST_F(BrowserHardening, LoneSurrogatesReachUsAsReplacementCharacters) {
  server_.add("/console", R"HTML(<body><script>
      console.log('\ud83d'); console.log({broken: '\udca9 tail'});
      document.title = 'logged';</script><p>페이지</p></body>)HTML");
  page().navigate(server_.url("/console"));
  EXPECT_EQ(title(), "logged");
  EXPECT_EQ(page().evaluate("() => 'a\\ud83d' + 'b'"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(page().evaluate("() => ['\\udca9', '\\ud83d\\ude00']"),
            nlohmann::json::array({"\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}));
  EXPECT_EQ(page().locator("p").count(), 1);
}

// The engine shortens element texts for messages; a cut through a pair would
// send half a character.
TEST_F(BrowserHardening, ShortenedElementTextKeepsWholeCharacters) {
  const std::string text = std::string(39, 'x') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80";
  server_.add("/covered", R"HTML(<body style="margin:0">
      <button style="position:absolute;left:10px;top:10px;width:100px;height:30px">확인</button>
      <div id=cover style="position:absolute;left:0;top:0;width:300px;height:100px">)HTML" +
                              text + "</div></body>");
  page().navigate(server_.url("/covered"));
  try {
    page().get_by_role(Role::Button, "확인").click({.timeout = 1000ms});
    FAIL() << "a covered button must not be clicked";
  } catch (const browser::TimeoutError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(std::string(39, 'x') + "\xF0\x9F\x98\x80\xE2\x80\xA6 intercepts"),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(page().locator("#cover").count(), 1);  // the connection still serves
}

// A page that replaces itself by script before its own DOMContentLoaded (its
// second script never arrives) leads the navigation to the next document.
TEST_F(BrowserHardening, NavigationFollowsADocumentThatReplacesItselfWhileLoading) {
  server_.add("/replacing", R"HTML(<html><head><script>location.replace('/landed')</script>
      <script src="/held.js"></script></head><body><p>old</p></body></html>)HTML");
  server_.add("/held.js", "document.title = 'never';", "text/javascript");
  server_.add("/landed", "<p id=here>도착</p>");
  server_.hold("/held.js");
  page().navigate(server_.url("/replacing"), kSucceedsWithin);
  EXPECT_EQ(page().url(), server_.url("/landed"));
  EXPECT_EQ(page().locator("#here").count(), 1);
}

// A frame showing another site runs in a process of its own that this page's
// session cannot reach. That is final: every operation says so at once,
// instead of retrying until its time-out and naming a protocol command.
TEST_F(BrowserHardening, FrameOfAnotherSiteFailsAtOnceWithTheRealReason) {
  server_.add("/inner", "<p>안쪽</p>");
  // 127.0.0.1 and localhost are different sites to the browser.
  const std::string inner = "http://localhost:" + std::to_string(server_.port()) + "/inner";
  server_.add("/outer", "<iframe name=other src=\"" + inner + "\"></iframe>");
  page().navigate(server_.url("/outer"));
  const auto other = page().frame(page().locator("iframe[name='other']"));

  const auto expect_final_error = [](const char* operation, const auto& body) {
    SCOPED_TRACE(operation);
    try {
      body();
      ADD_FAILURE() << "expected an error";
    } catch (const browser::TimeoutError& e) {
      ADD_FAILURE() << "not a time-out: " << e.what();
    } catch (const browser::Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("another site"), std::string::npos) << message;
      EXPECT_NE(message.find("iframe[name='other']"), std::string::npos) << message;
      for (const char* method : {"DOM.", "Page.", "Runtime."}) {
        EXPECT_EQ(message.find(method), std::string::npos) << message;
      }
    }
  };
  // First the wait: it sees the frame's first, empty document go and the
  // other site's arrive in its own process.
  expect_final_error("wait_for", [&] {
    other.locator("p").wait_for(browser::WaitState::Visible, kSucceedsWithin);
  });
  expect_final_error("count", [&] { other.locator("p").count(); });
  expect_final_error("evaluate_all",
                     [&] { other.locator("p").evaluate_all("(els) => els.length"); });
}

// The button's handler blocks the page on a request the test holds, so the
// browser confirms the click only once the test lets the request through.
class LateAcknowledgement : public BrowserHardening {
 protected:
  void SetUp() override {
    BrowserHardening::SetUp();
    server_.add("/submit", "saved", "text/plain");
    server_.add("/form", R"HTML(<button onclick="
        const r = new XMLHttpRequest(); r.open('GET', '/submit', false); r.send();
        document.title = 'submitted'">저장</button>)HTML");
    server_.hold("/submit");
    page().navigate(server_.url("/form"));
    page().set_input_acknowledge_timeout(300ms);
  }
};

TEST_F(LateAcknowledgement, IsAnOrdinaryErrorSayingTheClickWasSent) {
  try {
    page().get_by_role(Role::Button, "저장").click({.timeout = kSucceedsWithin});
    FAIL() << "expected an error";
  } catch (const browser::TimeoutError& e) {
    FAIL() << "the click happened; not a time-out: " << e.what();
  } catch (const browser::InputNotAcknowledged& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("clicking role=button[name=\"저장\"i]"), std::string::npos) << message;
    EXPECT_NE(message.find("sent but"), std::string::npos) << message;
  }
  ASSERT_TRUE(server_.wait_for_hits("/submit", 1));
  server_.release("/submit");
  page().locator("title").wait_for(browser::WaitState::Attached, kSucceedsWithin);
  EXPECT_EQ(title(), "submitted");
  EXPECT_EQ(server_.hits("/submit"), 1);
}

}  // namespace
