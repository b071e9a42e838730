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
#include "tests/support/host_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using host_test::host_fixture;

const QString kFallbackLine =
    QStringLiteral("프린터 IP 목록: ") + QString::fromLatin1(app::kFallbackPrinterIp);
const QString kDetectedLine = QStringLiteral("내 PC IP 자동 감지: 10.1.2.3");

TEST(AppLookUp, FailedLookUpIsLoggedAfterTheFirstTwoLinesAndAfterEachRefresh) {
  app_test::qt_app();
  host_test::TempDir dir;
  host_test::ScopedEnv pids("HOST_FIXTURE_PIDS_FILE", (dir.path() / "pids").string());
  const struct {
    const char* what;
    std::filesystem::path powershell;
    QString failure_line;  // empty: none
  } cases[] = {
      {"hung", host_fixture("never_ends.sh"),
       QStringLiteral("프린터 포트 조회 실패: PowerShell 응답 없음(0.3초 초과, 중단함)")},
      {"missing", dir.path() / "powershell.exe",
       QStringLiteral("프린터 포트 조회 실패: PowerShell 실행 불가(없거나 시작되지 않음)")},
      {"non-zero exit", host_fixture("ports_then_fail.sh"),
       QStringLiteral("프린터 포트 조회 실패: PowerShell 종료 코드 3")},
      {"ran and found nothing", host_fixture("ports_none.sh"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto boxes = std::make_shared<app_test::RecordingBoxes>();
    app::WindowServices services = app_test::fake_services("10.1.2.3", {}, boxes);
    services.get_installed_printer_ips = [program = c.powershell] {
      return host::query_printer_ports_powershell(program, 300ms);
    };
    app::App window(std::move(services));

    QStringList expected = {kFallbackLine, kDetectedLine};
    if (!c.failure_line.isEmpty()) expected << c.failure_line;
    EXPECT_EQ(app_test::logged_messages(*window.log_text), expected);

    app_test::button(&window, QStringLiteral("IP 새로고침"))->click();
    expected << kFallbackLine;
    if (!c.failure_line.isEmpty()) expected << c.failure_line;
    EXPECT_EQ(app_test::logged_messages(*window.log_text), expected);
    EXPECT_EQ(window.printer_ip_var(), QString::fromLatin1(app::kFallbackPrinterIp));
    EXPECT_TRUE(boxes->calls.empty());
  }
}

}  // namespace
#endif
