// LookupRoot::tick_rows: one call into the selector engine, which waits in the
// page and answers with a snapshot of the rows.
#include "browser/operation.hpp"
#include "browser/page.hpp"
#include "browser/page_session.hpp"

namespace browser {

using detail::Clock;
using detail::json;

namespace {

// The keys `row` and `tick` have to be in the item, since at() throws without them. The flags may
// be left out and then count as false.
TickRow tick_row_of(const json& item) {
  TickRow row;
  row.row_key = item.at("row").get<std::string>();
  row.tick_key = item.at("tick").get<std::string>();
  row.ticked = item.value("ticked", false);
  row.container = item.value("container", false);
  row.has_text = item.value("hasText", false);
  // `cells` and `text` are asked for only when the item says it has text, so an item without it
  // may omit them.
  if (row.has_text) {
    for (const auto& cell : item.at("cells")) row.cells.push_back(cell.get<std::string>());
    row.text = item.at("text").get<std::string>();
    row.cell_with_text = item.value("cellWithText", -1);
  }
  return row;
}

}  // namespace

std::vector<TickRow> LookupRoot::tick_rows(const std::string& row_css, const std::string& tick_css,
                                           const std::string& text, Ms timeout) const {
  // Set once, so that all attempts of the retry loop share one time-out.
  const auto deadline = Clock::now() + timeout;
  std::string where;
  for (const auto& frame : scope_.frames) where += "frame(" + describe_selector(frame) + ") >> ";
  where += base_.empty() ? "the document" : describe_selector(base_);
  // Built before the work starts, so that any failure can name it. `replace` keeps invalid UTF-8
  // in `text` from throwing here.
  const std::string doing =
      "looking for rows (" + row_css + ") with a tick (" + tick_css + ")" +
      (text.empty()
           ? std::string()
           : " holding " + json(text).dump(-1, ' ', false, json::error_handler_t::replace)) +
      " in " + where;
  return detail::translate_failures(doing, timeout, [&] {
    return detail::retrying(deadline, [&] {
      const auto context = session_->frames().scope_context(scope_, deadline, true, where);
      // The time left is worked out anew in each attempt, so a retry does not wait the full
      // time-out again.
      const json found = session_->frames().engine_call(
          *context, "tickRows",
          {selector_to_json(base_), row_css, tick_css, text, detail::remaining(deadline).count()},
          deadline, true);
      // Local to the attempt: one cut short leaves no rows behind.
      std::vector<TickRow> rows;
      for (const auto& item : found.value("value", json::array()))
        rows.push_back(tick_row_of(item));
      return rows;
    });
  });
}

}  // namespace browser
