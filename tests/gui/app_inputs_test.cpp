// The window's look-ups, input checks and the log lines around a run. Runs
// here are given a browser location that does not exist, so each ends at once
// in the error for a missing browser, before anything starts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "tests/support/app_window_support.hpp"

namespace {

using test_support::BoxCall;
using test_support::qt_app;

// Builds the window on fake services, fills its fields, clicks its buttons, and then checks three
// results: the field contents, the message boxes shown and the log. Fixture covers the common case
// with a scripted series of printer lists, while tests that need their own local-address look-up
// build the window themselves. Building the window already performs the look-ups and logs two
// lines, so many tests count or slice the log from index 2. A log still at two lines shows that a
// command was refused or declined before its run began.
const QString kNoBrowser = QStringLiteral(
    "이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.\nEdge/Chrome 설치 후 다시 실행하세요.");

// Owns one window and the scripted state its services read. The printer look-up captures this, so
// a Fixture has to stay at the address where it was constructed.
struct Fixture {
  explicit Fixture(std::string local_ip = "10.1.2.3",
                   std::vector<std::string> printers = {"10.0.0.7", "10.0.0.8"}) {
    // Comes first because Qt needs its application object before any widget is created.
    qt_app();
    boxes = std::make_shared<test_support::RecordingBoxes>();
    app::WindowServices services = test_support::fake_services(local_ip, printers, boxes);
    services.get_installed_printer_ips = [this] {
      // Each look-up takes the next list, and once the script runs out the last list repeats. With
      // one list, look-ups 0, 1 and 2 all give list 0; after a second is pushed, the next look-up
      // gives list 1. The script must hold at least one list, because size() - 1 would wrap around
      // on an empty one.
      return printer_lists.at(std::min(lookups++, printer_lists.size() - 1));
    };
    // Has to be filled before the window is built below, since the window asks for printers while
    // it is being constructed. The arguments are moved only here, after fake_services has been
    // given them.
    printer_lists = {std::move(printers)};
    // Fixes the candidates to a path that is not there, so the outcome is the same whether or not
    // the test machine has a browser.
    services.run_options.browser_candidates =
        std::vector<host::BrowserLocation>{{"chrome", "/nonexistent/tavemir-test/chrome"}};
    window = std::make_unique<app::App>(std::move(services));
  }

  QStringList log() const { return test_support::logged_messages(*ui().log_text); }
  // Messages from index count onward; log_since(2) leaves out the two start-up lines.
  QStringList log_since(int count) const { return log().mid(count); }
  void click(const char* text) {
    QAbstractButton* b = test_support::button(window.get(), QString::fromUtf8(text));
    // A fatal assertion in a helper returns from the helper only. After a missing button the
    // calling test records the failure but carries on with its next statement.
    ASSERT_NE(b, nullptr);
    b->click();
  }

  std::vector<std::vector<std::string>> printer_lists;
  // Counts the look-ups served so far and doubles as the index of the next list.
  size_t lookups = 0;
  std::shared_ptr<test_support::RecordingBoxes> boxes;
  // The window's inputs and log, by their object names.
  test_support::WindowWidgets ui() const { return test_support::widgets(*window); }

  // Declared last so that it is destroyed first, while the lists and the counter its services
  // refer to still exist.
  std::unique_ptr<app::App> window;
};

void expect_boxes(const std::vector<BoxCall>& calls, const std::vector<BoxCall>& expected) {
  // The sizes must match before the loop, which indexes both vectors with one counter. Boxes are
  // compared in the order they were shown.
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, expected[i].kind) << i;
    EXPECT_EQ(calls[i].title, expected[i].title) << i;
    EXPECT_EQ(calls[i].text, expected[i].text) << i;
  }
}

TEST(AppStart, FirstLinesArePrinterListThenDetectedAddress) {
  Fixture f("192.168.1.7", {"10.0.0.10", "10.0.0.9", "192.168.0.5"});
  // These two lines are the start-up lines that later tests count as 2.
  EXPECT_EQ(f.log(), (QStringList{"프린터 IP 목록: 10.0.0.10, 10.0.0.9, 192.168.0.5",
                                  "내 PC IP 자동 감지: 192.168.1.7"}));
  EXPECT_EQ(f.ui().server_ip_var->text(), QStringLiteral("192.168.1.7"));
  EXPECT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.10"));
  EXPECT_EQ(f.ui().ip_cb->count(), 3);
  EXPECT_TRUE(f.boxes->calls.empty());
}

TEST(AppStart, NoPrinterPortOffersTheFallbackPreselected) {
  // An empty list plays a PC without any printer port. The fallback is then both offered and
  // chosen, unlike after a refresh, where an earlier choice is kept.
  Fixture f("10.1.2.3", {});
  EXPECT_EQ(f.ui().ip_cb->count(), 1);
  EXPECT_EQ(f.ui().ip_cb->itemText(0), QString::fromLatin1(app::kFallbackPrinterIp));
  EXPECT_EQ(f.ui().ip_cb->currentIndex(), 0);
  EXPECT_EQ(f.window->printer_ip_var(), QString::fromLatin1(app::kFallbackPrinterIp));
  EXPECT_EQ(f.log().at(0), QStringLiteral("프린터 IP 목록: ") + app::kFallbackPrinterIp);
}

TEST(AppStart, FallbackIsOnePrivateIpv4Address) {
  const QStringList octets = QString::fromLatin1(app::kFallbackPrinterIp).split('.');
  ASSERT_EQ(octets.size(), 4);
  const int a = octets[0].toInt(), b = octets[1].toInt();
  EXPECT_TRUE(a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168))
      << app::kFallbackPrinterIp;
}

TEST(AppStart, EmptyLocalAddressLeavesTheFieldEmptyAndUpdateRefuses) {
  Fixture f("", {"10.0.0.7"});
  EXPECT_EQ(f.ui().server_ip_var->text(), QString());
  EXPECT_EQ(f.log().at(1), QStringLiteral("내 PC IP 자동 감지: "));
  f.ui().target_name_var->setText("scan");
  f.click("서버이름만 수정");
  expect_boxes(f.boxes->calls, {{"error", "오류", "서버 IP 형식이 올바르지 않습니다."}});
  // Still only the start-up lines: the refusal comes before the run's header is logged.
  EXPECT_EQ(f.log().size(), 2);
}

TEST(AppStart, LocalAddressLookUpThatThrowsLeavesTheFieldEmpty) {
  qt_app();
  auto boxes = std::make_shared<test_support::RecordingBoxes>();
  app::WindowServices services = test_support::fake_services("", {"10.0.0.7"}, boxes);
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not fit a service that returns a string.
  services.get_local_ip = []() -> std::string {
    throw std::runtime_error("socket: too many open files");
  };
  app::App window(std::move(services));
  EXPECT_EQ(test_support::widgets(window).server_ip_var->text(), QString());
  // The failed look-up must not escape the constructor, and start-up still logs both of its lines.
  EXPECT_EQ(test_support::logged_messages(*test_support::widgets(window).log_text).size(), 2);
}

TEST(AppLookUps, ReloadLocalIpLogsTheNewValueAndAnEmptyResultEmptiesTheField) {
  qt_app();
  auto boxes = std::make_shared<test_support::RecordingBoxes>();
  app::WindowServices services = test_support::fake_services("", {"10.0.0.7"}, boxes);
  std::vector<std::string> answers{"10.1.1.1", "172.16.5.4", ""};
  size_t calls = 0;
  // One answer per look-up: the first is used at start-up, the next two by the reload clicks. A
  // fourth look-up would throw from at(), and the count of 3 checked at the end rules out extra
  // ones.
  services.get_local_ip = [&] { return answers.at(calls++); };
  app::App window(std::move(services));
  ASSERT_EQ(test_support::widgets(window).server_ip_var->text(), QStringLiteral("10.1.1.1"));

  // A hand-typed value is put in first to show that a reload overwrites it.
  test_support::widgets(window).server_ip_var->setText("typed by hand");
  test_support::button(&window, "내 IP 다시읽기")->click();
  EXPECT_EQ(test_support::widgets(window).server_ip_var->text(), QStringLiteral("172.16.5.4"));
  EXPECT_EQ(test_support::logged_messages(*test_support::widgets(window).log_text).last(),
            QStringLiteral("내 IP 다시 읽음: 172.16.5.4"));

  test_support::button(&window, "내 IP 다시읽기")->click();
  EXPECT_EQ(test_support::widgets(window).server_ip_var->text(), QString());
  EXPECT_EQ(test_support::logged_messages(*test_support::widgets(window).log_text).last(),
            QStringLiteral("내 IP 다시 읽음: "));
  EXPECT_EQ(calls, 3u);
  EXPECT_TRUE(boxes->calls.empty());
}

TEST(AppLookUps, RefreshChangesOnlyTheChoicesNeverTheChosenAddress) {
  Fixture f("10.1.2.3", {"10.0.0.7", "10.0.0.8"});
  // The operator picks the second address with the keyboard.
  f.ui().ip_cb->setFocus();
  // Start-up chose row 0, so one Down moves to row 1, 10.0.0.8.
  test_support::press_key(f.ui().ip_cb, Qt::Key_Down);
  ASSERT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.8"));

  // The chosen address disappears from the ports: it stays chosen and shown.
  f.printer_lists.push_back({"10.0.0.9"});
  f.click("IP 새로고침");
  EXPECT_EQ(f.ui().ip_cb->count(), 1);
  EXPECT_EQ(f.ui().ip_cb->itemText(0), QStringLiteral("10.0.0.9"));
  EXPECT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.8"));
  EXPECT_EQ(f.log().last(), QStringLiteral("프린터 IP 목록: 10.0.0.9"));

  // No port at all: the fallback is offered but not chosen.
  f.printer_lists.push_back({});
  f.click("IP 새로고침");
  EXPECT_EQ(f.ui().ip_cb->itemText(0), QString::fromLatin1(app::kFallbackPrinterIp));
  EXPECT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.8"));

  // It comes back: shown as the current choice of the list again.
  f.printer_lists.push_back({"10.0.0.1", "10.0.0.8"});
  f.click("IP 새로고침");
  EXPECT_EQ(f.ui().ip_cb->currentIndex(), 1);
  EXPECT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.8"));

  // The update uses the chosen address.
  f.ui().target_name_var->setText("scan");
  const int before = f.log().size();
  f.click("서버이름만 수정");
  // Index 0 after the click is the run's header and index 1 the printer line.
  EXPECT_EQ(f.log_since(before).at(1), QStringLiteral("프린터: 10.0.0.8"));
}

TEST(AppLookUps, AnOperatorChoiceAfterARefreshReplacesTheKeptAddress) {
  Fixture f("10.1.2.3", {"10.0.0.7"});
  f.printer_lists.push_back({"10.0.0.5", "10.0.0.6"});
  f.click("IP 새로고침");
  ASSERT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.7"));
  f.ui().ip_cb->setFocus();
  test_support::press_key(f.ui().ip_cb, Qt::Key_Down);
  EXPECT_EQ(f.window->printer_ip_var(), QStringLiteral("10.0.0.5"));
}

TEST(AppChecks, OrderOfTheInputChecksForBothCommands) {
  struct Case {
    const char* printer;
    const char* admin_id;
    const char* target;
    const char* message;
  };
  // Each row leaves later fields wrong as well, so the message tells which check ran first:
  // printer, then admin ID, then target name. The last row has all three blank and must name the
  // printer. Ideographic spaces and tabs count as blank.
  const Case cases[] = {
      {"10.0.0.7", "", "", "관리자 ID를 입력하세요."},
      {"10.0.0.7", "\u3000\t ", "scan", "관리자 ID를 입력하세요."},
      {"10.0.0.7", "admin", "", "대상 이름을 입력하세요."},
      {"10.0.0.7", "admin", " \u3000", "대상 이름을 입력하세요."},
      // Only a look-up that yields a blank address can leave the printer empty.
      {" ", "", "", "프린터 IP를 선택하세요."},
  };
  for (const Case& c : cases) {
    for (const char* command : {"서버이름만 수정", "삭제"}) {
      SCOPED_TRACE(std::string(command) + " id='" + c.admin_id + "' target='" + c.target + "'");
      // A new window for each command, so the boxes and the log start from nothing each time.
      Fixture f("10.1.2.3", {c.printer});
      f.ui().admin_id_var->setText(QString::fromUtf8(c.admin_id));
      f.ui().target_name_var->setText(QString::fromUtf8(c.target));
      f.ui().server_ip_var->setText("bad address");  // checked only after these
      f.click(command);
      expect_boxes(f.boxes->calls, {{"error", "오류", QString::fromUtf8(c.message)}});
      EXPECT_EQ(f.log().size(), 2);  // nothing logged beyond the start-up lines
    }
  }
}

TEST(AppChecks, ServerAddressFormat) {
  struct Case {
    const char* typed;
    const char* used;  // nullptr: refused
  };
  const Case cases[] = {
      {"999.1.1.1", "999.1.1.1"},
      {"10.0.0.1", "10.0.0.1"},
      {"\u3000 10.0.0.2\t", "10.0.0.2"},
      // Decimal whatever zeros pad it, as the page then gets it.
      {"192.168.000.021", "192.168.0.21"},
      {"127.000.000.010", "127.0.0.10"},
      {"999.001.01.1", "999.1.1.1"},
      {"10.0.0", nullptr},
      {"10.0.0.1.5", nullptr},
      {"1234.0.0.1", nullptr},
      {"10.0.0.1:21", nullptr},
      {"10.0.0 .1", nullptr},
      {"\uff11\uff10.0.0.1", nullptr},  // full-width digits
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    Fixture f;
    f.ui().target_name_var->setText("scan");
    f.ui().server_ip_var->setText(QString::fromUtf8(c.typed));
    f.click("서버이름만 수정");
    if (c.used == nullptr) {
      expect_boxes(f.boxes->calls, {{"error", "오류", "서버 IP 형식이 올바르지 않습니다."}});
      EXPECT_EQ(f.log().size(), 2);
    } else {
      // Two start-up lines, then header, printer, target and new server address, which puts the
      // address at index 5. The size is asserted first because at(5) needs six entries.
      ASSERT_GE(f.log().size(), 6);
      EXPECT_EQ(f.log().at(5), QStringLiteral("새 서버 IP: ") + QString::fromUtf8(c.used));
      ASSERT_EQ(f.boxes->calls.size(), 1u);
      // Reaching the missing-browser error proves that the address passed the check and the run
      // was attempted.
      EXPECT_EQ(f.boxes->calls[0].text, kNoBrowser);
    }
  }
}

TEST(AppChecks, TrimsEveryInputButThePassword) {
  const QString pad_left = QString::fromUtf8("\u3000\t \u00a0");
  const QString pad_right = QString::fromUtf8(" \t\u3000");
  Fixture f("10.1.2.3", {"\u3000 10.0.0.7\t"});
  f.ui().admin_id_var->setText(pad_left + "관리자" + pad_right);
  f.ui().admin_pw_var->setText(pad_left + "p w" + pad_right);
  f.ui().target_name_var->setText(pad_left + "스캔 폴더" + pad_right);
  f.ui().server_ip_var->setText(pad_left + "10.9.8.7" + pad_right);

  // Read directly because the log lines do not show the password, the one value that must keep its
  // padding.
  const std::optional<app::CommonInputs> inputs = f.window->_common();
  ASSERT_TRUE(inputs.has_value());
  EXPECT_EQ(inputs->printer_ip, "10.0.0.7");
  EXPECT_EQ(inputs->admin_id, "관리자");
  EXPECT_EQ(inputs->admin_pw, (pad_left + "p w" + pad_right).toStdString());
  EXPECT_EQ(inputs->target_name, "스캔 폴더");
  EXPECT_TRUE(inputs->headful);

  f.click("서버이름만 수정");
  EXPECT_EQ(f.log_since(2).mid(0, 4),
            (QStringList{"========== 실행 시작(서버이름만 수정) ==========", "프린터: 10.0.0.7",
                         "대상 이름: 스캔 폴더", "새 서버 IP: 10.9.8.7"}));
  // The fields themselves keep what the operator typed.
  EXPECT_EQ(f.ui().server_ip_var->text(), pad_left + "10.9.8.7" + pad_right);
}

TEST(AppChecks, EmptyPasswordAndHeadlessArePassedOn) {
  Fixture f;
  f.ui().target_name_var->setText("scan");
  // The box starts ticked, as the previous test's headful value shows, so one click turns it off.
  f.ui().headful_var->click();
  const std::optional<app::CommonInputs> inputs = f.window->_common();
  ASSERT_TRUE(inputs.has_value());
  EXPECT_EQ(inputs->admin_pw, "");
  EXPECT_FALSE(inputs->headful);
  EXPECT_TRUE(f.boxes->calls.empty());
}

TEST(AppCommands, DeleteAsksFirstAndANoLogsNothing) {
  Fixture f;
  f.ui().target_name_var->setText("  스캔-회계  ");
  // The question must show the trimmed name, although the field holds the padded one.
  f.boxes->answers = {false};
  f.click("삭제");
  expect_boxes(f.boxes->calls, {{"ask", "삭제 확인", "정말 삭제할까요?\n\n이름: 스캔-회계"}});
  EXPECT_EQ(f.log().size(), 2);
}

TEST(AppCommands, DeleteAnsweredYesLogsItsHeaderAndReportsTheFailure) {
  Fixture f;
  f.ui().target_name_var->setText("scan");
  f.boxes->answers = {true};
  f.click("삭제");
  // The error text contains a line break, so it takes up two log entries here, while the message
  // box gets it as one string.
  EXPECT_EQ(f.log_since(2),
            (QStringList{"========== 실행 시작(삭제) ==========", "프린터: 10.0.0.7",
                         "대상 이름: scan", "❌ 오류: 이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.",
                         "Edge/Chrome 설치 후 다시 실행하세요."}));
  expect_boxes(f.boxes->calls, {{"ask", "삭제 확인", "정말 삭제할까요?\n\n이름: scan"},
                                {"error", "오류", kNoBrowser}});
}

TEST(AppCommands, UpdateDoesNotAskAndReportsTheFailure) {
  Fixture f;
  f.ui().target_name_var->setText("scan");
  f.click("서버이름만 수정");
  EXPECT_EQ(f.log_since(2),
            (QStringList{"========== 실행 시작(서버이름만 수정) ==========", "프린터: 10.0.0.7",
                         "대상 이름: scan", "새 서버 IP: 10.1.2.3",
                         "❌ 오류: 이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.",
                         "Edge/Chrome 설치 후 다시 실행하세요."}));
  expect_boxes(f.boxes->calls, {{"error", "오류", kNoBrowser}});
}

TEST(AppCommands, WindowStaysUsableAfterAFailureWithTheSameInputs) {
  Fixture f;
  f.ui().target_name_var->setText("scan");
  f.ui().admin_pw_var->setText("secret");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    f.click("서버이름만 수정");
    ASSERT_EQ(f.boxes->calls.size(), static_cast<size_t>(attempt));
    EXPECT_EQ(f.boxes->calls.back().text, kNoBrowser);
  }
  EXPECT_EQ(f.ui().target_name_var->text(), QStringLiteral("scan"));
  EXPECT_EQ(f.ui().admin_pw_var->text(), QStringLiteral("secret"));
  EXPECT_TRUE(f.window->isEnabled());
  // Six lines for each of the three attempts, four for the header and inputs and two for the
  // error, on top of the two start-up lines: 20.
  EXPECT_EQ(f.log().size(), 2 + 3 * 6);
}

TEST(AppCommands, ReloadFailureIsShownAndKeepsTheField) {
  qt_app();
  auto boxes = std::make_shared<test_support::RecordingBoxes>();
  app::WindowServices services = test_support::fake_services("", {"10.0.0.7"}, boxes);
  int calls = 0;
  services.get_local_ip = [&]() -> std::string {
    if (calls++ == 0) return "10.1.1.1";
    throw std::runtime_error("socket: too many open files");
  };
  app::App window(std::move(services));
  test_support::button(&window, "내 IP 다시읽기")->click();
  EXPECT_EQ(test_support::widgets(window).server_ip_var->text(), QStringLiteral("10.1.1.1"));
  expect_boxes(boxes->calls, {{"error", "오류", "socket: too many open files"}});
}

}  // namespace
