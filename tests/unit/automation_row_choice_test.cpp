#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "automation/row_choice.hpp"

namespace {

using automation::choose_row;
using automation::RowSnapshot;

RowSnapshot row(const std::string& name, bool holds = false) {
  return {{"", name, "SMB"}, name + " SMB", holds};
}

struct ChoiceCase {
  const char* what;
  std::vector<RowSnapshot> rows;
  std::string name;
  std::size_t expected;
};

TEST(ChooseRow, PicksTheOneUnambiguousRow) {
  const ChoiceCase cases[] = {
      {"exact match after longer names", {row("myscan"), row("scan2"), row("scan")}, "scan", 2},
      {"exact match first", {row("scan"), row("scan2")}, "scan", 0},
      {"exact is case-sensitive", {row("Scan"), row("scan")}, "scan", 1},
      {"cell trimmed with ideographic space", {row("scan2"), row("\u3000 scan \n")}, "scan", 1},
      {"single partial match kept", {row("myscan")}, "scan", 0},
      {"layout row holding rows is not a candidate",
       {row("scan2 scan", true), row("scan2"), row("scan")},
       "scan",
       2},
      {"layout row around a single partial match", {row("myscan", true), row("myscan")}, "scan", 1},
      {"Korean name", {row("홍길동2"), row("홍길동")}, "홍길동", 1},
      {"special characters are plain text",
       {row("a*b"), row("a'b\"c[x](y)^$\\")},
       "a'b\"c[x](y)^$\\",
       1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_row(c.rows, c.name), c.expected) << c.what;
  }
}

TEST(ChooseRow, ExactMatchInAnyCellOfTheRow) {
  const std::vector<RowSnapshot> rows = {
      {{"1", "myscan", "scan"}, "1 myscan scan", false},  // a later cell equals the name
      {{"2", "scan2"}, "2 scan2", false},
  };
  EXPECT_EQ(choose_row(rows, "scan"), 0u);
}

struct AmbiguousCase {
  const char* what;
  std::vector<RowSnapshot> rows;
  std::string name;
  std::vector<std::string> named;  // texts the message must name
};

TEST(ChooseRow, AmbiguityFailsNamingTheRows) {
  const AmbiguousCase cases[] = {
      {"two exact matches",
       {row("scan2"), row("scan"), row("scan")},
       "scan",
       {"2개", "'scan', 'scan'"}},
      {"several partial matches",
       {row("myscan"), row("scan2")},
       "scan",
       {"2개", "'myscan', 'scan2'", "포함"}},
      {"partial matches differing in case", {row("Scan"), row("scan")}, "SCAN", {"'Scan', 'scan'"}},
      {"three partial matches",
       {row("scan-a"), row("scan-b"), row("scan-c")},
       "scan",
       {"3개", "'scan-a', 'scan-b', 'scan-c'"}},
  };
  for (const auto& c : cases) {
    try {
      choose_row(c.rows, c.name);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      for (const auto& text : c.named) {
        EXPECT_NE(message.find(text), std::string::npos) << c.what << ": " << message;
      }
      EXPECT_NE(message.find("아무것도 체크하지 않았습니다"), std::string::npos) << message;
    }
  }
}

TEST(ChooseRow, LongAndManyRowsAreNamedShortly) {
  std::vector<RowSnapshot> rows;
  for (int i = 0; i < 15; ++i)
    rows.push_back(row("scan" + std::string(200, 'x') + std::to_string(i)));
  try {
    choose_row(rows, "scan");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("15개"), std::string::npos);
    EXPECT_NE(message.find("외 5개"), std::string::npos) << message;
    EXPECT_NE(message.find("…"), std::string::npos);
    EXPECT_LT(message.size(), 1500u);
  }
}

TEST(ChooseRow, NoCandidateFails) {
  EXPECT_THROW(choose_row({}, "scan"), std::runtime_error);
  EXPECT_THROW(choose_row({row("scan", true)}, "scan"), std::runtime_error);
}

}  // namespace
