/*
 * Looks up the address book's rows either inside the list body or in the whole work frame. The
 * caller passes in which of the two applies, so a single answer from has_list_body can govern
 * several lookups. entry_rows hands back layout rows as well, so its callers drop them with
 * is_entry_row, as list_entry_names does here.
 */
#include "automation/entry_list.hpp"

#include "automation/printer_pages.hpp"
#include "automation/row_choice.hpp"
#include "text/white_space.hpp"

namespace automation {

bool has_list_body(const browser::FrameHandle& work) {
  return work.locator(pages::kListBodyCss).count() > 0;
}

std::vector<browser::TickRow> entry_rows(const browser::FrameHandle& work, bool in_list_body,
                                         browser::Ms timeout) {
  if (in_list_body) {
    return work.locator(pages::kListBodyCss).tick_rows(pages::kRowCss, pages::kRowTickCss, timeout);
  }
  return work.tick_rows(pages::kRowCss, pages::kRowTickCss, timeout);
}

browser::RowsHolding rows_holding_name(const browser::FrameHandle& work, bool in_list_body,
                                       const std::string& name, browser::Ms timeout) {
  if (in_list_body) {
    return work.locator(pages::kListBodyCss)
        .rows_holding(pages::kRowCss, pages::kRowTickCss, name, kMaxNamedRows, timeout);
  }
  return work.rows_holding(pages::kRowCss, pages::kRowTickCss, name, kMaxNamedRows, timeout);
}

std::vector<ListedEntry> list_entry_names(const browser::FrameHandle& work, browser::Ms timeout) {
  std::vector<ListedEntry> entries;
  for (const browser::TickRow& row : entry_rows(work, has_list_body(work), timeout)) {
    if (!is_entry_row(row)) continue;
    ListedEntry entry;
    for (const std::string& cell : row.cells) {
      std::string normalized = text_rule::normalize(cell);
      // Dropping blank cells means an index into entry.cells is not a column number.
      if (!normalized.empty()) entry.cells.push_back(std::move(normalized));
    }
    // A row whose cells are all blank is still added, with no cells.
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace automation
