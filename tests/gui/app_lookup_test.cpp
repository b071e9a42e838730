// Why the printer list fell back: the window's log says so when the printer-
// port look-up failed, and stays as before when it ran and found nothing. The
// look-up is the real one, run against the PowerShell stand-ins with a short
// bound.
#ifndef _WIN32
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "host/printer_ports.hpp"
#include "tests/support/app_window_support.hpp"
#include "tests/support/bounds.hpp"
#include "tests/support/host_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::host_fixture;

const QString kFallbackLine =
    QStringLiteral("프린터 IP 목록: ") + QString::fromLatin1(app::kFallbackPrinterIp);
const QString kDetectedLine = QStringLiteral("내 PC IP 자동 감지: 10.1.2.3");

TEST(AppLookUp, FailedLookUpIsLoggedAfterTheFirstTwoLinesAndAfterEachRefresh) {
  test_support::qt_app();
  test_support::TempDir dir;
  test_support::ScopedEnv pids("HOST_FIXTURE_PIDS_FILE", (dir.path() / "pids").string());
  const struct {
    const char* what;
    std::filesystem::path powershell;
    QString failure_line;             // empty: none
    std::chrono::milliseconds bound;  // short only where the time-out is the point
  } cases[] = {
      {"hung", host_fixture("never_ends.sh"),
       QStringLiteral("프린터 포트 조회 실패: PowerShell 응답 없음(0.3초 초과, 중단함)"), 300ms},
      {"missing", dir.path() / "powershell.exe",
       QStringLiteral("프린터 포트 조회 실패: PowerShell 실행 불가(없거나 시작되지 않음)"),
       test_support::kSucceedsWithin},
      {"non-zero exit", host_fixture("ports_then_fail.sh"),
       QStringLiteral("프린터 포트 조회 실패: PowerShell 종료 코드 3"),
       test_support::kSucceedsWithin},
      {"ran and found nothing", host_fixture("ports_none.sh"), {}, test_support::kSucceedsWithin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto boxes = std::make_shared<test_support::RecordingBoxes>();
    app::WindowServices services = test_support::fake_services("10.1.2.3", {}, boxes);
    services.get_installed_printer_ips = [program = c.powershell, bound = c.bound] {
      return host::query_printer_ports_powershell(program, bound);
    };
    app::App window(std::move(services));

    QStringList expected = {kFallbackLine, kDetectedLine};
    if (!c.failure_line.isEmpty()) expected << c.failure_line;
    EXPECT_EQ(test_support::logged_messages(*test_support::widgets(window).log_text), expected);

    test_support::button(&window, QStringLiteral("IP 새로고침"))->click();
    expected << kFallbackLine;
    if (!c.failure_line.isEmpty()) expected << c.failure_line;
    EXPECT_EQ(test_support::logged_messages(*test_support::widgets(window).log_text), expected);
    EXPECT_EQ(window.printer_ip_var(), QString::fromLatin1(app::kFallbackPrinterIp));
    EXPECT_TRUE(boxes->calls.empty());
  }
}

}  // namespace
#endif
