// Pointer actions land on the element named, in the document the frame shows
// now: never on a navigating frame's outgoing document, never where the
// element was before the page laid it out again, never on something covering
// it from a parent document. Each page decides itself when it changes (on the
// first pointer event, or when the test releases a held reply).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/browser_session.hpp"

namespace {

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;
using test_support::text_of;

class BrowserPointer : public test_support::BrowserTest {
 protected:
  // What the page's buttons recorded, in order.
  std::string clicks(const browser::LookupRoot& root) { return text_of(root.locator("#out")); }
};

constexpr char kRecorder[] = R"HTML(<p id=out></p>
<script>function record(what) { document.getElementById('out').textContent += what + ';'; }</script>)HTML";

// A frame whose button submits to a page the server holds: a second click on
// "확인" must wait for that page, not press the outgoing one's again.
TEST_F(BrowserPointer, LookupInANavigatingFrameWaitsForTheNewDocument) {
  server_.add("/set", R"HTML(<frameset rows="40,*"><frame name=header src="/header">
      <frame name=work src="/first"></frameset>)HTML");
  server_.add("/header", "<p>header</p>");
  server_.add("/first",
              R"HTML(<form action="/second"><button type=submit>확인</button></form>)HTML");
  server_.add(
      "/second",
      std::string(R"HTML(<button onclick="record('second')">확인</button>)HTML") + kRecorder);
  server_.hold("/second");
  page().navigate(server_.url("/set"));
  const auto work = page().frame(page().locator("frame[name='work']"));
  const auto confirm = work.get_by_role(Role::Button, "확인");

  confirm.click({.timeout = kSucceedsWithin, .force = true});
  ASSERT_TRUE(server_.wait_for_hits("/second", 1));
  try {
    confirm.click({.timeout = 1500ms, .force = true});
    FAIL() << "the outgoing document's button was clicked";
  } catch (const browser::TimeoutError& e) {
    EXPECT_NE(std::string(e.what()).find("still loading"), std::string::npos) << e.what();
  }
  EXPECT_EQ(server_.hits("/second"), 1);  // no second submission

  server_.release("/second");
  confirm.click({.timeout = kSucceedsWithin, .force = true});
  work.locator("#out").filter_has_text("second;").wait_for(browser::WaitState::Attached,
                                                           kSucceedsWithin);
  EXPECT_EQ(clicks(work), "second;");
  EXPECT_EQ(server_.hits("/second"), 1);
}

// A style sheet still on its way moves the link when it arrives: no pointer
// action, forced or not, measures it before then.
TEST_F(BrowserPointer, StyleSheetStillLoadingHoldsThePointer) {
  server_.add("/late.css", "#go { position: absolute; left: 300px; top: 300px; }", "text/css");
  server_.hold("/late.css");
  // No script on this page: a script would hold DOMContentLoaded for the sheet.
  server_.add("/styled", R"HTML(<link rel=stylesheet href="/late.css">
      <a id=go href="javascript:void(0)"
         onclick="document.getElementById('out').textContent += 'go;'">확인</a><p id=out></p>)HTML");
  page().navigate(server_.url("/styled"));
  const auto link = page().get_by_role(Role::Link, "확인");
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "forced" : "unforced");
    try {
      link.click({.timeout = 1000ms, .force = force});
      FAIL() << "clicked before the page was laid out";
    } catch (const browser::TimeoutError& e) {
      EXPECT_NE(std::string(e.what()).find("style sheets"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(clicks(page()), "");
  server_.release("/late.css");
  link.click({.timeout = kSucceedsWithin, .force = true});
  page().locator("#out").filter_has_text("go;").wait_for(browser::WaitState::Attached,
                                                         kSucceedsWithin);
  EXPECT_EQ(clicks(page()), "go;");
}

// Until its style sheet arrives, a copy that the sheet hides looks as shown
// as the real link and comes first: the link is picked only once the sheet
// is in. The sheet is let go as the forced click starts, so that it usually
// lands while the click waits; either way only the real link may be clicked.
TEST_F(BrowserPointer, StyleSheetStillLoadingHidesTheCopyThatComesFirst) {
  server_.add("/hide.css", "#copy { display: none; }", "text/css");
  server_.hold("/hide.css");
  // No script on this page: a script would hold DOMContentLoaded for the sheet.
  server_.add("/copies", R"HTML(<link rel=stylesheet href="/hide.css">
      <a id=copy href="javascript:void(0)"
         onclick="document.getElementById('out').textContent += 'copy;'">확인</a>
      <a id=go href="javascript:void(0)"
         onclick="document.getElementById('out').textContent += 'go;'">확인</a><p id=out></p>)HTML");
  page().navigate(server_.url("/copies"));
  ASSERT_TRUE(server_.wait_for_hits("/hide.css", 1));
  for (const bool force : {true, false}) {
    SCOPED_TRACE(force ? "forced" : "unforced");
    std::jthread let_go;  // joined however the click ends
    if (force) let_go = std::jthread([this] { server_.release("/hide.css"); });
    page().get_by_role(Role::Link, "확인").click({.timeout = kSucceedsWithin, .force = force});
  }
  page().locator("#out").filter_has_text("go;go;").wait_for(browser::WaitState::Attached,
                                                            kSucceedsWithin);
  EXPECT_EQ(clicks(page()), "go;go;");
}

// Two buttons trade places on the first pointer movement, after the click
// measured "확인": the press would land on "취소". Unforced, it is stopped and
// the click tries again on "확인"; forced, it is stopped and reported.
TEST_F(BrowserPointer, ButtonsThatTradePlacesUnderThePointer) {
  server_.add("/swap", std::string(R"HTML(<body style="margin:0">
      <button id=a onclick="record('a')" style="position:absolute;left:20px;top:20px;width:120px;height:40px">확인</button>
      <button id=b onclick="record('b')" style="position:absolute;left:20px;top:200px;width:120px;height:40px">취소</button>
      <script>
        document.addEventListener('mousemove', () => {
          a.style.top = '200px';
          b.style.top = '20px';
        }, {once: true});
      </script></body>)HTML") +
                           kRecorder);
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "forced" : "unforced");
    page().navigate(server_.url("/swap"));
    const auto confirm = page().get_by_role(Role::Button, "확인");
    if (force) {
      try {
        confirm.click({.timeout = kSucceedsWithin, .force = true});
        FAIL() << "a click that missed passed for one";
      } catch (const browser::TimeoutError& e) {
        FAIL() << "a missed click is not a time-out: " << e.what();
      } catch (const browser::Error& e) {
        EXPECT_NE(std::string(e.what()).find("moved"), std::string::npos) << e.what();
      }
      EXPECT_EQ(clicks(page()), "");
    } else {
      confirm.click({.timeout = kSucceedsWithin});
      page().locator("#out").filter_has_text("a;").wait_for(browser::WaitState::Attached,
                                                            kSucceedsWithin);
      EXPECT_EQ(clicks(page()), "a;");
    }
  }
}

// A transparent layer of the parent document over a frame takes the pointer:
// the unforced click inside the frame waits, then names it.
TEST_F(BrowserPointer, OverlayInTheParentDocumentInterceptsAFramesButton) {
  server_.add("/inner", std::string(R"HTML(<button onclick="record('inner')">확인</button>)HTML") +
                            kRecorder);
  server_.add("/outer", R"HTML(<body style="margin:0">
      <iframe name=inner src="/inner" style="position:absolute;left:0;top:0;width:400px;height:300px;border:0"></iframe>
      <div id=shield onclick="document.title='shield'" style="position:absolute;left:0;top:0;width:400px;height:300px"></div>
      </body>)HTML");
  page().navigate(server_.url("/outer"));
  const auto inner = page().frame(page().locator("iframe[name='inner']"));
  inner.get_by_role(Role::Button, "확인").wait_for(browser::WaitState::Visible, kSucceedsWithin);
  try {
    inner.get_by_role(Role::Button, "확인").click({.timeout = 1500ms});
    FAIL() << "the covered button was reported clicked";
  } catch (const browser::TimeoutError& e) {
    EXPECT_NE(std::string(e.what()).find("<div id=\"shield\"> intercepts"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(clicks(inner), "");
  EXPECT_EQ(page().evaluate("() => document.title").get<std::string>(), "");
}

// Moved by script every frame (no CSS animation): never stable, never clicked.
TEST_F(BrowserPointer, ElementMovedEveryFrameIsNotStable) {
  server_.add("/moving", std::string(R"HTML(<body style="margin:0">
      <button id=m onclick="record('m')" style="position:absolute;left:0;top:40px">확인</button>
      <script>
        let x = 0;
        const step = () => { x = (x + 7) % 300; m.style.left = x + 'px'; requestAnimationFrame(step); };
        requestAnimationFrame(step);
      </script></body>)HTML") +
                             kRecorder);
  page().navigate(server_.url("/moving"));
  try {
    page().get_by_role(Role::Button, "확인").click({.timeout = 1000ms});
    FAIL() << "a moving element was clicked";
  } catch (const browser::TimeoutError& e) {
    EXPECT_NE(std::string(e.what()).find("not stable"), std::string::npos) << e.what();
  }
  EXPECT_EQ(clicks(page()), "");
}

// Typing and scrolling need no pointer: an input that never holds still is
// scrolled to and typed into, though it is never clicked.
TEST_F(BrowserPointer, InputMovedEveryFrameIsScrolledToAndFilledButNotClicked) {
  server_.add("/moving-input", R"HTML(<body style="margin:0;height:4000px">
      <input id=f style="position:absolute;left:0;top:3000px">
      <script>
        let x = 0;
        const step = () => { x = (x + 7) % 300; f.style.left = x + 'px'; requestAnimationFrame(step); };
        requestAnimationFrame(step);
      </script></body>)HTML");
  page().navigate(server_.url("/moving-input"));
  const auto input = page().locator("#f");
  input.scroll_into_view_if_needed(kSucceedsWithin);
  EXPECT_GT(page().evaluate("() => window.scrollY").get<double>(), 2000);
  input.fill("10.0.0.1", kSucceedsWithin);
  EXPECT_EQ(input.input_value(), "10.0.0.1");
  try {
    input.click({.timeout = 1000ms});
    FAIL() << "a moving element was clicked";
  } catch (const browser::TimeoutError& e) {
    EXPECT_NE(std::string(e.what()).find("not stable"), std::string::npos) << e.what();
  }
}

}  // namespace
