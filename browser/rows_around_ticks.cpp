// The rows around the ticks (LookupRoot::tick_rows and rows_holding): one
// call into the selector engine, which answers with a snapshot of the rows
// (rows_holding waits in the page for one that holds the text). What the rows
// stand for is the caller's to say.
#include "browser/page.hpp"
#include "browser/tab/operation.hpp"
#include "browser/tab/page_session.hpp"

namespace browser {

using detail::Clock;
using detail::json;

namespace {

// The row and tick keys must be there, since at() throws without them; the flags fall back to
// false. Cells and text are read only when hasText is true, so a row without text keeps its cells
// empty.
TickRow tick_row_of(const json& item) {
  TickRow row;
  row.row_key = item.at("row").get<std::string>();
  row.tick_key = item.at("tick").get<std::string>();
  row.ticked = item.value("ticked", false);
  row.holds_rows = item.value("holdsRows", false);
  row.has_text = item.value("hasText", false);
  if (row.has_text) {
    for (const auto& cell : item.at("cells")) row.cells.push_back(cell.get<std::string>());
    row.text = item.at("text").get<std::string>();
    row.cell_with_text = item.value("cellWithText", -1);
  }
  return row;
}

std::vector<TickRow> tick_rows_of(const json& items) {
  std::vector<TickRow> rows;
  for (const auto& item : items) rows.push_back(tick_row_of(item));
  return rows;
}

// How the failures name the elements looked in.
std::string where_of(const Scope& scope, const Selector& base) {
  // With one frame step of CSS iframe#a and an empty base this gives: frame(iframe#a) >> the
  // document.
  std::string where;
  for (const auto& frame : scope.frames) where += "frame(" + describe_selector(frame) + ") >> ";
  return where + (base.empty() ? "the document" : describe_selector(base));
}

}  // namespace

std::vector<TickRow> LookupRoot::tick_rows(const std::string& row_css, const std::string& tick_css,
                                           Ms timeout) const {
  // Fixed once outside the retried lambda, so a further try gets what is left of the timeout and
  // not a new one.
  const auto deadline = Clock::now() + timeout;
  const std::string where = where_of(scope_, base_);
  const std::string doing =
      "looking for rows (" + row_css + ") with a tick (" + tick_css + ") in " + where;
  return detail::translate_failures(doing, timeout, [&] {
    return detail::retrying(deadline, [&] {
      // Looked up inside the lambda, so each run asks for the context again: a number from an
      // earlier run may belong to a document that has since gone.
      const auto context = session_->frames().scope_context(scope_, deadline, true, where);
      const json found = session_->frames().engine_call(
          *context, "tickRows", {selector_to_json(base_), row_css, tick_css}, deadline, true);
      // A reply without a value gives an empty list.
      return tick_rows_of(found.value("value", json::array()));
    });
  });
}

RowsHolding LookupRoot::rows_holding(const std::string& row_css, const std::string& tick_css,
                                     const std::string& text, std::size_t limit, Ms timeout) const {
  const auto deadline = Clock::now() + timeout;
  const std::string where = where_of(scope_, base_);
  // The text is quoted as JSON for the message, and invalid UTF-8 in it is replaced, since dump
  // would otherwise throw before the search starts.
  const std::string doing =
      "looking for rows (" + row_css + ") with a tick (" + tick_css + ") holding " +
      json(text).dump(-1, ' ', false, json::error_handler_t::replace) + " in " + where;
  return detail::translate_failures(doing, timeout, [&] {
    return detail::retrying(deadline, [&] {
      const auto context = session_->frames().scope_context(scope_, deadline, true, where);
      // The page gets the milliseconds left at this run, not the whole timeout: with 5000 allowed
      // and 2000 spent it is told 3000.
      const json found =
          session_->frames().engine_call(*context, "rowsHolding",
                                         {selector_to_json(base_), row_css, tick_css, text, limit,
                                          detail::remaining(deadline).count()},
                                         deadline, true);
      const json& value = found.value("value", json::object());
      RowsHolding rows;
      rows.rows = tick_rows_of(value.value("rows", json::array()));
      // Both counts come from the page and are 0 when it gives none.
      rows.equal_left_out = value.value("equalLeftOut", std::size_t{0});
      rows.others_left_out = value.value("othersLeftOut", std::size_t{0});
      return rows;
    });
  });
}

}  // namespace browser
