/*
 * Picks the one row that a typed name stands for, or throws an error that names the candidates. It
 * works on row snapshots and returns an index into them, ticking nothing itself. Rows reported
 * only as numbers in left_out still count, so a match is judged unique over more than the
 * snapshots given.
 */
#include "automation/row_choice.hpp"

#include <stdexcept>

#include "text/printer_text.hpp"
#include "text/white_space.hpp"

namespace automation {

namespace {

constexpr std::size_t kMaxShownCodePoints = 60;

// The cell that names the row: one equal to the name, else the first that
// contains it, else the row's whole text.
std::string name_cell(const RowSnapshot& row, const std::string& name) {
  for (const std::string& cell : row.cells) {
    if (text_rule::same_text(cell, name)) return cell;
  }
  // The recorded index is checked against both ends, so a negative or outdated one falls through
  // to the row's text.
  if (row.cell_with_name >= 0 && static_cast<std::size_t>(row.cell_with_name) < row.cells.size()) {
    return row.cells[static_cast<std::size_t>(row.cell_with_name)];
  }
  return row.text;
}

// The first of `which` by name, and how many more there are of `count`.
std::string name_rows(const std::vector<RowSnapshot>& rows, const std::vector<std::size_t>& which,
                      std::size_t count, const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < which.size() && i < kMaxNamedRows; ++i) {
    if (i > 0) out += ", ";
    out += "'" + shown_text(name_cell(rows[which[i]], name)) + "'";
  }
  // The remainder comes from count, not which.size(), because left-out rows have no snapshot to
  // name. If the limit were 5, a count of 8 would end in "외 3개".
  if (count > kMaxNamedRows) {
    out += " 외 " + std::to_string(count - kMaxNamedRows) + "개";
  }
  return out;
}

bool has_cell_equal_to(const RowSnapshot& row, const std::string& normalized_name) {
  for (const std::string& cell : row.cells) {
    if (text_rule::normalize(cell) == normalized_name) return true;
  }
  return false;
}

}  // namespace

// White space is collapsed before the cut, so runs of blanks do not use up the length limit.
std::string shown_text(const std::string& text) {
  return text_rule::printer_text(text_rule::normalize(text), kMaxShownCodePoints);
}

RowChoice choose_row(const std::vector<RowSnapshot>& rows, const std::string& name,
                     const RowsLeftOut& left_out) {
  const std::string normalized_name = text_rule::normalize(name);
  std::vector<std::size_t> containing;
  std::vector<std::size_t> exact;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (has_cell_equal_to(rows[i], normalized_name)) exact.push_back(i);
    if (rows[i].contains_name) containing.push_back(i);
  }
  const std::size_t exact_count = exact.size() + left_out.exact;
  // This sum takes left_out.containing to exclude the exact rows; a row counted in both would turn
  // a sole match into an ambiguous one. One containing snapshot with left_out.containing at 2
  // gives 3.
  const std::size_t containing_count = containing.size() + left_out.exact + left_out.containing;
  const auto chosen = [&](const std::vector<std::size_t>& which, bool is_exact) {
    // A row counted but not given cannot be taken.
    if (which.empty()) throw std::logic_error("the only candidate row was left out");
    const std::string cell = name_cell(rows[which.front()], name);
    return RowChoice{which.front(), is_exact, text_rule::normalize(cell), shown_text(cell)};
  };
  // Exact matches are settled first: for "Scan", rows "Scan" and "Scan 2" both contain the name,
  // yet the first is taken.
  if (exact_count == 1) return chosen(exact, true);
  if (exact_count > 1) {
    throw std::runtime_error(
        "이름이 '" + name + "'인 항목이 " + std::to_string(exact_count) +
        "개 있어 대상을 정할 수 없습니다: " + name_rows(rows, exact, exact_count, name) +
        ". 아무것도 체크하지 않았습니다.");
  }
  if (containing_count == 1) return chosen(containing, false);
  if (containing_count == 0) {
    throw std::runtime_error("'" + name + "'을(를) 포함하는 항목을 찾지 못했습니다.");
  }
  throw std::runtime_error(
      "'" + name + "'을(를) 포함하는 항목이 " + std::to_string(containing_count) +
      "개이고 이름이 정확히 같은 항목이 없어 대상을 정할 수 없습니다: " +
      name_rows(rows, containing, containing_count, name) + ". 아무것도 체크하지 않았습니다.");
}

}  // namespace automation
