#include "automation/entry_listing.hpp"

#include "automation/printer_pages.hpp"

namespace automation {

namespace {

// Runs in the page with the list's ticks; the names come back as data.
constexpr char kEntryNamesScript[] = R"JS((ticks) => {
  const norm = (s) => (s || '').replace(/\s+/gu, ' ').trim();
  const shown = (e) => {
    const style = getComputedStyle(e);
    return e.getClientRects().length > 0 && style.visibility !== 'hidden';
  };
  const rows = [];
  for (const tick of ticks) {
    const row = tick.closest('tr');
    if (row && shown(tick) && shown(row) && !rows.includes(row)) rows.push(row);
  }
  const nameColumn = (row) => {
    const table = row.closest('table');
    const head = table && (table.tHead ? table.tHead.rows[0] : null);
    if (!head) return -1;
    return Array.from(head.cells).findIndex((cell) => norm(cell.textContent) === '이름');
  };
  return rows.map((row) => {
    const cells = Array.from(row.cells || []);
    const column = nameColumn(row);
    if (column >= 0 && column < cells.length) return norm(cells[column].textContent);
    const named = cells.find((cell) => norm(cell.textContent) !== '');
    return named ? norm(named.textContent) : '';
  });
})JS";

}  // namespace

std::vector<std::string> read_entry_names(const browser::FrameHandle& work) {
  const browser::Locator list_body = work.locator(pages::kListBodyCss);
  // Without a list body, any tick in a row of the frame; the script keeps
  // only those inside a row.
  const browser::Locator ticks = list_body.count() > 0 ? list_body.locator(pages::kRowTickCss)
                                                       : work.locator(pages::kRowTickCss);
  const nlohmann::json names = ticks.evaluate_all(kEntryNamesScript);
  std::vector<std::string> out;
  for (const auto& name : names) out.push_back(name.get<std::string>());
  return out;
}

std::vector<std::string> run_entry_listing(const std::string& printer_ip,
                                           const std::string& admin_id, const std::string& admin_pw,
                                           bool headful, Log& log, const RunOptions& options) {
  std::vector<std::string> names;
  run_logged_in(printer_ip, admin_id, admin_pw, headful, log, options,
                [&](browser::Page&, const browser::FrameHandle& work, Log& step_log) {
                  names = read_entry_names(work);
                  step_log.log("주소록 항목 " + std::to_string(names.size()) + "개");
                });
  return names;
}

}  // namespace automation
