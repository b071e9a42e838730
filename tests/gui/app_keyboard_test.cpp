// The window from the keyboard: where the focus starts, the Tab order, what
// Enter does in each field, and the deletion question answered by keys in
// Qt's real message box, with Qt's Korean catalogue installed as the program
// installs it. Runs go to the printer simulator in real headless Chromium, so
// a wrong "yes" would show in the simulator's book.
#include <deque>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "app/message_boxes.hpp"
#include "app/qt_translation.hpp"
#include "printer_sim/simulator.hpp"
#include "tests/support/app_box_answerer.hpp"
#include "tests/support/app_window_support.hpp"

namespace {

using test_support::BoxAnswerer;
using test_support::KeyAnswer;
using test_support::qt_app;

constexpr char kPassword[] = "kbd-pw-3!";
const QString kTarget = QStringLiteral("키보드 삭제 대상");

bool korean_catalogue_installed() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qt_ko.qm"));
}

// Qt's catalogue for the scope, as main() installs it; the other tests of
// this program keep Qt's defaults.
class KoreanQt {
 public:
  KoreanQt() {
    // The folders to look in come from the application object.
    QApplication& application = qt_app();
    translator_ = app::install_qt_korean(application);
  }
  ~KoreanQt() {
    if (translator_ != nullptr) {
      QCoreApplication::removeTranslator(translator_);
      delete translator_;
    }
  }
  bool loaded() const { return translator_ != nullptr; }

 private:
  QTranslator* translator_ = nullptr;
};

// A shown, active window with Qt's own boxes (answered by BoxAnswerer), the
// simulator as its only printer and the inputs of a deletion filled in.
class AppKeyboard : public testing::Test {
 protected:
  void SetUp() override {
    qt_app();
    printer_sim::Options options;
    options.password = kPassword;
    sim_ = std::make_unique<printer_sim::Simulator>(options);
    sim_->add_entry({kTarget.toStdString(), "SMB", "10.0.0.2", "/scan/kbd"});
    sim_->start();
    before_ = sim_->entries();

    app::WindowServices services;
    services.get_local_ip = [] { return std::string("10.20.30.40"); };
    const std::string address = sim_->address();
    services.get_installed_printer_ips = [address] { return std::vector<std::string>{address}; };
    services.run_options.browser_candidates =
        std::vector<host::BrowserLocation>{{"chromium", test_support::test_browser_path()}};
    window_ = std::make_unique<app::App>(std::move(services));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ui().admin_pw_var->setText(QString::fromUtf8(kPassword));
    ui().target_name_var->setText(kTarget);
    ui().headful_var->setChecked(false);  // no display here
    start_log_ = log().size();
  }

  QStringList log() const { return test_support::logged_messages(*ui().log_text); }
  QStringList new_log() const { return log().mid(start_log_); }

  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
  }

  void expect_book_untouched() {
    EXPECT_EQ(sim_->entries(), before_);
    EXPECT_EQ(sim_->logins(), 0);
  }

  KoreanQt korean_;
  std::unique_ptr<printer_sim::Simulator> sim_;
  std::vector<printer_sim::Entry> before_;
  // The window's inputs and log, by their object names.
  test_support::WindowWidgets ui() const { return test_support::widgets(*window_); }

  std::unique_ptr<app::App> window_;
  qsizetype start_log_ = 0;
};

TEST_F(AppKeyboard, FocusStartsOnThePrinterList) {
  EXPECT_EQ(QApplication::focusWidget(), ui().ip_cb);
}

// Tab walks the inputs in reading order and wraps; Shift+Tab walks back. The
// log view is never a stop.
TEST_F(AppKeyboard, TabOrderFollowsTheLayout) {
  const struct {
    const char* name;
    QWidget* widget;
  } stops[] = {
      {"printer list", ui().ip_cb},
      {"IP 새로고침", test_support::button(window_.get(), QStringLiteral("IP 새로고침"))},
      {"관리자 ID", ui().admin_id_var},
      {"관리자 PW", ui().admin_pw_var},
      {"대상 이름", ui().target_name_var},
      {"서버 IP", ui().server_ip_var},
      {"내 IP 다시읽기", test_support::button(window_.get(), QStringLiteral("내 IP 다시읽기"))},
      {"브라우저 표시", ui().headful_var},
      {"서버이름만 수정", test_support::button(window_.get(), QStringLiteral("서버이름만 수정"))},
      {"삭제", test_support::button(window_.get(), QStringLiteral("삭제"))},
  };
  constexpr int kStops = static_cast<int>(std::size(stops));
  for (int i = 1; i <= kStops; ++i) {
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), stops[i % kStops].widget)
        << "Tab from " << stops[i - 1].name;
  }
  for (int i = kStops - 1; i >= 0; --i) {
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), stops[i].widget)
        << "Shift+Tab from " << stops[(i + 1) % kStops].name;
  }
  EXPECT_EQ(ui().log_text->focusPolicy(), Qt::ClickFocus);
  EXPECT_TRUE(new_log().isEmpty()) << new_log().join('\n').toStdString();
}

// Enter in a field does nothing: no box, no log line, no run, the field's
// content unchanged.
TEST_F(AppKeyboard, EnterInAFieldStartsNothing) {
  BoxAnswerer answerer({});
  QWidget* const fields[] = {ui().ip_cb,           ui().admin_id_var,  ui().admin_pw_var,
                             ui().target_name_var, ui().server_ip_var, ui().headful_var};
  for (QWidget* field : fields) {
    field->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) key(enter);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(answerer.shown().empty());
  EXPECT_TRUE(new_log().isEmpty()) << new_log().join('\n').toStdString();
  EXPECT_EQ(ui().target_name_var->text(), kTarget);
  EXPECT_EQ(window_->printer_ip_var(), QString::fromStdString(sim_->address()));
  EXPECT_FALSE(ui().headful_var->isChecked());
  expect_book_untouched();
}

// The deletion question from the "삭제" button, pressed with Space: Escape,
// Enter (its default) and N answer "아니요" and change nothing; Y deletes, which
// shows the question really can say yes.
TEST_F(AppKeyboard, DeletionQuestionAnsweredByKeys) {
  const struct {
    const char* what;
    Qt::Key key;
    bool deletes;
  } cases[] = {
      {"Escape", Qt::Key_Escape, false},
      {"Enter", Qt::Key_Return, false},
      {"N", Qt::Key_N, false},
      {"Y", Qt::Key_Y, true},
  };
  QAbstractButton* remove = test_support::button(window_.get(), QStringLiteral("삭제"));
  ASSERT_NE(remove, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::deque<KeyAnswer> keys{{c.key}};
    if (c.deletes) keys.push_back({Qt::Key_Return});  // the "완료" box
    BoxAnswerer answerer(keys);
    const qsizetype log_before = log().size();
    // The closed box of the case before gives the activation back.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    remove->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(answerer.all_keys_used());
    ASSERT_GE(answerer.shown().size(), 1u);
    const test_support::ShownBox& question = answerer.shown().front();
    EXPECT_EQ(question.title, QStringLiteral("삭제 확인"));
    EXPECT_EQ(question.text, QStringLiteral("정말 삭제할까요?\n\n이름: ") + kTarget);
    EXPECT_EQ(question.default_button, question.escape_button);
    if (!c.deletes) {
      EXPECT_EQ(answerer.shown().size(), 1u);
      EXPECT_EQ(log().size(), log_before);
      expect_book_untouched();
      continue;
    }
    ASSERT_EQ(answerer.shown().size(), 2u);
    EXPECT_EQ(answerer.shown()[1].title, QStringLiteral("완료"));
    EXPECT_EQ(log().mid(log_before).first(),
              QStringLiteral("========== 실행 시작(삭제) =========="));
    std::vector<printer_sim::Entry> expected = before_;
    std::erase_if(expected,
                  [](const printer_sim::Entry& e) { return e.name == kTarget.toStdString(); });
    EXPECT_EQ(sim_->entries(), expected);
    EXPECT_EQ(sim_->logouts(), 1);
  }
}

// With Qt's Korean catalogue, the boxes' own buttons read Korean; the
// question's default and Escape answer is "아니요".
TEST_F(AppKeyboard, BoxButtonsAreKoreanWithTheCatalogueInstalled) {
  if (!korean_catalogue_installed()) GTEST_SKIP() << "qt6-translations-l10n is not installed";
  ASSERT_TRUE(korean_.loaded());
  const struct {
    const char* what;
    std::unique_ptr<QMessageBox> box;
    QStringList buttons;
  } cases[] = {
      {"error", app::make_error_box(window_.get(), "오류", "x"), {"확인"}},
      {"info", app::make_info_box(window_.get(), "완료", "x"), {"확인"}},
      {"question",
       app::make_question_box(window_.get(), "삭제 확인", "x"),
       {"아니요(&N)", "예(&Y)"}},
  };
  for (const auto& c : cases) {
    QStringList texts;
    for (QAbstractButton* button : c.box->buttons()) texts << button->text();
    texts.sort();
    EXPECT_EQ(texts, c.buttons) << c.what;
  }
  EXPECT_EQ(cases[2].box->defaultButton()->text(), QStringLiteral("아니요(&N)"));
  EXPECT_EQ(cases[2].box->escapeButton()->text(), QStringLiteral("아니요(&N)"));

  // And so they show from the window's own commands.
  BoxAnswerer answerer({{Qt::Key_Escape}, {Qt::Key_Return}});
  window_->on_delete();
  ui().target_name_var->clear();
  window_->on_update();
  ASSERT_EQ(answerer.shown().size(), 2u);
  EXPECT_EQ(answerer.shown()[0].buttons, (QStringList{"아니요(&N)", "예(&Y)"}));
  EXPECT_EQ(answerer.shown()[1].text, QStringLiteral("대상 이름을 입력하세요."));
  EXPECT_EQ(answerer.shown()[1].buttons, QStringList{"확인"});
  expect_book_untouched();
}

// An error's text may quote a printer: the box shows it as plain text, never
// as markup with a link to follow.
TEST(AppBoxes, ErrorTextShowsLiterallyWithNoMarkupOrLink) {
  qt_app();
  const QString error = QStringLiteral("scan <a href=\"http://x\">관리자 다시 로그인</a>");
  app::WindowServices services;
  services.get_local_ip = [] { return std::string("10.20.30.40"); };
  services.get_installed_printer_ips = [] { return std::vector<std::string>{"127.0.0.1:9"}; };
  services.run_options.browser_candidates =
      std::vector<host::BrowserLocation>{{"chromium", test_support::test_browser_path()}};
  // The run fails with that text before any browser starts.
  services.run_options.on_phase = [&error](const char* phase) {
    if (std::string(phase) == "launch") throw std::runtime_error(error.toStdString());
  };
  app::App window(std::move(services));
  window.show();
  test_support::widgets(window).admin_pw_var->setText(QStringLiteral("pw"));
  test_support::widgets(window).target_name_var->setText(QStringLiteral("scan"));
  test_support::widgets(window).headful_var->setChecked(false);

  BoxAnswerer answerer(std::deque<KeyAnswer>{{Qt::Key_Return}});
  window.on_update();
  ASSERT_EQ(answerer.shown().size(), 1u);
  const test_support::ShownBox& box = answerer.shown().front();
  EXPECT_EQ(box.title, QStringLiteral("오류"));
  EXPECT_EQ(box.text, error);
  EXPECT_EQ(box.text_format, Qt::PlainText);
  EXPECT_EQ(box.label_format, Qt::PlainText);
  EXPECT_EQ(box.label_text, error);
  EXPECT_TRUE(box.label_text.contains(QStringLiteral("<a href")));
  // The other boxes are made the same way.
  for (const auto& made :
       {app::make_info_box(nullptr, "t", error), app::make_question_box(nullptr, "t", error)}) {
    EXPECT_EQ(made->textFormat(), Qt::PlainText);
    EXPECT_EQ(made->text(), error);
  }
}

// Without a catalogue anywhere the program keeps Qt's own texts and goes on.
TEST(AppTranslation, MissingCatalogueKeepsQtsTexts) {
  qt_app();
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / "tavemir-no-translations";
  std::filesystem::create_directories(empty);
  EXPECT_EQ(app::install_qt_korean(qt_app(), {QString::fromStdString(empty.string()),
                                              QStringLiteral("/nonexistent/tavemir")}),
            nullptr);
  std::filesystem::remove(empty);
  const auto box = app::make_question_box(nullptr, "t", "x");
  QStringList texts;
  for (QAbstractButton* button : box->buttons()) texts << button->text();
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"&No", "&Yes"}));
}

// The folder beside the program comes first: that is where the Windows
// package puts the catalogue.
TEST(AppTranslation, FolderBesideTheProgramComesFirst) {
  qt_app();
  const QStringList dirs = app::qt_translation_dirs();
  ASSERT_EQ(dirs.size(), 2);
  EXPECT_EQ(dirs[0], QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
  EXPECT_EQ(dirs[1], QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace
