// Browser dialogs: the armed handler accepts exactly the next one, from any
// frame; anything unarmed is dismissed so nothing hangs.
#include <gtest/gtest.h>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;

namespace {

class BrowserDialogs : public test_support::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    server_.add("/top", R"HTML(<frameset rows="20%,80%">
        <frame title="머리글 영역" src="/blank"><frame name="work" src="/confirm"></frameset>)HTML");
    server_.add("/blank", "<p>header</p>");
    server_.add("/confirm", R"HTML(
        <input type=button value="다음으로 이동"
          onclick="document.getElementById('answer').textContent = confirm('변경하시겠습니까?') ? '확인됨' : '취소됨'">
        <input type=button value="알림" onclick="alert('세션'); document.getElementById('answer').textContent = '알림 닫힘'">
        <p id=answer></p>)HTML");
    page().navigate(server_.url("/top"));
  }
  browser::FrameHandle work() { return page().frame(page().locator("frame[name='work']")); }
  std::string answer() { return test_support::text_of(work().locator("#answer")); }
};

TEST_F(BrowserDialogs, ArmedHandlerAcceptsAConfirmRaisedInAChildFrameOnce) {
  page().accept_next_dialog();
  EXPECT_TRUE(page().dialog_armed());
  work().get_by_role(Role::Button, "다음으로 이동").click({.timeout = 5000ms, .force = true});
  EXPECT_EQ(answer(), "확인됨");
  EXPECT_FALSE(page().dialog_armed());
  // One-shot: the next dialog finds nothing armed and is dismissed.
  work().get_by_role(Role::Button, "다음으로 이동").click({.timeout = 5000ms, .force = true});
  EXPECT_EQ(answer(), "취소됨");
}

TEST_F(BrowserDialogs, UnarmedAlertIsDismissedWithoutHanging) {
  work().get_by_role(Role::Button, "알림").click({.timeout = 5000ms});
  EXPECT_EQ(answer(), "알림 닫힘");
}

TEST_F(BrowserDialogs, ArmedHandlerStaysArmedWhenNoDialogComes) {
  page().accept_next_dialog();
  work().locator("#answer").wait_for(browser::WaitState::Attached, 2000ms);
  EXPECT_TRUE(page().dialog_armed());
}

}  // namespace
