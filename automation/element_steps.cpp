#include "automation/element_steps.hpp"

#include <exception>
#include <stdexcept>
#include <vector>

#include "automation/printer_pages.hpp"
#include "automation/row_choice.hpp"
#include "automation/text_trim.hpp"

namespace automation {

void safe_click(const browser::Locator& locator, Log& log, const std::string& label, bool force,
                browser::Ms timeout) {
  locator.wait_for(browser::WaitState::Visible, timeout);
  try {
    locator.scroll_into_view_if_needed(timeout);
  } catch (const std::exception&) {
    // A page that cannot scroll may still take the click.
  }
  bool clicked = false;
  try {
    locator.click({.timeout = timeout, .force = force});
    clicked = true;
  } catch (const browser::InputNotAcknowledged&) {
    // The click went out and may have acted (a submit): clicking again could
    // do it twice.
    throw;
  } catch (const std::exception&) {
    // Printer pages often cover their links with layout elements; a forced
    // click goes through them.
  }
  if (clicked) {
    log.log("클릭: " + label + (force ? " (force)" : ""));
    return;
  }
  locator.click({.timeout = timeout, .force = true});
  log.log("클릭: " + label + " (force-retry)");
}

void fill_and_verify(const browser::Locator& locator, const std::string& value, Log& log,
                     const std::string& label, browser::Ms timeout) {
  locator.wait_for(browser::WaitState::Visible, timeout);
  try {
    locator.scroll_into_view_if_needed(timeout);
  } catch (const std::exception&) {
  }
  locator.click();
  locator.fill(value);
  try {
    // Leaving the field runs the page's own change handlers, which may
    // rewrite the value; the read-back must see their result.
    locator.page().press("Tab");
  } catch (const std::exception&) {
  }
  std::string actual;
  try {
    actual = locator.input_value();
  } catch (const std::exception&) {
    actual.clear();
  }
  if (trim_white_space(actual) != trim_white_space(value)) {
    throw std::runtime_error(label + " 입력 실패. 현재값='" + actual + "' 기대='" + value + "'");
  }
  log.log("✅ " + label + " 입력 OK");
}

void wait_completed(const browser::FrameHandle& work, Log& log, browser::Ms timeout) {
  log.log("대기: '완료됨'...");
  try {
    work.get_by_text(pages::kCompletedText).wait_for(browser::WaitState::Visible, timeout);
    log.log("✅ '완료됨' 감지");
    return;
  } catch (const browser::TimeoutError&) {
    // Some models never show the status text; a visible list will do. Only a
    // time-out means that: a browser that is gone is reported as such.
  }
  try {
    work.locator(pages::kListBodyCss).wait_for(browser::WaitState::Visible, timeout);
    log.log("✅ 주소록 목록 테이블 감지(완료됨 fallback)");
    return;
  } catch (const browser::TimeoutError&) {
  }
  throw std::runtime_error("주소록에서 '완료됨'을 확인하지 못했습니다.");
}

namespace {

// For each matched row: its own cells' texts, its text, and whether another
// matched row lies inside it. Runs in the page; the elements come as data.
constexpr char kRowSnapshotScript[] = R"JS((rows) => rows.map((row) => ({
  cells: Array.from(row.cells || [], (cell) => cell.textContent || ''),
  text: row.textContent || '',
  holds: rows.some((other) => other !== row && row.contains(other)),
})))JS";

std::vector<RowSnapshot> snapshot_rows(const browser::Locator& rows) {
  const nlohmann::json result = rows.evaluate_all(kRowSnapshotScript);
  std::vector<RowSnapshot> snapshots;
  if (!result.is_array()) return snapshots;
  for (const auto& item : result) {
    RowSnapshot row;
    for (const auto& cell : item.at("cells")) row.cells.push_back(cell.get<std::string>());
    row.text = item.at("text").get<std::string>();
    row.holds_matching_row = item.at("holds").get<bool>();
    snapshots.push_back(std::move(row));
  }
  return snapshots;
}

}  // namespace

browser::Locator select_row_by_name(const browser::FrameHandle& work, Log& log,
                                    const std::string& target_name, browser::Ms timeout) {
  log.log("대상 찾기: '" + target_name + "'");
  const browser::Locator list_body = work.locator(pages::kListBodyCss);
  const browser::Locator rows = list_body.count() > 0
                                    ? list_body.locator(pages::kRowCss).filter_has_text(target_name)
                                    : work.locator(pages::kRowCss).filter_has_text(target_name);
  rows.wait_for(browser::WaitState::Visible, timeout);
  const std::size_t chosen = choose_row(snapshot_rows(rows), target_name);
  const browser::Locator row = rows.nth(static_cast<int>(chosen));
  const browser::Locator tick = row.locator(pages::kRowTickCss).first();
  tick.wait_for(browser::WaitState::Visible, timeout);
  tick.check();
  log.log("✅ 대상 체크 완료");
  return row;
}

}  // namespace automation
