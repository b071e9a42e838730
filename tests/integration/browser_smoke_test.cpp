/*
 * Loads a frameset of two frames, clicks the button in the frame named work, and reads the mark
 * left by the button's handler from that same frame's body.
 */
#include <gtest/gtest.h>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using test_support::kSucceedsWithin;

class BrowserSmoke : public test_support::BrowserTest {};

TEST_F(BrowserSmoke, ClicksAButtonInsideAFrame) {
  server_.add(
      "/top",
      R"(<frameset rows="50%,50%"><frame title="머리글 영역" src="/head"><frame name="work" src="/work"></frameset>)");
  server_.add("/head", "<a href='#'>로그인</a>");
  server_.add("/work", "<button onclick=\"document.body.dataset.clicked='yes'\">확인</button>");
  page().navigate(server_.url("/top"));
  auto work = page().frame(page().locator("frame[name='work']"));
  work.get_by_role(browser::Role::Button, "확인").click({.timeout = kSucceedsWithin});
  // Without the click the attribute is absent and the comparison fails.
  auto result = work.locator("body").evaluate_all("(els) => els[0].dataset.clicked");
  EXPECT_EQ(result, "yes");
}
