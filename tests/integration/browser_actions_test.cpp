// Pointer and keyboard actions as a person would perform them, and what they
// refuse to do.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;
using test_support::text_of;

namespace {

class BrowserActions : public test_support::BrowserTest {
 protected:
  // The test pages note in document.title which of their handlers ran, so the title serves as
  // their event record. It is empty on a page that sets none.
  std::string title() { return page().evaluate("() => document.title").get<std::string>(); }
};

TEST_F(BrowserActions, HoverRevealsAMenuItemShownOnlyUnderThePointer) {
  // The submenu opens through the CSS :hover rule alone. Events dispatched from script do not set
  // :hover, so only a real pointer move can reveal the item.
  server_.add("/menu", R"HTML(<style>
      li ul { display: none } li:hover ul { display: block }</style>
      <ul><li><a href="javascript:void(0)">장치 관리</a>
        <ul><li><a href="javascript:void(0)" onclick="document.title='opened'">주소록</a></li></ul>
      </li></ul>)HTML");
  page().navigate(server_.url("/menu"));
  // Made while the item is still hidden and used again after the hover: the same locator first
  // counts 0 and later finds the link, so it must look the page up anew on each use.
  const auto entry = page().get_by_role(Role::Link, "주소록");
  EXPECT_EQ(entry.count(), 0);  // hidden: role lookups skip it
  page().get_by_role(Role::Link, "장치 관리").hover(kSucceedsWithin);
  entry.wait_for(browser::WaitState::Visible, kSucceedsWithin);
  // The submenu lies inside the hovered li, so moving the pointer from the menu to the item keeps
  // the rule in force and the item visible.
  entry.click({.timeout = kSucceedsWithin});
  EXPECT_EQ(title(), "opened");
}

TEST_F(BrowserActions, CoveredElementTimesOutUnlessForcedAndForceHitsTheCover) {
  // The link spans 10 to 110 across and 10 to 40 down; the cover spans 0 to 300 and 0 to 100. Its
  // centre (60, 25), like every other point of it, is therefore covered. Both are positioned
  // without a z-index, so the later element, the cover, lies on top.
  server_.add("/covered", R"HTML(<body style="margin:0">
      <a id=target href="javascript:void(0)" onclick="document.title='target'"
         style="position:absolute;left:10px;top:10px;width:100px;height:30px">장치 관리</a>
      <div id=cover onclick="document.title='cover'"
         style="position:absolute;left:0;top:0;width:300px;height:100px"></div></body>)HTML");
  page().navigate(server_.url("/covered"));
  const auto link = page().get_by_role(Role::Link, "장치 관리");
  try {
    link.click({.timeout = 1500ms});
    FAIL() << "a covered element must not be clicked";
  } catch (const browser::TimeoutError& e) {
    // The message has to say how long was waited, for which element, and what stood in the way.
    const std::string message = e.what();
    EXPECT_NE(message.find("1500ms"), std::string::npos) << message;
    EXPECT_NE(message.find("장치 관리"), std::string::npos) << message;
    EXPECT_NE(message.find("intercepts pointer events"), std::string::npos) << message;
  }
  // Neither handler has run: the refused click must not reach the cover either.
  EXPECT_EQ(title(), "");
  // Force skips the wait for an uncovered target but still clicks at the link's position instead
  // of calling its handler.
  link.click({.timeout = kSucceedsWithin, .force = true});
  EXPECT_EQ(title(), "cover");  // a trusted click lands on whatever is on top
}

TEST_F(BrowserActions, TimeoutNamesTheOperationTheElementAndTheTimeout) {
  server_.add("/empty", "<p>nothing here</p>");
  page().navigate(server_.url("/empty"));
  const auto missing = page().get_by_role(Role::Button, "확인");
  const auto started = std::chrono::steady_clock::now();
  try {
    missing.wait_for(browser::WaitState::Visible, 700ms);
    FAIL() << "expected a time-out";
  } catch (const browser::TimeoutError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Timeout 700ms exceeded while waiting for"), std::string::npos)
        << message;
    EXPECT_NE(message.find("role=button[name=\"확인\"i]"), std::string::npos) << message;
  }
  // Only a lower bound is checked: the wait must not give up early, while a slow machine may take
  // longer without failing the test.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 700ms);
}

TEST_F(BrowserActions, FillReplacesTheContentAndTheValueReadsBack) {
  server_.add("/form", R"HTML(<input name="folderServerNameIn" value="old-server">
      <input name="second"><input name="ro" readonly value="fixed">)HTML");
  page().navigate(server_.url("/form"));
  const auto input = page().locator("input[name='folderServerNameIn']").first();
  // The field starts with text in it, so a fill that merely typed would read back as a mix of
  // "old-server" and the address.
  input.fill("10.0.0.1");
  EXPECT_EQ(input.input_value(), "10.0.0.1");
  input.fill("");
  EXPECT_EQ(input.input_value(), "");
  // The emoji lies outside the Basic Multilingual Plane: two UTF-16 units in the page, four bytes
  // in UTF-8. It must survive the way in and back whole.
  input.fill("서버 이름 😀");
  EXPECT_EQ(input.input_value(), "서버 이름 😀");
  // A read-only field could still become editable, and the page has no p element yet, so both
  // fills wait and end as time-outs. The short limit keeps the two full waits cheap.
  EXPECT_THROW(page().locator("input[name='ro']").fill("x", 800ms), browser::TimeoutError);
  EXPECT_THROW(page().locator("p").fill("x", 800ms), browser::TimeoutError);
}

// A login page moves the focus to its first field when it has loaded. The
// typing of a fill must not be split from its focus by that move: it waits
// for the load. The page's image is held until the page itself asks, some
// frames after it was parsed, so the fill starts while the page still loads.
TEST_F(BrowserActions, FillWaitsForTheLoadThatMovesTheFocus) {
  // The hold must be in place before the navigation, or the image could be served at once and the
  // load be over before the fill starts.
  server_.hold("/img.png");
  // The load handler moves the focus to #user, and both events are recorded in order. The tenth
  // animation frame fetches /go: calls one to nine ask for another frame, and the tenth finds
  // ++frames equal to 10.
  server_.add("/login", R"HTML(<body onload="record('load'); user.focus()">
      <input id=user><input id=pw type=password onfocus="record('pw-focus')">
      <img src="/img.png">
      <script>
        const order = [];
        const record = (what) => { order.push(what); document.title = order.join(','); };
        let frames = 0;
        const later = () => { if (++frames < 10) requestAnimationFrame(later); else fetch('/go'); };
        requestAnimationFrame(later);
      </script></body>)HTML");
  server_.add("/go", "ok", "text/plain");
  // Runs beside the test thread, which is busy in navigate or fill when /go is requested.
  // Releasing the image lets the load event come, which the fill is waiting for.
  std::thread releaser([&] {
    if (server_.wait_for_hits("/go", 1)) server_.release("/img.png");
  });
  page().navigate(server_.url("/login"));
  page().locator("#pw").fill("secret", kSucceedsWithin);
  releaser.join();
  // A fill that did not wait would focus #pw first and give "pw-focus,load".
  EXPECT_EQ(title(), "load,pw-focus");
  EXPECT_EQ(page().locator("#pw").input_value(), "secret");
  // No character of the password may have strayed into the field that the load handler focuses.
  EXPECT_EQ(page().locator("#user").input_value(), "");
}

// Unlike a read-only or absent field, a div can never take a value, so waiting is pointless. The
// separate handler for time-outs makes sure the error is of the other kind.
TEST_F(BrowserActions, FillingSomethingThatIsNoInputIsAClearError) {
  server_.add("/div", "<div id=d>text</div>");
  page().navigate(server_.url("/div"));
  try {
    page().locator("#d").fill("x", kSucceedsWithin);
    FAIL();
  } catch (const browser::TimeoutError& e) {
    FAIL() << "not a time-out: " << e.what();
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("not an input"), std::string::npos) << e.what();
  }
}

TEST_F(BrowserActions, CheckTicksOnceAndLeavesATickedBoxAlone) {
  // Each change event adds a "c" to the title, so a second check that clicked again would leave
  // "cc" and an unticked box. The checkbox gets its name from the label around it, the radios from
  // labels tied by `for`.
  server_.add("/check", R"HTML(
      <label><input type=checkbox id=a onchange="document.title += 'c'"> 폴더 수신처</label>
      <input type=radio name=p id=smb checked><label for=smb>SMB</label>
      <input type=radio name=p id=ftp><label for=ftp>FTP</label>)HTML");
  page().navigate(server_.url("/check"));
  const auto box = page().get_by_role(Role::Checkbox, "폴더 수신처");
  box.check(kSucceedsWithin);
  box.check(kSucceedsWithin);
  // One change event: the second check saw a ticked box and did nothing.
  EXPECT_EQ(page().evaluate("() => [document.getElementById('a').checked, document.title]"),
            nlohmann::json::array({true, "c"}));
  page().get_by_role(Role::Radio, "FTP").check(kSucceedsWithin);
  EXPECT_EQ(page().evaluate("() => document.getElementById('ftp').checked"), true);
  // The label is neither a checkbox nor a radio button and is refused, although clicking it would
  // select its radio.
  EXPECT_THROW(page().locator("label[for='ftp']").check(2000ms), browser::Error);
}

TEST_F(BrowserActions, TabMovesTheFocusAndFiresBlur) {
  server_.add("/tab", R"HTML(<input id=one onblur="document.title='blurred:' + this.value">
      <input id=two>)HTML");
  page().navigate(server_.url("/tab"));
  page().locator("#one").fill("값");
  // The key goes to the page and not to a locator, so it lands wherever the focus is; this relies
  // on the fill leaving the focus in #one.
  page().press("Tab");
  EXPECT_EQ(page().evaluate("() => [document.activeElement.id, document.title]"),
            nlohmann::json::array({"two", "blurred:값"}));
}

TEST_F(BrowserActions, ClickWaitsForAnElementThatAppearsLater) {
  // The button does not exist for the first 400 ms. Its handler is set before it is added to the
  // page, so a click cannot arrive too early to be counted.
  server_.add("/later", R"HTML(<body><script>
      setTimeout(() => { const b = document.createElement('button');
        b.textContent = '확인'; b.onclick = () => document.title = 'clicked';
        document.body.appendChild(b); }, 400);</script></body>)HTML");
  page().navigate(server_.url("/later"));
  // There is no wait_for beforehand: the click itself has to keep looking until the button turns
  // up.
  page().get_by_role(Role::Button, "확인").click({.timeout = kSucceedsWithin});
  EXPECT_EQ(title(), "clicked");
}

}  // namespace
