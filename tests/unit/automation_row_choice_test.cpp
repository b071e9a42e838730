/*
 * Checks how choose_row settles on one table row for a name, or throws when no row or more than
 * one would do. Helpers build row snapshots as the page would report them: the cells, the joined
 * text, whether the name occurs, and in which cell. An exact match beats rows that merely contain
 * the name, and a containing row is taken only when it is the sole one. The error texts are
 * checked as well, since they list the rival rows in shortened form.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "automation/row_choice.hpp"
#include "text/white_space.hpp"

namespace {

using automation::choose_row;
using automation::RowSnapshot;

// Changes A to Z only. The bytes of Korean letters in UTF-8 lie outside that range and stay as
// they are.
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What the page reports of a row of an empty first cell, the name cell and
// a protocol cell, for the name looked for (the engine's containment test,
// which ignores letter case, is stood in for by ASCII folding).
RowSnapshot row(const std::string& name_cell, const std::string& name) {
  // The name sits in cell 1, between an empty cell and the protocol. The joined text leaves out
  // the empty cell, and the last two values mean "name not found" until the search below sets
  // them.
  RowSnapshot r{{"", name_cell, "SMB"}, name_cell + " SMB", false, -1};
  const auto folded = [](const std::string& text) {
    return ascii_lower(text_rule::normalize(text));
  };
  const std::string needle = folded(name);
  // The whole row is searched apart from its cells, because a name can run across two cells and be
  // in neither.
  r.contains_name = folded(r.text).find(needle) != std::string::npos;
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    if (folded(r.cells[i]).find(needle) != std::string::npos) {
      r.cell_with_name = static_cast<int>(i);
      // Keeps the first cell that contains the name; without the break, a later one would replace
      // it.
      break;
    }
  }
  return r;
}

// The snapshots depend on the name, so build them with the same name that is then given to
// choose_row.
std::vector<RowSnapshot> rows(const std::vector<std::string>& name_cells, const std::string& name) {
  std::vector<RowSnapshot> out;
  for (const auto& cell : name_cells) out.push_back(row(cell, name));
  return out;
}

struct ChoiceCase {
  const char* what;
  std::vector<std::string> name_cells;
  std::string name;
  std::size_t expected;
  // False when the row only contains the name, as with "myscan" for "scan".
  bool exact;
  std::string name_cell;  // as the log shows it
};

// Position does not matter: "scan" is picked at index 2 behind "myscan" and "scan2". Letter case
// does: "Scan" is no exact match for "scan", but is accepted as a partial one when no other row
// contains the name.
TEST(ChooseRow, PicksTheOneUnambiguousRow) {
  const ChoiceCase cases[] = {
      {"exact match after longer names", {"myscan", "scan2", "scan"}, "scan", 2, true, "scan"},
      {"exact match first", {"scan", "scan2"}, "scan", 0, true, "scan"},
      {"exact is case-sensitive", {"Scan", "scan"}, "scan", 1, true, "scan"},
      {"cell trimmed with ideographic space", {"scan2", "\u3000 scan \n"}, "scan", 1, true, "scan"},
      {"single partial match kept", {"myscan"}, "scan", 0, false, "myscan"},
      {"case-only twin is a partial match", {"Scan", "홍길동"}, "scan", 0, false, "Scan"},
      {"no-break space inside the cell", {"a\u00A0b", "a b2"}, "a b", 0, true, "a b"},
      {"runs of white space inside", {"영업\u3000 팀", "영업팀"}, "영업 팀", 0, true, "영업 팀"},
      {"zero-width space in the cell", {"sc\u200Ban", "scan2"}, "scan", 0, true, "scan"},
      {"name typed with outer spaces", {"scan2", "scan"}, " scan\u3000", 1, true, "scan"},
      {"Korean name", {"홍길동2", "홍길동"}, "홍길동", 1, true, "홍길동"},
      {"special characters are plain text",
       {"a*b", "a'b\"c[x](y)^$\\"},
       "a'b\"c[x](y)^$\\",
       1,
       true,
       "a'b\"c[x](y)^$\\"},
  };
  for (const auto& c : cases) {
    const auto choice = choose_row(rows(c.name_cells, c.name), c.name);
    EXPECT_EQ(choice.index, c.expected) << c.what;
    EXPECT_EQ(choice.exact, c.exact) << c.what;
    EXPECT_EQ(choice.name_cell, c.name_cell) << c.what;
  }
}

TEST(ChooseRow, RowsWithoutTheNameAreNoCandidates) {
  // A row whose text lacks the name is never taken, even as the only row.
  std::vector<RowSnapshot> book = rows({"홍길동", "myscan"}, "scan");
  // The cell still reads "myscan". Clearing the flag alone must rule the row out, so choose_row
  // relies on what the page reported.
  book[1].contains_name = false;
  EXPECT_THROW(choose_row(book, "scan"), std::runtime_error);
  book = rows({"홍길동", "myscan", "김철수"}, "scan");
  EXPECT_EQ(choose_row(book, "scan").index, 1u);
}

TEST(ChooseRow, PartialMatchAcrossCellsIsNamedByTheRow) {
  // "b c" occurs in "ab cd" but in neither cell, hence the -1. With no cell to quote, the choice
  // shows the row's text.
  RowSnapshot spread{{"ab", "cd"}, "ab cd", true, -1};
  const auto choice = choose_row({spread}, "b c");
  EXPECT_FALSE(choice.exact);
  EXPECT_EQ(choice.name_cell, "ab cd");
}

// The reported cell is 1, "myscan", which only contains the name. The exact match is in cell 2, so
// every cell has to be compared, not just the reported one.
TEST(ChooseRow, ExactMatchInAnyCellOfTheRow) {
  const std::vector<RowSnapshot> book = {
      {{"1", "myscan", "scan"}, "1 myscan scan", true, 1},  // a later cell equals the name
      {{"2", "scan2"}, "2 scan2", true, 1},
  };
  const auto choice = choose_row(book, "scan");
  EXPECT_EQ(choice.index, 0u);
  EXPECT_EQ(choice.name_cell, "scan");
}

struct AmbiguousCase {
  const char* what;
  std::vector<std::string> name_cells;
  std::string name;
  std::vector<std::string> named;  // texts the message must name
};

TEST(ChooseRow, AmbiguityFailsNamingTheRows) {
  const AmbiguousCase cases[] = {
      {"two exact matches", {"scan2", "scan", "scan"}, "scan", {"2개", "'scan', 'scan'"}},
      {"exact matches after normalising", {"a\u00A0b", "a  b"}, "a b", {"2개", "'a b', 'a b'"}},
      {"several partial matches",
       {"myscan", "scan2"},
       "scan",
       {"2개", "'myscan', 'scan2'", "포함"}},
      {"partial matches differing in case", {"Scan", "scan"}, "SCAN", {"'Scan', 'scan'"}},
      {"three partial matches",
       {"scan-a", "scan-b", "scan-c"},
       "scan",
       {"3개", "'scan-a', 'scan-b', 'scan-c'"}},
  };
  for (const auto& c : cases) {
    try {
      choose_row(rows(c.name_cells, c.name), c.name);
      // Reached only if choose_row returned a row, which would mean it picked one of several
      // equals.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      for (const auto& text : c.named) {
        EXPECT_NE(message.find(text), std::string::npos) << c.what << ": " << message;
      }
      // Whatever the kind of ambiguity, the operator must also read that nothing was ticked.
      EXPECT_NE(message.find("아무것도 체크하지 않았습니다"), std::string::npos) << message;
    }
  }
}

// Of 15 rows ten are named and the other 5 only counted. Each cell has over 200 characters, so ten
// uncut names would already pass the limit of 1500 bytes; cut to 60 characters, they stay well
// below it.
TEST(ChooseRow, LongAndManyRowsAreNamedShortly) {
  std::vector<RowSnapshot> book;
  for (int i = 0; i < 15; ++i)
    book.push_back(row("scan" + std::string(200, 'x') + std::to_string(i), "scan"));
  try {
    choose_row(book, "scan");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("15개"), std::string::npos);
    EXPECT_NE(message.find("외 5개"), std::string::npos) << message;
    EXPECT_NE(message.find("…"), std::string::npos);
    EXPECT_LT(message.size(), 1500u);
  }
}

// A long list's page sends only the first rows of each kind and counts the
// rest: the count decides as the rows themselves would.
TEST(ChooseRow, RowsLeftOutCountAsTheRowsGiven) {
  struct LeftOutCase {
    const char* what;
    std::vector<std::string> name_cells;  // the rows given
    automation::RowsLeftOut left_out;
    std::vector<std::string> in_message;  // empty: the first row given is chosen
  };
  // Ten is as many rows as the message names, so with 3 left out it counts 13 and puts just those
  // 3 under "others".
  const std::vector<std::string> ten_partial(10, "myscan");
  // Left-out rows matter only within the winning kind: 40 partial ones do not disturb a single
  // exact row, but one more exact row makes the choice ambiguous.
  const LeftOutCase cases[] = {
      {"one exact row, partial ones left out",
       {"scan", "myscan"},
       {.exact = 0, .containing = 40},
       {}},
      {"exact rows left out", {"scan"}, {.exact = 1, .containing = 0}, {"2개", "'scan'"}},
      {"partial rows left out", ten_partial, {.exact = 0, .containing = 3}, {"13개", "외 3개"}},
      {"one partial row given, more left out",
       {"myscan"},
       {.exact = 0, .containing = 1},
       {"2개", "'myscan'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays empty when a row was chosen, so the comparison after the try block tells success from
    // failure.
    std::string message;
    try {
      const auto choice = choose_row(rows(c.name_cells, "scan"), "scan", c.left_out);
      EXPECT_EQ(choice.index, 0u);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    EXPECT_EQ(message.empty(), c.in_message.empty()) << message;
    for (const auto& text : c.in_message) {
      EXPECT_NE(message.find(text), std::string::npos) << message;
    }
  }
}

// An empty list and a list without the name both throw, so a caller never gets an index that
// points at no row.
TEST(ChooseRow, NoCandidateFails) {
  EXPECT_THROW(choose_row({}, "scan"), std::runtime_error);
  EXPECT_THROW(choose_row(rows({"홍길동"}, "scan"), "scan"), std::runtime_error);
}

// The ellipsis counts towards the 60: 61 characters become 59 plus "…". The Korean letter takes
// three bytes, hence the 59 * 3. The leading line break is trimmed away rather than escaped, while
// control and direction characters inside the text become visible codes.
TEST(ShownText, NormalisesEscapesAndCutsAtSixtyCharacters) {
  EXPECT_EQ(automation::shown_text(" a\u00A0\u3000b "), "a b");
  EXPECT_EQ(automation::shown_text(std::string(60, 'x')), std::string(60, 'x'));
  EXPECT_EQ(automation::shown_text(std::string(61, 'x')), std::string(59, 'x') + "…");
  std::string korean;
  for (int i = 0; i < 61; ++i) korean += "스";
  EXPECT_EQ(automation::shown_text(korean), korean.substr(0, 59 * 3) + "…");
  EXPECT_EQ(automation::shown_text("\n[22:50:00] ✅ 완료\x1b[8m\u202E"),
            "[22:50:00] ✅ 완료\\x1b[8m\\u202e");
}

// The choice names its row twice: whole, for scripts, and as the log shows it.
TEST(ChooseRow, NamesTheChosenRowWholeAndAsShown) {
  // With 75 characters, "scan" lies beyond the cut, so the row is found by its full text and only
  // the shown form is shortened.
  const std::string long_name = std::string(70, 'n') + " scan";
  const std::string hostile = "scan\x1b[8m";
  const std::vector<RowSnapshot> book = {row("\u3000" + long_name + " ", "scan"),
                                         row(hostile, "scan")};
  const auto partial = choose_row({book[0]}, "scan");
  EXPECT_EQ(partial.name, long_name);
  EXPECT_EQ(partial.name_cell, std::string(59, 'n') + "…");
  // The first row is still flagged as containing the name, from the search for "scan", but the
  // exact match wins. The whole name keeps its raw escape byte; only the shown one has it spelled
  // out.
  const auto exact = choose_row(book, hostile);
  EXPECT_EQ(exact.index, 1u);
  EXPECT_EQ(exact.name, hostile);
  EXPECT_EQ(exact.name_cell, "scan\\x1b[8m");
}

}  // namespace
