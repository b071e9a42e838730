// A run that a printer fails says why, in Korean, before the browser's own
// words: a connection it cannot make, an error page it sends, a page that
// never comes whole. A busy page that reloads itself is waited on. Each case
// checks the first words of the failure, whether it is a time-out, and that
// nothing of the browser is left.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "automation/printer_pages.hpp"
#include "tests/support/automation_run.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/browser_fixture.hpp"

namespace {

using test_support::expect_nothing_left;
using test_support::RunOutcome;

constexpr char kEntry[] = "/web/guest/ko/websys/webArch/mainFrame.cgi";
constexpr char kLoginForm[] = "/web/guest/ko/websys/webArch/authForm.cgi";
constexpr char kMenu[] = "/web/guest/ko/websys/webArch/topPage.cgi";
constexpr char kList[] = "/web/entry/ko/address/adrsList.cgi";

struct CauseCase {
  const char* label;
  std::set<std::string> scenarios;
  bool closed_port;  // nothing listens at the printer's address
  // The failure's first words ("{printer}" stands for the printer's
  // address); empty: the run succeeds.
  std::string begins;
  bool timed_out;
};

void PrintTo(const CauseCase& c, std::ostream* os) {
  *os << c.label;
}

std::string replaced(std::string text, const std::string& printer) {
  const std::string mark = "{printer}";
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), printer);
  }
  return text;
}

class CauseTest : public test_support::SimulatorTest,
                  public ::testing::WithParamInterface<CauseCase> {};

TEST_P(CauseTest, TheFailureBeginsWithItsCause) {
  const CauseCase& c = GetParam();
  start_simulator(c.scenarios);
  test_support::RunRequest r = request("update", "scan", "10.20.30.40");
  if (c.closed_port) r.printer_ip = "127.0.0.1:" + std::to_string(test_support::unused_tcp_port());
  const RunOutcome outcome = test_support::run(r);

  if (c.begins.empty()) {
    EXPECT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(test_support::entry_named(sim().entries(), "scan").server, "10.20.30.40");
  } else {
    ASSERT_FALSE(outcome.ok());
    const std::string begins = replaced(c.begins, r.printer_ip);
    EXPECT_EQ(outcome.message().substr(0, begins.size()), begins) << outcome.message();
    EXPECT_EQ(outcome.timed_out(), c.timed_out) << outcome.message();
  }
  expect_nothing_left(outcome.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, CauseTest,
    ::testing::Values(
        CauseCase{"ClosedPort",
                  {},
                  true,
                  "프린터에 연결할 수 없습니다: {printer} (연결 거부) "
                  "[net::ERR_CONNECTION_REFUSED at http://{printer}",
                  false},
        CauseCase{"EntryError500",
                  {"error-500-entry"},
                  false,
                  std::string("프린터가 오류 페이지를 보냈습니다: HTTP 500 (") + kEntry + ") [",
                  false},
        CauseCase{"ListError500",
                  {"error-500-list"},
                  false,
                  std::string("프린터가 오류 페이지를 보냈습니다: HTTP 500 (") + kList + ") [",
                  false},
        // The navigation's own time-out.
        CauseCase{"EntryNeverAnswers",
                  {"hang-entry"},
                  false,
                  std::string("프린터가 응답하지 않습니다: ") + kEntry +
                      " (30초) [Timeout 30000ms exceeded navigating to",
                  true},
        // The menu's wait, once logged in.
        CauseCase{"MenuDrips",
                  {"drip-menu"},
                  false,
                  std::string("프린터가 응답하지 않습니다: ") + kMenu + " (20초) [Timeout 20000ms",
                  true},
        // The login page comes cut off: the user field's wait.
        CauseCase{
            "LoginCutOff",
            {"cut-login"},
            false,
            std::string("프린터가 응답하지 않습니다: ") + kLoginForm + " (30초) [Timeout 30000ms",
            true},
        CauseCase{"BusyEntryIsWaitedOn", {"busy-entry"}, false, "", false},
        CauseCase{"BusyListIsWaitedOn", {"busy-list"}, false, "", false},
        CauseCase{"BusyListWithAMetaRefreshIsWaitedOn", {"busy-meta-list"}, false, "", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
