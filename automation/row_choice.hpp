#pragma once
// Which address-book row holds the entry the operator named.
//
// Rows are matched by containment, so the name "scan" also matches "myscan"
// and "scan2", and a layout row that wraps the whole list matches every name.
// Ticking the first such row would edit or delete the wrong entry, so the
// choice is made on all matching rows at once:
//   - only innermost rows count (a row that holds another matching row is
//     layout, not an entry);
//   - a row with a cell whose trimmed text equals the name (case-sensitive)
//     wins, if it is the only one;
//   - otherwise a single row that contains the name is taken;
//   - anything else is ambiguous and fails, naming the rows, so that nothing
//     is ticked.
#include <cstddef>
#include <string>
#include <vector>

namespace automation {

// What the page shows of one row that contains the name.
struct RowSnapshot {
  std::vector<std::string> cells;   // the text of each of its own cells
  std::string text;                 // its whole text
  bool holds_matching_row = false;  // another matching row lies inside it
};

// Returns the index of the chosen row in `rows`. Throws std::runtime_error
// with a Korean message naming the rows when the choice is ambiguous, or when
// `rows` holds no candidate at all.
std::size_t choose_row(const std::vector<RowSnapshot>& rows, const std::string& name);

}  // namespace automation
