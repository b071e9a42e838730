/*
 * Reads one name per entry row of the loaded address book. run_entry_listing gives run_logged_in a
 * callback that calls read_entry_names and logs how many names came back; the names leave the
 * callback through a captured local vector.
 */
#include "automation/entry_listing.hpp"

#include "automation/entry_list.hpp"
#include "automation/printer_pages.hpp"
#include "text/white_space.hpp"

namespace automation {

using namespace std::chrono_literals;

namespace {

constexpr char kNameHeading[] = "이름";

// Only ASCII digits count: "00012" is a number, while "", "-1" and "1 2" are not.
bool is_number(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::vector<std::string> read_entry_names(const browser::FrameHandle& work) {
  const bool in_list_body = has_list_body(work);
  const browser::Locator tables =
      in_list_body ? work.locator(pages::kListBodyCss) : work.locator("table");
  const int name_column = tables.header_column(kNameHeading);
  std::vector<std::string> names;
  for (const browser::TickRow& row : entry_rows(work, in_list_body, 25000ms)) {
    if (!is_entry_row(row)) continue;
    std::string name;
    // A row shorter than the heading's column also takes the fallback: with name_column 2, a row
    // of two cells has no index 2 and is scanned instead.
    if (name_column >= 0 && static_cast<std::size_t>(name_column) < row.cells.size()) {
      name = text_rule::normalize(row.cells[static_cast<std::size_t>(name_column)]);
    } else {
      for (const std::string& cell : row.cells) {
        std::string normalized = text_rule::normalize(cell);
        // Cells "", "00012", "Scan room" give "Scan room".
        if (!normalized.empty() && !is_number(normalized)) {
          name = std::move(normalized);
          break;
        }
      }
    }
    // A row without a usable cell adds an empty name, so the result keeps one element per entry
    // row.
    names.push_back(std::move(name));
  }
  return names;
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
