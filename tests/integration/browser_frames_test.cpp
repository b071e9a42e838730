// Frame handles are descriptions: resolved again at each use.
#include <gtest/gtest.h>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;
using test_support::text_of;

// Checks that a frame handle, made from a locator for the frame element, reaches whatever document
// the frame holds when the handle is used. The served pages are a frameset whose header links load
// into the "work" frame, and a page that adds its iframe late. Each test navigates by itself, and
// the #where text tells which document was reached.
class BrowserFrames : public test_support::BrowserTest {
 protected:
  void SetUp() override {
    server_.add("/top", R"(<html><frameset rows="30%,70%">
        <frame title="머리글 영역" name="header" src="/header">
        <frame title="작업 영역" name="work" src="/one">
      </frameset></html>)");
    server_.add("/header",
                "<a href='/two' target='work'>다음</a> <a href='/held' target='work'>느린 쪽</a>");
    server_.add("/held", "<p id=where>held</p>");
    server_.add("/one", "<p id=where>one</p>");
    server_.add("/two",
                "<p id=where>two</p><button onclick=\"this.textContent='눌림'\">확인</button>");
    // The timer adds the iframe 300 ms after the script runs, which leaves time to make a handle
    // before its element exists.
    server_.add("/late", R"(<body><script>
        setTimeout(() => {
          const f = document.createElement('iframe');
          f.name = 'late'; f.src = '/two';
          document.body.appendChild(f);
        }, 300);
      </script></body>)");
  }
};

TEST_F(BrowserFrames, HandleFollowsTheFrameAcrossNavigations) {
  page().navigate(server_.url("/top"));
  auto header = page().frame(page().get_by_title("머리글 영역"));
  auto work = page().frame(page().locator("frame[name='work']"));
  work.locator("#where").wait_for();
  EXPECT_EQ(text_of(work.locator("#where")), "one");

  header.get_by_role(Role::Link, "다음").click({.timeout = kSucceedsWithin});
  // The same handle now reaches the frame's new document.
  auto button = work.get_by_role(Role::Button, "확인");
  // Only /two has this button, so the click has to wait out the navigation that the link started.
  button.click({.timeout = kSucceedsWithin});
  work.get_by_text("눌림").wait_for(browser::WaitState::Visible, kSucceedsWithin);
  EXPECT_EQ(text_of(work.locator("#where")), "two");
}

TEST_F(BrowserFrames, HandleTakenBeforeTheFrameExists) {
  page().navigate(server_.url("/late"));
  auto late = page().frame(page().locator("iframe[name='late']"));
  EXPECT_EQ(late.locator("#where").count(), 0);  // no frame yet: nothing, no error
  // Unlike the count above, the click waits: it goes through once the iframe has been added and
  // /two has loaded in it.
  late.get_by_role(Role::Button, "확인").click({.timeout = kSucceedsWithin});
  late.get_by_text("눌림", true).wait_for(browser::WaitState::Visible, kSucceedsWithin);
}

TEST_F(BrowserFrames, FrameOfAnElementThatIsNotAFrameIsAClearError) {
  page().navigate(server_.url("/one"));
  // Made outside the try block: creating the handle must not throw, since the element is judged
  // only on use.
  auto not_a_frame = page().frame(page().locator("#where"));
  try {
    not_a_frame.locator("p").wait_for(browser::WaitState::Attached, kSucceedsWithin);
    FAIL() << "expected an error";
  } catch (const browser::TimeoutError&) {
    // This handler stands before the one for browser::Error, so a time-out cannot pass for the
    // expected error.
    FAIL() << "a wrong element is not a time-out";
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("not a frame element"), std::string::npos) << e.what();
  }
}

TEST_F(BrowserFrames, LoadAndAddressFollowTheFramesNavigation) {
  server_.hold("/held");
  page().navigate(server_.url("/top"));
  auto header = page().frame(page().get_by_title("머리글 영역"));
  auto work = page().frame(page().locator("frame[name='work']"));
  work.wait_for_load(10000ms);
  EXPECT_EQ(work.url(), server_.url("/one"));

  header.get_by_role(Role::Link, "느린 쪽").click({.timeout = 10000ms});
  // Without this the load wait below could run before the navigation begins and be satisfied by
  // /one, which is still loaded.
  ASSERT_TRUE(server_.wait_for_hits("/held", 1));
  // The printer has not answered: the frame's next document is not there.
  EXPECT_THROW(work.wait_for_load(300ms), browser::TimeoutError);
  server_.release("/held");
  work.wait_for_load(10000ms);
  EXPECT_EQ(work.url(), server_.url("/held"));
  EXPECT_EQ(text_of(work.locator("#where")), "held");

  // No element matches this locator; the address is then an empty string, not an error.
  EXPECT_EQ(page().frame(page().locator("frame[name='nowhere']")).url(), "");
}
