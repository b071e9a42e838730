// Trimming of operator input and the server address format.
#include <gtest/gtest.h>

#include <QString>

#include "app/dotted_quad.hpp"
#include "app/white_space.hpp"

namespace {

QString from_code_point(char32_t code_point) {
  return QString::fromUcs4(&code_point, 1);
}

// Every code point that Unicode gives the White_Space property.
constexpr char32_t kWhiteSpace[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                    0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                    0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                    0x2029, 0x202F, 0x205F, 0x3000};

TEST(AppTrim, RemovesEveryUnicodeWhiteSpaceAtBothEndsAndKeepsItInside) {
  for (char32_t space : kWhiteSpace) {
    const QString s = from_code_point(space);
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(space));
    EXPECT_EQ(app::trim_white_space(s + s + "10.0.0.1" + s), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(app::trim_white_space("a" + s + "b"), "a" + s + "b");
    EXPECT_EQ(app::trim_white_space(s), QString());
  }
}

TEST(AppTrim, KeepsCharactersThatOnlyLookEmpty) {
  // Zero-width space, byte-order mark, word joiner and the Mongolian vowel
  // separator are not white space in Unicode's sense.
  for (char32_t other : {char32_t{0x200B}, char32_t{0xFEFF}, char32_t{0x2060}, char32_t{0x180E}}) {
    const QString s = from_code_point(other);
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(other));
    EXPECT_EQ(app::trim_white_space(s + "x" + s), s + "x" + s);
  }
}

TEST(AppTrim, MixedRunsAndEmptyText) {
  EXPECT_EQ(app::trim_white_space(QString::fromUtf8("\t\u3000 스캔 폴더 \u00a0\r\n")),
            QString::fromUtf8("스캔 폴더"));
  EXPECT_EQ(app::trim_white_space(QString()), QString());
}

TEST(AppDottedQuad, Table) {
  struct Case {
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"10.0.0.1", true},
      {"192.168.100.254", true},
      {"999.1.1.1", true},  // octets are not range-checked
      {"300.1.1.1", true},
      {"0.0.0.0", true},
      {"10.0.0", false},
      {"10.0.0.1.5", false},
      {"1234.1.1.1", false},
      {"10..0.1", false},
      {"10.0.0.", false},
      {".10.0.0.1", false},
      {"a.b.c.d", false},
      {"10.0.0.1 ", false},  // the caller trims; the pattern does not
      {" 10.0.0.1", false},
      {"10.0.0.1\n", false},
      {"10.0.0.1:8080", false},
      {"printer.local", false},
      {"", false},
      {"\xef\xbc\x91\x30.0.0.1", false},  // a full-width digit one
      {"\xd9\xa1\x30.0.0.1", false},      // an Arabic-Indic digit one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::is_dotted_quad(QString::fromUtf8(c.text)), c.matches) << '"' << c.text << '"';
  }
}

}  // namespace
