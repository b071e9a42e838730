// The window's layout, read back from the widget tree and the geometry Qt gave
// each widget.
#include <set>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "tests/support/app_window_support.hpp"

namespace {

using test_support::qt_app;

class AppLayout : public testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is constructed.
    qt_app();
    boxes_ = std::make_shared<test_support::RecordingBoxes>();
    window_ = std::make_unique<app::App>(
        test_support::fake_services("10.1.2.3", {"10.0.0.7", "10.0.0.8"}, boxes_));
    window_->show();
    // Lets pending show and layout events run, so that geometry is settled before a test reads it.
    QCoreApplication::processEvents();
  }

  // Matches the exact title. A miss records a non-fatal failure and returns null, so the calling
  // test keeps running with that null.
  QGroupBox* group_box(const QString& title) {
    for (QGroupBox* box : window_->findChildren<QGroupBox*>()) {
      if (box->title() == title) return box;
    }
    ADD_FAILURE() << "no box " << title.toStdString();
    return nullptr;
  }

  QLabel* label(const QString& text) {
    for (QLabel* candidate : window_->findChildren<QLabel*>()) {
      if (candidate->text() == text) return candidate;
    }
    ADD_FAILURE() << "no label " << text.toStdString();
    return nullptr;
  }

  // The area of the window that holds `widget` as a direct child.
  static QWidget* area_of(QWidget* widget) { return widget->parentWidget(); }

  // Width of "0" in the window's font, the unit in which WidthsInCharacters measures.
  int char_width() const { return window_->fontMetrics().horizontalAdvance(QLatin1Char('0')); }

  // Shared with the services given to the window. Declared ahead of window_, so the window is
  // destroyed first.
  std::shared_ptr<test_support::RecordingBoxes> boxes_;
  // The window's inputs and log, by their object names.
  test_support::WindowWidgets ui() const { return test_support::widgets(*window_); }

  std::unique_ptr<app::App> window_;
};

// Where a widget sits in a grid and how much free space it keeps around it.
struct Placement {
  QWidget* widget;
  int row;
  int column;
  // Pads are pixels between the cell's edge and the widget's edge. The left one must match
  // exactly.
  int pad_left;
  int pad_right;
  // If both vertical pads are 0, expect_placed skips the vertical check: a low widget in a taller
  // row need not touch the cell's edges.
  int pad_top;
  int pad_bottom;
  bool west;  // pushed to the left edge of its cell
};

// Finds the grid item that holds the widget, then compares its cell, its span and the gaps around
// it. A failed ASSERT here leaves only this helper; the calling test goes on to its next
// placement.
void expect_placed(QGridLayout* grid, const Placement& p, const std::string& what) {
  SCOPED_TRACE(what);
  // Must come before the search: item->widget() is null for a nested layout or a spacer, so a null
  // widget would match one of those.
  ASSERT_NE(p.widget, nullptr);
  int found = -1;
  for (int i = 0; i < grid->count(); ++i) {
    QLayoutItem* item = grid->itemAt(i);
    // A cell may hold the widget directly or a small layout wrapped around it. Both count as the
    // widget being in that cell.
    if (item->widget() == p.widget || (item->layout() && item->layout()->indexOf(p.widget) >= 0)) {
      found = i;
    }
  }
  ASSERT_GE(found, 0) << "not in this grid";
  int row = 0, column = 0, row_span = 0, column_span = 0;
  grid->getItemPosition(found, &row, &column, &row_span, &column_span);
  EXPECT_EQ(row, p.row);
  EXPECT_EQ(column, p.column);
  EXPECT_EQ(row_span, 1);
  EXPECT_EQ(column_span, 1);

  const QRect cell = grid->cellRect(row, column);
  // Widgets in a nested layout still have the area as their parent, so this rectangle and the
  // cell's share one coordinate system and can be subtracted.
  const QRect box = p.widget->geometry();
  EXPECT_EQ(box.left() - cell.left(), p.pad_left);
  if (p.west) {
    // A west widget keeps its own width in a possibly wider column, so its right pad is only a
    // minimum. The others must leave exactly pad_right.
    EXPECT_GE(cell.right() - box.right(), p.pad_right);
  } else {
    EXPECT_EQ(cell.right() - box.right(), p.pad_right);
  }
  if (p.pad_top > 0 || p.pad_bottom > 0) {
    EXPECT_EQ(box.top() - cell.top(), p.pad_top);
    EXPECT_EQ(cell.bottom() - box.bottom(), p.pad_bottom);
  }
}

TEST_F(AppLayout, TitleSizeAndResizing) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tavemir"));
  EXPECT_EQ(window_->size(), QSize(860, 640));
  // QWIDGETSIZE_MAX is Qt's value for "no maximum"; with the smaller minimum hint below, it shows
  // the window can both grow and shrink.
  EXPECT_EQ(window_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  const QSize smallest = window_->minimumSizeHint();
  EXPECT_LT(smallest.width(), 860);
  EXPECT_LT(smallest.height(), 640);
}

TEST_F(AppLayout, EveryTextAsWritten) {
  // Sets ignore the order of the widget tree and fail on a missing or an additional text, though
  // two widgets with the same text would count once.
  std::set<QString> labels;
  for (QLabel* l : window_->findChildren<QLabel*>()) labels.insert(l->text());
  EXPECT_EQ(labels, (std::set<QString>{"프린터 IP", "관리자 ID", "관리자 PW", "대상 이름",
                                       "서버 IP(수정값) - 내 PC IP 기본"}));
  std::set<QString> buttons;
  for (QPushButton* b : window_->findChildren<QPushButton*>()) buttons.insert(b->text());
  EXPECT_EQ(buttons,
            (std::set<QString>{"IP 새로고침", "내 IP 다시읽기", "서버이름만 수정", "삭제"}));
  std::set<QString> titles;
  for (QGroupBox* g : window_->findChildren<QGroupBox*>()) titles.insert(g->title());
  EXPECT_EQ(titles, (std::set<QString>{"설정", "콘솔(진행/에러 로그)"}));
  const auto checks = window_->findChildren<QCheckBox*>();
  ASSERT_EQ(checks.size(), 1);
  EXPECT_EQ(checks[0], ui().headful_var);
  EXPECT_EQ(checks[0]->text(), QStringLiteral("브라우저 표시(Headful)"));
}

TEST_F(AppLayout, InitialValues) {
  EXPECT_EQ(ui().admin_id_var->text(), QStringLiteral("admin"));
  EXPECT_EQ(ui().admin_pw_var->text(), QString());
  EXPECT_EQ(ui().target_name_var->text(), QString());
  // Comes from the fake local address, while the selected printer below is the first of the two
  // fake ones.
  EXPECT_EQ(ui().server_ip_var->text(), QStringLiteral("10.1.2.3"));
  EXPECT_TRUE(ui().headful_var->isChecked());
  EXPECT_EQ(window_->printer_ip_var(), QStringLiteral("10.0.0.7"));
}

TEST_F(AppLayout, FourAreasStackedTopToBottom) {
  QWidget* top = area_of(ui().ip_cb);
  QGroupBox* settings = group_box("설정");
  QGroupBox* console = group_box("콘솔(진행/에러 로그)");
  QWidget* bottom = area_of(ui().headful_var);
  ASSERT_TRUE(top && settings && console && bottom);
  const int width = window_->width();

  // Bars span the window; boxes keep a margin of 10 on every side, and the
  // margins of the two boxes add up between them.
  EXPECT_EQ(top->geometry(), QRect(0, 0, width, top->height()));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a top bar 46 high,
  // bottom() is 45 and the box starts at 45 + 1 + 10 = 56.
  EXPECT_EQ(settings->geometry(),
            QRect(10, top->geometry().bottom() + 1 + 10, width - 20, settings->height()));
  EXPECT_EQ(console->geometry().top(), settings->geometry().bottom() + 1 + 20);
  EXPECT_EQ(console->geometry().left(), 10);
  EXPECT_EQ(console->width(), width - 20);
  EXPECT_EQ(bottom->geometry().top(), console->geometry().bottom() + 1 + 10);
  // The bottom bar has no outer margin: it reaches both sides and the lower edge of the window.
  EXPECT_EQ(bottom->geometry(),
            QRect(0, window_->height() - bottom->height(), width, bottom->height()));

  // Inner padding of 10 in all four areas.
  for (QWidget* area :
       {top, static_cast<QWidget*>(settings), static_cast<QWidget*>(console), bottom}) {
    ASSERT_NE(area->layout(), nullptr);
    EXPECT_EQ(area->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
  }
}

TEST_F(AppLayout, TopBarGrid) {
  auto* grid = qobject_cast<QGridLayout*>(area_of(ui().ip_cb)->layout());
  ASSERT_NE(grid, nullptr);
  expect_placed(grid, {label("프린터 IP"), 0, 0, 0, 0, 0, 0, true}, "printer label");
  expect_placed(grid, {ui().ip_cb, 0, 1, 8, 8, 0, 0, true}, "printer list");
  // Not west, so the column is exactly the button plus 6 on each side; a stretched column would
  // fail here.
  expect_placed(grid, {test_support::button(window_.get(), "IP 새로고침"), 0, 2, 6, 6, 0, 0, false},
                "refresh button");
  expect_placed(grid, {label("관리자 ID"), 0, 3, 0, 0, 0, 0, true}, "id label");
  expect_placed(grid, {ui().admin_id_var, 0, 4, 6, 6, 0, 0, false}, "id entry");
  expect_placed(grid, {label("관리자 PW"), 0, 5, 0, 0, 0, 0, true}, "password label");
  expect_placed(grid, {ui().admin_pw_var, 0, 6, 6, 6, 0, 0, false}, "password entry");
  // The row starts at the left; free space stays to the right of the last column.
  EXPECT_EQ(label("프린터 IP")->geometry().left(), 10);
}

TEST_F(AppLayout, SettingsGrid) {
  auto* grid = qobject_cast<QGridLayout*>(group_box("설정")->layout());
  ASSERT_NE(grid, nullptr);
  // The labels' 4 above and below are checked exactly; the entries beside them pass 0 and 0, so
  // only their horizontal place is.
  expect_placed(grid, {label("대상 이름"), 0, 0, 0, 0, 4, 4, true}, "name label");
  expect_placed(grid, {ui().target_name_var, 0, 1, 0, 0, 0, 0, true}, "name entry");
  expect_placed(grid, {label("서버 IP(수정값) - 내 PC IP 기본"), 1, 0, 0, 0, 4, 4, true},
                "server label");
  expect_placed(grid, {ui().server_ip_var, 1, 1, 0, 0, 0, 0, true}, "server entry");
  expect_placed(grid,
                {test_support::button(window_.get(), "내 IP 다시읽기"), 1, 2, 6, 6, 0, 0, false},
                "reload button");
}

TEST_F(AppLayout, LogBoxHoldsTheReadOnlyWrappingViewWithAFullHeightScrollBar) {
  QGroupBox* console = group_box("콘솔(진행/에러 로그)");
  app::LogView* view = ui().log_text;
  // The geometry check below relies on this: a widget's geometry is relative to its parent, here
  // the box.
  ASSERT_EQ(view->parentWidget(), console);
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_NE(view->wordWrapMode(), QTextOption::NoWrap);
  EXPECT_EQ(view->requested_lines(), 12);
  const int line = view->fontMetrics().lineSpacing();
  EXPECT_GE(view->sizeHint().height(), 12 * line);
  // Allows the frame and less than one more line. With a line spacing of 15 and a frame of 1, the
  // height must be from 180 to 196.
  EXPECT_LT(view->sizeHint().height(), 13 * line + 2 * view->frameWidth());

  // The view fills the box inside its padding.
  const QRect inside = console->contentsRect();
  EXPECT_EQ(view->geometry(), inside.adjusted(10, 10, -10, -10));

  QScrollBar* bar = view->verticalScrollBar();
  EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->height(), view->viewport()->height());
  // The viewport's geometry is in the view's coordinates, so the bar's origin is mapped into them
  // before the two are compared.
  EXPECT_GT(bar->mapTo(view, QPoint(0, 0)).x(), view->viewport()->geometry().right());
}

TEST_F(AppLayout, BottomBarCheckLeftUpdateCentredDeleteRight) {
  QWidget* bar = area_of(ui().headful_var);
  QAbstractButton* update = test_support::button(window_.get(), "서버이름만 수정");
  QAbstractButton* remove = test_support::button(window_.get(), "삭제");
  ASSERT_TRUE(update && remove);
  // The update button sits in a widget of its own that fills the space between check box and
  // delete button. It is centred in that space, not in the whole window.
  QWidget* middle = update->parentWidget();
  ASSERT_NE(middle, bar);
  ASSERT_EQ(middle->parentWidget(), bar);

  EXPECT_EQ(ui().headful_var->geometry().left(), 10);
  EXPECT_EQ(remove->geometry().right(), bar->width() - 1 - 10);
  EXPECT_EQ(middle->geometry().left(), ui().headful_var->geometry().right() + 1);
  EXPECT_EQ(middle->geometry().right() + 1, remove->geometry().left());
  // Integer pixels make 1 of difference normal: a button 150 wide at x 125 in a space of 400 has
  // its centre at 199, against 200.
  EXPECT_LE(std::abs(update->geometry().center().x() - middle->width() / 2), 1);
}

TEST_F(AppLayout, WidthsInCharacters) {
  struct Width {
    const char* what;
    QWidget* widget;
    int chars;
  };
  const Width widths[] = {
      {"printer list", ui().ip_cb, 24},
      {"admin id", ui().admin_id_var, 12},
      {"password", ui().admin_pw_var, 12},
      {"target name", ui().target_name_var, 30},
      {"server address", ui().server_ip_var, 30},
      {"update button", test_support::button(window_.get(), "서버이름만 수정"), 18},
      {"delete button", test_support::button(window_.get(), "삭제"), 10},
  };
  const int one = char_width();
  // With a width of 0 the bounds below would collapse to 0 and say nothing about characters.
  ASSERT_GT(one, 0);
  for (const Width& w : widths) {
    SCOPED_TRACE(w.what);
    ASSERT_NE(w.widget, nullptr);
    // Fixed: the width does not follow the window.
    EXPECT_EQ(w.widget->minimumWidth(), w.widget->maximumWidth());
    EXPECT_EQ(w.widget->width(), w.widget->minimumWidth());
    // Room for the characters plus no more than the style's frame and arrow.
    EXPECT_GE(w.widget->width(), w.chars * one);
    // With a character 8 wide, the printer list of 24 must measure from 192 to 224.
    EXPECT_LE(w.widget->width(), w.chars * one + 4 * one);
  }
  // Entries of one kind differ by exactly the characters between them.
  EXPECT_EQ(ui().target_name_var->width() - ui().admin_id_var->width(), 18 * one);
  EXPECT_EQ(ui().server_ip_var->width(), ui().target_name_var->width());
  EXPECT_EQ(ui().admin_pw_var->width(), ui().admin_id_var->width());
  // 18 characters less 10. Subtracting two widgets of one kind cancels the frame, so the
  // difference can be exact.
  EXPECT_EQ(test_support::button(window_.get(), "서버이름만 수정")->width() -
                test_support::button(window_.get(), "삭제")->width(),
            8 * one);
}

TEST_F(AppLayout, PasswordShowsStarsAndPrinterListTakesNoTyping) {
  ui().admin_pw_var->setText(QStringLiteral("p w 한"));
  EXPECT_EQ(ui().admin_pw_var->echoMode(), QLineEdit::Password);
  // One star for each of the five characters, spaces and the Korean syllable included; text()
  // still returns what was entered.
  EXPECT_EQ(ui().admin_pw_var->displayText(), QStringLiteral("*****"));
  EXPECT_EQ(ui().admin_pw_var->text(), QStringLiteral("p w 한"));

  EXPECT_FALSE(ui().ip_cb->isEditable());
  EXPECT_EQ(ui().ip_cb->lineEdit(), nullptr);
  // Typing only searches the choices; text that starts none of them does nothing.
  ui().ip_cb->setFocus();
  // Both choices start with "10.", so no prefix of this text selects one, and the count below
  // shows that none was added.
  test_support::type_text(ui().ip_cb, QStringLiteral("9.9.9.9"));
  EXPECT_EQ(window_->printer_ip_var(), QStringLiteral("10.0.0.7"));
  EXPECT_EQ(ui().ip_cb->count(), 2);
}

TEST_F(AppLayout, LogBoxAloneGrowsWithTheWindow) {
  QWidget* top = area_of(ui().ip_cb);
  QGroupBox* settings = group_box("설정");
  QGroupBox* console = group_box("콘솔(진행/에러 로그)");
  QWidget* bottom = area_of(ui().headful_var);
  // Sizes at the initial 860 x 640, the baseline for both resizes below.
  const QSize top_before = top->size(), settings_before = settings->size(),
              console_before = console->size(), bottom_before = bottom->size();

  window_->resize(1200, 900);
  QCoreApplication::processEvents();
  ASSERT_EQ(window_->size(), QSize(1200, 900));
  // 1200 - 860 = 340 and 900 - 640 = 260: the console takes all the added height, while the
  // settings box gains width only.
  EXPECT_EQ(console->size(), console_before + QSize(340, 260));
  EXPECT_EQ(settings->size(), settings_before + QSize(340, 0));
  EXPECT_EQ(top->height(), top_before.height());
  EXPECT_EQ(bottom->height(), bottom_before.height());
  EXPECT_EQ(ui().log_text->height(), console->contentsRect().height() - 20);

  window_->resize(800, 560);
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->size(), QSize(800, 560));
  // Measured against the initial height, not the enlarged one: 640 - 560 = 80, so shrinking also
  // comes out of the console alone.
  EXPECT_EQ(console->height(), console_before.height() - 80);
}

}  // namespace
