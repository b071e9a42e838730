// Browser dialogs: the armed handler accepts exactly the next one, from any
// frame; anything unarmed is dismissed so nothing hangs.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;

namespace {

// Loads a frameset whose "work" frame holds buttons that open confirm and alert dialogs, then
// clicks them with or without arming the page first. The outcome is read from two sides: the
// #answer text shows what the page's script got back, and dialogs_ holds what the callback was
// told. SetUp has already navigated when a test body starts, and a test that wants acceptance must
// arm before the click that leads to the dialog.
class BrowserDialogs : public test_support::BrowserTest {
 protected:
  void SetUp() override {
    server_.add("/top", R"HTML(<frameset rows="20%,80%">
        <frame title="머리글 영역" src="/blank"><frame name="work" src="/confirm"></frameset>)HTML");
    server_.add("/blank", "<p>header</p>");
    server_.add("/confirm", R"HTML(
        <input type=button value="다음으로 이동"
          onclick="document.getElementById('answer').textContent = confirm('변경하시겠습니까?') ? '확인됨' : '취소됨'">
        <input type=button value="알림" onclick="alert('세션'); document.getElementById('answer').textContent = '알림 닫힘'">
        <input type=button value="삭제" onclick="alert('항목을 선택하세요.')">
        <input type=button value="늦은 확인" onclick="fetch('/answer').then(() =>
          document.getElementById('answer').textContent = confirm('삭제하시겠습니까?') ? '확인됨' : '취소됨')">
        <p id=answer></p>)HTML");
    server_.add("/answer", "ok", "text/plain");
    // Registered before the navigation, so a dialog raised while the frames load would be recorded
    // too.
    page().on_dialog([this](const browser::Dialog& dialog) { dialogs_.push_back(dialog); });
    page().navigate(server_.url("/top"));
  }
  // In order of arrival, which the comparisons with expected lists depend on.
  std::vector<browser::Dialog> dialogs_;
  browser::FrameHandle work() { return page().frame(page().locator("frame[name='work']")); }
  std::string answer() { return test_support::text_of(work().locator("#answer")); }
};

TEST_F(BrowserDialogs, ArmedHandlerAcceptsAConfirmRaisedInAChildFrameOnce) {
  page().accept_next_dialog();
  EXPECT_TRUE(page().dialog_armed());
  work()
      .get_by_role(Role::Button, "다음으로 이동")
      .click({.timeout = kSucceedsWithin, .force = true});
  EXPECT_EQ(answer(), "확인됨");
  EXPECT_FALSE(page().dialog_armed());
  // One-shot: the next dialog finds nothing armed and is dismissed.
  work()
      .get_by_role(Role::Button, "다음으로 이동")
      .click({.timeout = kSucceedsWithin, .force = true});
  // Each click overwrites #answer, so this text can only come from a second confirm() that
  // returned false.
  EXPECT_EQ(answer(), "취소됨");
}

TEST_F(BrowserDialogs, UnarmedAlertIsDismissedWithoutHanging) {
  work().get_by_role(Role::Button, "알림").click({.timeout = kSucceedsWithin});
  // The button's script writes this text only after alert() returns, so finding it shows the
  // script was not left blocked.
  EXPECT_EQ(answer(), "알림 닫힘");
}

// Holds just the fields the tests compare; the defaulted equality lets EXPECT_EQ compare whole
// vectors of them.
struct SeenDialog {
  std::string type;
  std::string message;
  bool accepted;
  bool operator==(const SeenDialog&) const = default;
};

std::vector<SeenDialog> seen(const std::vector<browser::Dialog>& dialogs) {
  std::vector<SeenDialog> out;
  for (const auto& d : dialogs) out.push_back({d.type, d.message, d.accepted});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SeenDialog. A failure then prints entries such as: alert "세션" dismissed.
void PrintTo(const SeenDialog& d, std::ostream* os) {
  *os << d.type << " \"" << d.message << "\" " << (d.accepted ? "accepted" : "dismissed");
}

TEST_F(BrowserDialogs, EveryDialogReachesTheCallbackWithWhatWasDone) {
  page().accept_next_dialog();
  work()
      .get_by_role(Role::Button, "다음으로 이동")
      .click({.timeout = kSucceedsWithin, .force = true});
  work().get_by_role(Role::Button, "알림").click({.timeout = kSucceedsWithin});
  EXPECT_EQ(answer(), "알림 닫힘");
  // The confirm used up the arming, so the alert after it is reported as not accepted.
  EXPECT_EQ(seen(dialogs_), (std::vector<SeenDialog>{{"confirm", "변경하시겠습니까?", true},
                                                     {"alert", "세션", false}}));
}

// The confirmation opens only once the server answers, well after the click
// has returned: the arming still holds.
TEST_F(BrowserDialogs, ArmedAcceptanceWaitsForADialogThatComesLate) {
  // Held before the click; otherwise the reply could open the dialog before the test has looked at
  // the armed state.
  server_.hold("/answer");
  page().accept_next_dialog();
  work().get_by_role(Role::Button, "늦은 확인").click({.timeout = kSucceedsWithin});
  // The hit proves the script's fetch is under way while its reply is held back, so confirm()
  // cannot have run yet.
  ASSERT_TRUE(server_.wait_for_hits("/answer", 1));
  EXPECT_TRUE(page().dialog_armed());
  server_.release("/answer");
  // The text appears only after confirm() has returned true, so this wait also places the checks
  // below after the dialog.
  work().get_by_text("확인됨", true).wait_for(browser::WaitState::Visible, kSucceedsWithin);
  EXPECT_EQ(seen(dialogs_), (std::vector<SeenDialog>{{"confirm", "삭제하시겠습니까?", true}}));
  EXPECT_FALSE(page().dialog_armed());
}

// A printer's own alert that nobody armed for explains the wait that fails
// after it.
TEST_F(BrowserDialogs, TimeOutAfterAnUnarmedDialogNamesIt) {
  work().get_by_role(Role::Button, "삭제").click({.timeout = kSucceedsWithin});
  try {
    // No button here is named exactly 확인, but one is named 늦은 확인: a substring match would find it
    // and the wait would succeed.
    work().get_by_role(Role::Button, "확인", true).wait_for(browser::WaitState::Visible, 800ms);
    FAIL() << "expected a time-out";
  } catch (const browser::TimeoutError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Timeout 800ms exceeded while waiting for"), std::string::npos)
        << message;
    EXPECT_NE(message.find("\"항목을 선택하세요.\""), std::string::npos) << message;
  }
  // Named once: a later time-out has nothing new to tell.
  try {
    work().get_by_role(Role::Button, "확인", true).wait_for(browser::WaitState::Visible, 300ms);
    FAIL() << "expected a time-out";
  } catch (const browser::TimeoutError& e) {
    EXPECT_EQ(std::string(e.what()).find("항목을 선택하세요."), std::string::npos) << e.what();
  }
}

TEST_F(BrowserDialogs, ArmedHandlerStaysArmedWhenNoDialogComes) {
  page().accept_next_dialog();
  // #answer is part of the static page, so this wait succeeds without a dialog and shows that
  // other operations do not use up the arming.
  work().locator("#answer").wait_for(browser::WaitState::Attached, kSucceedsWithin);
  EXPECT_TRUE(page().dialog_armed());
}

}  // namespace
