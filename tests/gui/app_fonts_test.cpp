// Every text the window shows has a glyph in the fonts Qt picks for it, so the
// Korean labels render as letters, not as empty boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

#include "tests/support/app_window_support.hpp"

namespace {

using test_support::qt_app;

// The characters of `text` that the font (with Qt's fallbacks) draws as the
// missing-glyph box.
QString missing_glyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int missing = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) ++missing;
    }
  }
  return missing == 0 ? QString() : text;
}

TEST(AppFonts, EveryTextOfTheWindowHasItsGlyphs) {
  qt_app();
  auto boxes = std::make_shared<test_support::RecordingBoxes>();
  app::App window(test_support::fake_services("10.1.2.3", {"10.0.0.7"}, boxes));

  QList<QPair<QString, QFont>> texts;
  for (QLabel* label : window.findChildren<QLabel*>()) texts.append({label->text(), label->font()});
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    texts.append({button->text(), button->font()});
  }
  for (QGroupBox* box : window.findChildren<QGroupBox*>())
    texts.append({box->title(), box->font()});
  const QFont log_font = test_support::widgets(window).log_text->font();
  for (const char* line : {"프린터 IP 목록: 10.0.0.7", "========== 실행 시작(삭제) ==========",
                           "주의: 로그아웃 클릭 실패(이미 로그아웃일 수 있음)"}) {
    texts.append({QString::fromUtf8(line), log_font});
  }
  ASSERT_GE(texts.size(), 11);

  for (const auto& [text, font] : texts) {
    EXPECT_EQ(missing_glyphs(text, font), QString())
        << "no glyph for part of: " << text.toStdString();
  }
}

TEST(AppFonts, TheCheckCanFail) {
  qt_app();
  // A private-use code point no installed font draws.
  EXPECT_FALSE(missing_glyphs(QString(QChar(0xE83A)), QFont()).isEmpty());
}

}  // namespace
