#pragma once
// The address book's entry rows, as the row choice (select_row_by_name) sees
// them: the visible rows of the list body (of the whole work frame when the
// page has no list body) that carry their own check box or radio button.
#include <chrono>
#include <string>
#include <vector>

#include "browser/page.hpp"

namespace automation {

// Whether the work frame shows a list body now; does not wait.
bool has_list_body(const browser::FrameHandle& work);

// A row that holds other rows with a tick is layout around the entries, not
// an entry: the entries are the innermost rows.
inline bool is_entry_row(const browser::TickRow& row) {
  return !row.holds_rows;
}

// Every row, looked for in the list body or in the whole frame, layout rows
// included (is_entry_row tells them apart); returns at once.
std::vector<browser::TickRow> entry_rows(const browser::FrameHandle& work, bool in_list_body,
                                         browser::Ms timeout);

// The rows that a choice of `name` (row_choice.hpp) needs, looked for in the
// same place: those that contain it (the first kMaxNamedRows of each kind,
// the others counted) and every ticked row. Blocks until a row that is no
// layout row contains the name (letter case ignored), up to `timeout`, then
// throws browser::TimeoutError.
browser::RowsHolding rows_holding_name(const browser::FrameHandle& work, bool in_list_body,
                                       const std::string& name, browser::Ms timeout);

struct ListedEntry {
  // Its cells' texts, normalised by the text rule (text/white_space), empty
  // cells left out: the texts that a typed name is compared with.
  std::vector<std::string> cells;
};

// Every entry row of the loaded address book in `work`, in page order. Does
// not wait for rows: call it once the list has loaded (wait_completed).
// Throws browser::Error (TimeoutError when the frame does not show within
// `timeout`).
std::vector<ListedEntry> list_entry_names(const browser::FrameHandle& work,
                                          browser::Ms timeout = browser::Ms(25000));

}  // namespace automation
