// The progress log: standard output and the read-only view, line by line.
#include <ctime>
#include <sstream>

#include <gtest/gtest.h>

#include <QEvent>
#include <QScrollBar>

#include "app/progress_log.hpp"
#include "tests/support/app_window_support.hpp"

namespace {

using app::UILogger;
using test_support::EventCounter;
using test_support::qt_app;

// Today at the given local wall-clock time.
std::chrono::system_clock::time_point local_time(int hour, int minute, int second) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // With -1, mktime works out for itself whether summer time applies at the requested time.
  // Keeping the flag of the current moment could move the result by an hour on a changeover day.
  parts.tm_isdst = -1;
  // The extra 999 ms pin down truncation: 09:05:07.999 has to be stamped 09:05:07, while a logger
  // that rounded to the nearest second would print 09:05:08.
  return std::chrono::system_clock::from_time_t(std::mktime(&parts)) +
         std::chrono::milliseconds(999);
}

// The instant is captured by value, so the clock gives the same answer on repeated calls and the
// expected stamps can be written out as literals.
UILogger::Clock fixed_clock(std::chrono::system_clock::time_point when) {
  return [when] { return when; };
}

TEST(AppProgressLog, WritesTheSameStampedLineToOutputAndView) {
  qt_app();
  QPlainTextEdit view;
  view.setReadOnly(true);
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(9, 5, 7)), out);

  logger.log("✅ 수정 완료(로그아웃 포함)");
  // Leading and trailing spaces belong to the message. With the one space after the stamp, three
  // spaces follow the bracket in the expected text.
  logger.log("  spaces kept  ");

  EXPECT_EQ(out.str(), "[09:05:07] ✅ 수정 완료(로그아웃 포함)\n[09:05:07]   spaces kept  \n");
  // Comparing with the output itself, final newline included, means the view's text ends in a line
  // break too.
  EXPECT_EQ(view.toPlainText().toStdString(), out.str());
}

TEST(AppProgressLog, MessageWithLineBreaksCarriesOneStamp) {
  qt_app();
  QPlainTextEdit view;
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(23, 59, 59)), out);

  logger.log("이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.\nEdge/Chrome 설치 후 다시 실행하세요.");

  const std::string expected =
      "[23:59:59] 이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.\nEdge/Chrome 설치 후 다시 "
      "실행하세요.\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(view.toPlainText().toStdString(), expected);
}

TEST(AppProgressLog, LinesOfTheSameSecondKeepTheirOrder) {
  qt_app();
  QPlainTextEdit view;
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(0, 0, 0)), out);

  // The stamps are identical, so nothing but the order of the calls can keep 0 to 49 in sequence.
  for (int i = 0; i < 50; ++i) logger.log(std::to_string(i));

  std::string expected;
  for (int i = 0; i < 50; ++i) expected += "[00:00:00] " + std::to_string(i) + "\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(view.toPlainText().toStdString(), expected);
}

TEST(AppProgressLog, RealClockStampsLocalTime) {
  qt_app();
  QPlainTextEdit view;
  std::ostringstream out;
  UILogger logger(&view, &std::chrono::system_clock::now, out);
  // The second may tick over while log runs, so the time is taken on both sides of the call and a
  // stamp from either end, or between, is accepted.
  const std::time_t before = std::time(nullptr);
  logger.log("x");
  const std::time_t after = std::time(nullptr);

  // The stamp is the local time of one of the seconds the call spanned.
  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm parts{};
    localtime_r(&t, &parts);
    // The formatted text is 13 characters, "[HH:MM:SS] x" and the newline, so 16 bytes hold it
    // with its terminator.
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "[%H:%M:%S] x\n", &parts);
    matched = matched || out.str() == stamp;
  }
  EXPECT_TRUE(matched) << out.str();
}

TEST(AppProgressLog, ViewIsReadOnlyAfterEveryCallAndIgnoresTyping) {
  qt_app();
  QPlainTextEdit view;
  view.setReadOnly(true);
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(12, 0, 0)), out);

  // Three rounds, because a log call that made the view writable for its own insertion would have
  // to restore the read-only state after each line, not just after the first.
  for (int i = 0; i < 3; ++i) {
    logger.log("line " + std::to_string(i));
    EXPECT_TRUE(view.isReadOnly());
    const QString before = view.toPlainText();
    test_support::type_text(&view, QStringLiteral("typed"));
    test_support::press_key(&view, Qt::Key_Backspace);
    test_support::press_key(&view, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(view.toPlainText(), before);
  }
}

TEST(AppProgressLog, AppendsAtTheEndWhateverTheOperatorSelected) {
  qt_app();
  QPlainTextEdit view;
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(12, 0, 0)), out);
  logger.log("first");
  logger.log("second");

  QTextCursor cursor = view.textCursor();
  // Positions 2 to 5 cover "2:0" in "[12:00:00] first". A logger that inserted through the view's
  // own cursor would overwrite that selection and break the first line.
  cursor.setPosition(2);
  cursor.setPosition(5, QTextCursor::KeepAnchor);  // a selection inside the first line
  view.setTextCursor(cursor);
  logger.log("third");

  EXPECT_EQ(test_support::logged_messages(view), (QStringList{"first", "second", "third"}));
}

TEST(AppProgressLog, ScrollsToTheEnd) {
  qt_app();
  QPlainTextEdit view;
  // The view is kept small and shown so that 200 lines overflow it and the scroll bar gets a real
  // range.
  view.resize(300, 120);
  view.show();
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(12, 0, 0)), out);
  for (int i = 0; i < 200; ++i) logger.log("line " + std::to_string(i));

  QScrollBar* bar = view.verticalScrollBar();
  // With a maximum of 0 the comparison below would hold without any scrolling, so the test stops
  // here in that case.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(0);  // the operator scrolled up; the next line brings the end back
  logger.log("last");
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(AppProgressLog, RedrawsBeforeReturning) {
  qt_app();
  QPlainTextEdit view;
  view.resize(300, 200);
  view.show();
  // The paints caused by showing the window are delivered before the counter is installed, so they
  // are not credited to the log calls.
  QCoreApplication::processEvents();
  EventCounter paints(QEvent::Paint);
  // A scroll area such as QPlainTextEdit draws on its viewport, so the paint events have to be
  // watched there and not on the view.
  view.viewport()->installEventFilter(&paints);
  std::ostringstream out;
  UILogger logger(&view, fixed_clock(local_time(12, 0, 0)), out);

  // No event loop runs between these calls, as during a run.
  for (int i = 1; i <= 3; ++i) {
    logger.log("line " + std::to_string(i));
    // At least i paints after i calls: Qt may paint more often than once per line, but a line that
    // waited for a later redraw would leave the count short.
    EXPECT_GE(paints.count, i) << "line " << i << " was not drawn before log returned";
  }
}

TEST(AppProgressLog, AfterTheViewIsGoneWritesStandardOutputOnly) {
  qt_app();
  // Allocated on the heap so that it can be destroyed while the logger still exists, as when the
  // window closes first.
  auto* view = new QPlainTextEdit;
  std::ostringstream out;
  UILogger logger(view, fixed_clock(local_time(8, 0, 1)), out);
  logger.log("before");
  delete view;

  logger.log("after");
  EXPECT_EQ(out.str(), "[08:00:01] before\n[08:00:01] after\n");
}

TEST(AppProgressLog, DefaultOutputIsStandardOutput) {
  qt_app();
  QPlainTextEdit view;
  UILogger logger(&view, fixed_clock(local_time(7, 6, 5)));
  testing::internal::CaptureStdout();
  logger.log("표준 출력 ❌");
  const std::string captured = testing::internal::GetCapturedStdout();
  EXPECT_EQ(captured, "[07:06:05] 표준 출력 ❌\n");
}

// A stream buffer that refuses every write while `refuse` is set, as a closed
// or missing standard output does.
class SwitchableBuffer : public std::stringbuf {
 public:
  bool refuse = false;

 protected:
  // Returning eof here, or a count of 0 from xsputn, makes the ostream set badbit. Both are
  // overridden because an insertion may reach the buffer by either route.
  int_type overflow(int_type c) override {
    return refuse ? traits_type::eof() : std::stringbuf::overflow(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return refuse ? 0 : std::stringbuf::xsputn(s, n);
  }
};

TEST(AppProgressLog, ARefusedOutputWriteDoesNotSilenceLaterLines) {
  qt_app();
  QPlainTextEdit view;
  SwitchableBuffer buffer;
  std::ostream out(&buffer);
  UILogger logger(&view, fixed_clock(local_time(7, 6, 5)), out);

  buffer.refuse = true;
  logger.log("lost");
  // The stream is still bad after log returns, and an ostream in that state drops further output.
  // The next call therefore has to clear the state before it writes, or "kept" would be lost as
  // well.
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(test_support::logged_messages(view), QStringList{"lost"});  // the view still has it

  buffer.refuse = false;
  logger.log("kept");
  // The refused line is not written again later: the output holds "kept" alone, while the view
  // holds both.
  EXPECT_EQ(buffer.str(), "[07:06:05] kept\n");
  EXPECT_EQ(test_support::logged_messages(view), (QStringList{"lost", "kept"}));
}

}  // namespace
