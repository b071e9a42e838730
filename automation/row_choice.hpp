#pragma once
// Which address-book row holds the entry the operator named.
//
// The candidates are the list's entry rows: visible rows that carry their own
// tick, layout rows around them left out. Texts are compared by the one text
// rule (text/white_space: Unicode white space trimmed and collapsed, letter
// case kept). The same decision holds for every action:
//   - exactly one candidate has a cell equal to the name: that row;
//   - several have: ambiguous, fail naming them;
//   - none has, and exactly one contains the name (as the locators compare,
//     letter case ignored): that row, which the caller reports as a partial
//     match;
//   - several contain it: ambiguous, fail naming them (ten at most).
// An ambiguity fails before anything is ticked.
#include <cstddef>
#include <string>
#include <vector>

namespace automation {

// What the page shows of one candidate row.
struct RowSnapshot {
  std::vector<std::string> cells;  // the text of each of its own cells
  std::string text;                // its whole text
  bool contains_name = false;      // its text contains the name, letter case ignored
  int cell_with_name = -1;         // its first cell that contains the name so, or -1
};

struct RowChoice {
  std::size_t index = 0;  // into the rows given
  bool exact = false;     // a cell equals the name; else the only row containing it
  std::string name;       // the row's name cell, normalised, whole and exact
  std::string name_cell;  // the same as the log shows it (shown_text)
};

// At most this many rows are named in a message; the rest are counted.
inline constexpr std::size_t kMaxNamedRows = 10;

// Candidate rows that were counted but not given, so that a long list need
// not be read whole: they weigh in the decision as the given rows do. Rows of
// a kind are left out only after kMaxNamedRows of that kind were given, the
// first in page order.
struct RowsLeftOut {
  std::size_t exact = 0;       // with a cell equal to the name
  std::size_t containing = 0;  // containing the name, no cell equal to it
};

// Throws std::runtime_error with a Korean message naming the rows when the
// choice is ambiguous, or when no row contains the name at all.
RowChoice choose_row(const std::vector<RowSnapshot>& rows, const std::string& name,
                     const RowsLeftOut& left_out = {});

// How a page's text is shown in log lines and messages: normalised by the
// text rule, made safe as printer text and cut to 60 characters, "…"
// included (text/printer_text).
std::string shown_text(const std::string& text);

}  // namespace automation
