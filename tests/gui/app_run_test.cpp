// Runs started with the window's own buttons: real headless Chromium against
// the printer simulator, the outcome read from the log view, the message boxes
// and the simulator's state.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "printer_sim/simulator.hpp"
#include "tests/support/app_silent_server.hpp"
#include "tests/support/app_window_support.hpp"

namespace {

using test_support::EventCounter;
using test_support::qt_app;

constexpr char kPassword[] = "pw 7\u3000Q!";  // spaces kept: the window never trims it
constexpr char kNewServerIp[] = "10.20.30.40";
const std::string kUpdateName = "GUI 수정 대상";
const std::string kDeleteName = "GUI 삭제 대상";

printer_sim::Options simulator_options(int port = 0) {
  printer_sim::Options options;
  options.port = port;
  options.password = kPassword;
  return options;
}

void add_test_entries(printer_sim::Simulator& sim) {
  sim.add_entry({kUpdateName, "SMB", "10.0.0.1", "/scan/gui"});
  sim.add_entry({kDeleteName, "SMB", "10.0.0.2", "/scan/old"});
}

class AppRun : public testing::Test {
 protected:
  // A shown window offering `printer` as its only printer, with the
  // credentials filled in as the operator would, the browser hidden.
  void open_window(const std::string& printer) {
    qt_app();
    boxes_ = std::make_shared<test_support::RecordingBoxes>();
    app::WindowServices services = test_support::fake_services(kNewServerIp, {printer}, boxes_);
    services.run_options.browser_candidates =
        std::vector<host::BrowserLocation>{{"chromium", test_support::test_browser_path()}};
    services.run_options.on_launch = [this](long pid, const std::filesystem::path& profile) {
      browser_pids_.push_back(pid);
      profiles_.push_back(profile);
    };
    services.run_options.on_phase = [this](const char* phase) {
      // What the operator sees while the run is still going.
      log_during_run_[phase] = ui().log_text->toPlainText();
      paints_during_run_[phase] = paints_.count;
      if (during_run_) during_run_(phase);
    };
    window_ = std::make_unique<app::App>(std::move(services));
    window_->show();
    QCoreApplication::processEvents();
    ui().log_text->viewport()->installEventFilter(&paints_);

    test_support::retype(ui().admin_pw_var, QString::fromUtf8(kPassword));
    ui().headful_var->click();  // no display here
    ASSERT_FALSE(ui().headful_var->isChecked());
  }

  // Presses the button and returns what reached standard output meanwhile.
  std::string press(const char* text) {
    QAbstractButton* b = test_support::button(window_.get(), QString::fromUtf8(text));
    if (b == nullptr) return {};
    testing::internal::CaptureStdout();
    b->click();
    return testing::internal::GetCapturedStdout();
  }

  QStringList log() const { return test_support::logged_messages(*ui().log_text); }

  // Every browser the window started has ended and left no profile behind.
  void expect_browsers_gone() {
    ASSERT_FALSE(browser_pids_.empty());
    for (long pid : browser_pids_) EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << pid;
    for (const auto& profile : profiles_) EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
  }

  void expect_password_never_shown(const std::string& out) {
    const std::string password = kPassword;
    EXPECT_EQ(out.find(password), std::string::npos);
    EXPECT_FALSE(ui().log_text->toPlainText().contains(QString::fromUtf8(kPassword)));
    for (const auto& box : boxes_->calls)
      EXPECT_FALSE(box.text.contains(QString::fromUtf8(kPassword)));
  }

  std::shared_ptr<test_support::RecordingBoxes> boxes_;
  // The window's inputs and log, by their object names.
  test_support::WindowWidgets ui() const { return test_support::widgets(*window_); }

  std::unique_ptr<app::App> window_;
  std::vector<long> browser_pids_;
  std::vector<std::filesystem::path> profiles_;
  std::map<std::string, QString> log_during_run_;
  std::map<std::string, int> paints_during_run_;
  std::function<void(const std::string& phase)> during_run_;
  EventCounter paints_{QEvent::Paint};
};

std::vector<printer_sim::Entry> without(std::vector<printer_sim::Entry> entries,
                                        const std::string& name) {
  std::erase_if(entries, [&](const printer_sim::Entry& e) { return e.name == name; });
  return entries;
}

TEST_F(AppRun, UpdateThroughTheButton) {
  printer_sim::Simulator sim(simulator_options());
  add_test_entries(sim);
  sim.start();
  const auto before = sim.entries();
  open_window(sim.address());
  ui().target_name_var->setText(QString::fromStdString("\u3000" + kUpdateName + " "));

  const std::string out = press("서버이름만 수정");

  ASSERT_EQ(boxes_->calls.size(), 1u) << boxes_->calls.back().text.toStdString();
  EXPECT_EQ(boxes_->calls[0].kind, "info");
  EXPECT_EQ(boxes_->calls[0].title, QStringLiteral("완료"));
  EXPECT_EQ(boxes_->calls[0].text, QStringLiteral("서버 이름 수정 완료(로그아웃 포함)"));

  const QStringList lines = log();
  ASSERT_GE(lines.size(), 8);
  EXPECT_EQ(
      lines.mid(2, 5),
      (QStringList{"========== 실행 시작(서버이름만 수정) ==========",
                   QString::fromStdString("프린터: " + sim.address()),
                   QString::fromStdString("대상 이름: " + kUpdateName), "새 서버 IP: 10.20.30.40",
                   QString::fromStdString("시스템 브라우저 사용: chromium (" +
                                          test_support::test_browser_path().string() + ")")}));
  EXPECT_EQ(lines.last(), QStringLiteral("✅ 수정 완료(로그아웃 포함)"));
  // Standard output carried the same lines.
  EXPECT_NE(out.find("] ✅ 수정 완료(로그아웃 포함)\n"), std::string::npos);

  const auto after = sim.entries();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i].name == kUpdateName) {
      EXPECT_EQ(after[i], (printer_sim::Entry{kUpdateName, "FTP", kNewServerIp, "/scan/gui"}));
    } else {
      EXPECT_EQ(after[i], before[i]) << before[i].name;
    }
  }
  EXPECT_EQ(sim.logins(), 1);
  EXPECT_EQ(sim.logouts(), 1);
  EXPECT_FALSE(sim.admin_logged_in());
  expect_password_never_shown(out);
  expect_browsers_gone();

  // The view showed the run's lines while it was still going, drawn at once.
  ASSERT_TRUE(log_during_run_.count("logout"));
  EXPECT_TRUE(log_during_run_["logout"].contains(QString::fromStdString(
      "접속: http://" + sim.address() + "/web/guest/ko/websys/webArch/mainFrame.cgi")));
  EXPECT_FALSE(log_during_run_["logout"].contains(QStringLiteral("✅ 수정 완료")));
  ASSERT_TRUE(paints_during_run_.count("launch") && paints_during_run_.count("logout"));
  EXPECT_GT(paints_during_run_["logout"], paints_during_run_["launch"]);
}

TEST_F(AppRun, DeletionThroughTheButton) {
  printer_sim::Simulator sim(simulator_options());
  add_test_entries(sim);
  sim.start();
  const auto before = sim.entries();
  open_window(sim.address());
  ui().target_name_var->setText(QString::fromStdString(kDeleteName));
  boxes_->answers = {true};
  // The operator closes the window in the middle of the run.
  bool closed_during_run = true;
  during_run_ = [&](const std::string& phase) {
    if (phase == "flow") closed_during_run = window_->close();
  };

  const std::string out = press("삭제");

  ASSERT_EQ(boxes_->calls.size(), 2u) << boxes_->calls.back().text.toStdString();
  EXPECT_EQ(boxes_->calls[0].kind, "ask");
  EXPECT_EQ(boxes_->calls[0].title, QStringLiteral("삭제 확인"));
  EXPECT_EQ(boxes_->calls[0].text,
            QString::fromStdString("정말 삭제할까요?\n\n이름: " + kDeleteName));
  EXPECT_EQ(boxes_->calls[1].kind, "info");
  EXPECT_EQ(boxes_->calls[1].title, QStringLiteral("완료"));
  EXPECT_EQ(boxes_->calls[1].text, QStringLiteral("삭제 완료(로그아웃 포함)"));

  const QStringList lines = log();
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(
      lines.mid(2, 4),
      (QStringList{"========== 실행 시작(삭제) ==========",
                   QString::fromStdString("프린터: " + sim.address()),
                   QString::fromStdString("대상 이름: " + kDeleteName),
                   QString::fromStdString("시스템 브라우저 사용: chromium (" +
                                          test_support::test_browser_path().string() + ")")}));
  EXPECT_EQ(lines.last(), QStringLiteral("✅ 삭제 완료(로그아웃 포함)"));

  EXPECT_EQ(sim.entries(), without(before, kDeleteName));
  EXPECT_EQ(sim.logins(), 1);
  EXPECT_EQ(sim.logouts(), 1);
  expect_password_never_shown(out);
  // The close waited for the run and its outcome box, then took effect.
  EXPECT_FALSE(closed_during_run);
  EXPECT_FALSE(window_->isVisible());
  expect_browsers_gone();
}

// Counts the turns the event loop takes while a run blocks it, by the log's
// last line at each turn: every delivery posts the next event, and each
// processEvents() delivers the events posted before it, so one per call.
class EventLoopTurns : public QObject {
 public:
  explicit EventLoopTurns(const QPlainTextEdit& log) : log_(log) { post_next(); }
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    const QStringList lines = test_support::logged_messages(log_);
    ++by_last_line[lines.isEmpty() ? QString() : lines.last()];
    post_next();
    return true;
  }
  std::map<QString, int> by_last_line;

 private:
  void post_next() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
  const QPlainTextEdit& log_;
};

TEST_F(AppRun, PrinterThatNeverAnswersEndsInTheTimeoutBox) {
  test_support::SilentServer printer;
  open_window(printer.address());
  ui().target_name_var->setText(QString::fromStdString(kUpdateName));
  const EventLoopTurns turns(*ui().log_text);

  press("서버이름만 수정");

  ASSERT_EQ(boxes_->calls.size(), 1u);
  EXPECT_EQ(boxes_->calls[0].kind, "error");
  EXPECT_EQ(boxes_->calls[0].title, QStringLiteral("타임아웃"));
  EXPECT_FALSE(boxes_->calls[0].text.isEmpty());
  EXPECT_TRUE(log().join('\n').endsWith(QStringLiteral("❌ 타임아웃: ") + boxes_->calls[0].text));
  expect_browsers_gone();

  // The page never came, so the run waited its whole time-out after this
  // line with nothing logged. The line's own redraw is one turn; the rest
  // are the waits' redraw steps, which keep the window drawn and answering.
  const QString waiting_line = QString::fromStdString("접속: http://" + printer.address() +
                                                      "/web/guest/ko/websys/webArch/mainFrame.cgi");
  ASSERT_TRUE(log().contains(waiting_line));
  EXPECT_GT(turns.by_last_line.at(waiting_line), 2);
}

TEST_F(AppRun, OtherFailureEndsInTheErrorBoxAndTheSameInputsWorkOnceThePrinterAnswers) {
  // A loopback port with nothing listening: a printer that is switched off.
  int port = 0;
  {
    printer_sim::Simulator probe(simulator_options());
    probe.start();
    port = probe.port();
  }
  open_window("127.0.0.1:" + std::to_string(port));
  ui().target_name_var->setText(QString::fromStdString(kUpdateName));

  press("서버이름만 수정");

  ASSERT_EQ(boxes_->calls.size(), 1u);
  EXPECT_EQ(boxes_->calls[0].kind, "error");
  EXPECT_EQ(boxes_->calls[0].title, QStringLiteral("오류"));
  EXPECT_FALSE(boxes_->calls[0].text.isEmpty());
  EXPECT_TRUE(log().join('\n').endsWith(QStringLiteral("❌ 오류: ") + boxes_->calls[0].text));

  // The printer comes on at that address; the operator presses again.
  printer_sim::Simulator sim(simulator_options(port));
  add_test_entries(sim);
  sim.start();
  press("서버이름만 수정");

  ASSERT_EQ(boxes_->calls.size(), 2u) << boxes_->calls.back().text.toStdString();
  EXPECT_EQ(boxes_->calls[1].kind, "info");
  EXPECT_EQ(boxes_->calls[1].text, QStringLiteral("서버 이름 수정 완료(로그아웃 포함)"));
  bool updated = false;
  for (const auto& entry : sim.entries()) {
    if (entry.name == kUpdateName)
      updated = entry.protocol == "FTP" && entry.server == kNewServerIp;
  }
  EXPECT_TRUE(updated);
  expect_browsers_gone();
}

// A printer whose http pages lead to https with its own certificate: the
// window logs the failure and asks whether to trust it for this run instead
// of showing the error box; "예" runs again from the start, header included,
// trusting that certificate alone.
TEST_F(AppRun, UntrustedCertificateIsOfferedAndTrustedForThisRunOnly) {
  printer_sim::Options options = simulator_options();
  options.tls = printer_sim::Options::Tls::kOn;
  options.scenarios = {"https-redirect"};
  printer_sim::Simulator sim(options);
  add_test_entries(sim);
  sim.start();
  std::vector<printer_sim::Entry> expected = sim.entries();
  for (auto& entry : expected) {
    if (entry.name == kUpdateName) entry = {kUpdateName, "FTP", kNewServerIp, "/scan/gui"};
  }
  open_window(sim.address());
  ui().target_name_var->setText(QString::fromStdString(kUpdateName));
  const QString header = QStringLiteral("========== 실행 시작(서버이름만 수정) ==========");
  const QString question = QStringLiteral("이 프린터의 인증서를 이번 실행에서만 신뢰할까요?\n\n") +
                           QStringLiteral("127.0.0.1\nSHA-256: ") +
                           QString::fromStdString(sim.certificate_fingerprint());

  boxes_->answers = {true};
  press("서버이름만 수정");

  // The question instead of the error box, then the second run's success.
  ASSERT_EQ(boxes_->calls.size(), 2u) << boxes_->calls.back().text.toStdString();
  EXPECT_EQ(boxes_->calls[0].kind, "ask");
  EXPECT_EQ(boxes_->calls[0].text, question);
  EXPECT_EQ(boxes_->calls[1].kind, "info");
  EXPECT_EQ(boxes_->calls[1].text, QStringLiteral("서버 이름 수정 완료(로그아웃 포함)"));
  // The header, the failure line, the header again, the success.
  const QStringList lines = log();
  ASSERT_EQ(lines.count(header), 2);
  const auto second = lines.lastIndexOf(header);
  EXPECT_TRUE(lines[second - 1].startsWith(
      QStringLiteral("❌ 오류: 프린터의 HTTPS 인증서를 확인할 수 없습니다. 인증서 지문(SHA-256): ") +
      QString::fromStdString(sim.certificate_fingerprint())))
      << lines[second - 1].toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("✅ 수정 완료(로그아웃 포함)"));
  EXPECT_EQ(sim.entries(), expected);
  EXPECT_EQ(sim.logins(), 1);
  EXPECT_EQ(sim.logouts(), 1);
  expect_browsers_gone();
}

}  // namespace
