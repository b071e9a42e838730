// The hint after a login whose next page never came, on pages of our own that
// vary the way printers do: where the form sits, what is hidden, how long the
// refusal is. In real headless Chromium; the runs that reach this through a
// refused login on the simulator are in the fault suite.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "automation/login_refusal.hpp"
#include "tests/support/automation_recording_log.hpp"
#include "tests/support/browser_session.hpp"

namespace {

using test_support::BrowserSession;
using test_support::RecordingLog;

constexpr char kHint[] = "로그인 실패로 보입니다: 로그인 화면이 그대로입니다(ID/비밀번호 확인)";
constexpr char kPassword[] = "s3cret-Pw";

const std::string kLoginForm =
    "<form name='form_work'><table>"
    "<tr><th>로그인 사용자 이름</th><td><input name='userid_work' value='admin'></td></tr>"
    "<tr><th>로그인 암호</th><td><input type='password' name='password_work'></td></tr>"
    "</table></form><input type='button' value='로그인'>";

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The first `n` characters (code points) of UTF-8 `text`.
std::string first_characters(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) break;
  }
  return text.substr(0, i);
}

struct RefusalPage {
  const char* what;
  std::string top_html;                    // the whole page; empty: the work frame's page
  std::string work_html;                   // shown in a frame named "work"
  std::optional<std::string> screen_text;  // nothing: no hint at all
  std::string password = kPassword;
};

TEST(LoginRefusal, HintCarriesTheVisibleTextOutsideTheForm) {
  const std::string refusal = "로그인 사용자 이름 또는 로그인 암호가 올바르지 않습니다.";
  // 170 characters.
  const std::string long_refusal = repeated("다른 관리자가 사용 중입니다. ", 10);
  const RefusalPage cases[] = {
      {"refusal above the form; hidden copies, script and style left out",
       "<div style='display:none'>숨은 오류 문구</div>"
       "<table><tr><td>&nbsp;Web Image Monitor</td><td>IM C3000</td></tr></table>"
       "<p class='errorMessage'>&nbsp;" +
           refusal +
           "</p>"
           "<span style='visibility:hidden'>보이지 않는 문구</span>" +
           kLoginForm +
           "<script>var shown = '스크립트 문구';</script><style>p { color: red }</style>",
       "", "Web Image Monitor IM C3000 " + refusal},
      {"form in the work frame, refusal below it", "",
       kLoginForm + "<p>세션이 이미 열려 있습니다.</p>", "세션이 이미 열려 있습니다."},
      {"a hidden copy of the form comes first",
       "<form style='display:none'><input type='password'><p>숨은 폼 문구</p></form>"
       "<p>" +
           refusal + "</p>" + kLoginForm,
       "", refusal},
      {"a password field outside any form",
       "<p>" + refusal +
           "</p><label>암호</label>"
           "<input type='password'>",
       "", refusal + " 암호"},
      {"a long refusal is shortened to 100 characters", "<p>" + long_refusal + "</p>" + kLoginForm,
       "", first_characters(long_refusal, 99) + "…"},
      {"the page repeats the password",
       "<p>입력한 값 " + std::string(kPassword) + " 이(가) 틀립니다</p>" + kLoginForm, "",
       "입력한 값 *** 이(가) 틀립니다"},
      {"the page repeats a password with spaces, collapsed as page text is",
       "<p>입력한 값:  pa  ss  word  이(가) 틀립니다</p>" + kLoginForm, "",
       "입력한 값: *** 이(가) 틀립니다", "  pa  ss  word "},
      {"the page text holds controls and a fake log line",
       "<p id='m'></p>" + kLoginForm +
           "<script>document.getElementById('m').textContent = "
           "'거부\\u001b[8m\\u202E 끝';</script>",
       "", "거부\\x1b[8m\\u202e 끝"},
      {"a page still loading, no form", "<p>잠시 기다려 주십시오...</p>", "", std::nullopt},
      {"only a hidden password field",
       "<p>" + refusal + "</p><div style='display:none'>" + kLoginForm + "</div>", "",
       std::nullopt},
  };
  BrowserSession session;
  for (const RefusalPage& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.top_html.empty()) {
      session.open_work_html(c.work_html);
    } else {
      session.open_html(c.top_html);
    }
    RecordingLog log;
    const std::optional<std::string> line =
        automation::report_refused_login(session.page(), session.work(), log, c.password);
    if (!c.screen_text) {
      EXPECT_EQ(line, std::nullopt);
      EXPECT_TRUE(log.lines().empty());
      continue;
    }
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(log.lines(), std::vector<std::string>{*line});
    EXPECT_EQ(*line, kHint + std::string(" 화면: ") + *c.screen_text);
    EXPECT_EQ(line->find(c.password), std::string::npos);
  }
}

}  // namespace
