#include "automation/element_steps.hpp"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/entry_list.hpp"
#include "automation/printer_pages.hpp"
#include "automation/row_choice.hpp"
#include "text/printer_text.hpp"
#include "text/white_space.hpp"

namespace automation {

void safe_click(const browser::Locator& locator, Log& log, const std::string& label, bool force,
                browser::Ms timeout) {
  locator.wait_for(browser::WaitState::Visible, timeout);
  // The click brings the element into view itself, forced or not, just
  // before it measures the element: a scroll of its own here would cost a
  // round of look-ups and change nothing.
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
  if (text_rule::trim_white_space(actual) != text_rule::trim_white_space(value)) {
    throw std::runtime_error(label + " 입력 실패. 현재값='" + text_rule::printer_text(actual) +
                             "' 기대='" + value + "'");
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
    // The time-out stays within, for whoever tells its cause.
    std::throw_with_nested(std::runtime_error("주소록에서 '완료됨'을 확인하지 못했습니다."));
  }
}

namespace {

// One judgement of the rows on the page: the rows as snapshotted (those
// holding the name, and every ticked one) and the one chosen among them.
struct Judgement {
  std::vector<browser::TickRow> rows;
  std::size_t chosen = 0;  // into rows
  RowChoice choice;

  const browser::TickRow& chosen_row() const { return rows[chosen]; }
};

// Throws choose_row's errors when the choice is ambiguous.
Judgement judge(browser::RowsHolding found, const std::string& name) {
  std::vector<RowSnapshot> candidates;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < found.rows.size(); ++i) {
    const browser::TickRow& row = found.rows[i];
    if (!is_entry_row(row) || !row.has_text) continue;
    candidates.push_back({row.cells, row.text, true, row.cell_with_text});
    positions.push_back(i);
  }
  RowChoice choice = choose_row(
      candidates, name, {.exact = found.equal_left_out, .containing = found.others_left_out});
  const std::size_t chosen = positions[choice.index];
  return {std::move(found.rows), chosen, std::move(choice)};
}

// A click whose outcome the next snapshot judges (a browser that is gone
// fails that snapshot).
void click_tick(const browser::Locator& tick, browser::Ms timeout) {
  try {
    tick.click({.timeout = timeout, .force = false});
  } catch (const std::exception&) {
  }
}

// After the tick: the list's only tick must be in the chosen row, and a
// fresh judgement must pick that row again (a list still being drawn, or
// drawn anew under the pointer, may have moved the entry or the tick).
// Otherwise every tick is taken back and the step fails.
void verify_tick(const browser::FrameHandle& work, bool in_list_body, const std::string& name,
                 const browser::TickRow& chosen, browser::Ms timeout,
                 const std::exception_ptr& tick_failure) {
  std::string problem;
  try {
    const Judgement after = judge(rows_holding_name(work, in_list_body, name, timeout), name);
    const browser::TickRow& now = after.chosen_row();
    if (now.row_key != chosen.row_key) {
      problem = "목록이 바뀌어 다른 행이 대상이 되었습니다";
    } else if (!now.ticked) {
      problem = "대상 항목이 체크되지 않았습니다";
    } else {
      for (const browser::TickRow& row : after.rows) {
        if (row.ticked && row.row_key != chosen.row_key) problem = "다른 항목에도 체크가 있습니다";
      }
    }
  } catch (const browser::TimeoutError&) {
    problem = "목록에서 대상 항목이 사라졌습니다";
  } catch (const browser::Error&) {
    throw;
  } catch (const std::runtime_error&) {
    problem = "목록이 바뀌어 대상을 다시 정할 수 없습니다";
  }
  if (problem.empty()) return;

  // Every row, as the tick to take back may be anywhere now.
  std::size_t ticked = 0;
  for (const browser::TickRow& row : entry_rows(work, in_list_body, timeout)) {
    if (!row.ticked) continue;
    ++ticked;
    click_tick(work.pinned(row.tick_key), timeout);
  }
  // Nothing ticked anywhere: the tick itself failed, and says best why.
  if (ticked == 0 && tick_failure) std::rethrow_exception(tick_failure);
  std::size_t left = 0;
  for (const browser::TickRow& row : entry_rows(work, in_list_body, timeout)) {
    if (row.ticked) ++left;
  }
  throw std::runtime_error(
      "'" + name + "' 항목의 체크를 확인하지 못했습니다: " + problem + ". " +
      (left == 0 ? "체크를 모두 해제했으며" : "체크를 모두 해제하지 못했으며") +
      " 더 진행하지 않습니다.");
}

}  // namespace

browser::Locator select_row_by_name(const browser::FrameHandle& work, Log& log,
                                    const std::string& target_name, browser::Ms timeout,
                                    const EntryTicked& on_ticked) {
  log.log("대상 찾기: '" + target_name + "'");
  const bool in_list_body = has_list_body(work);
  const auto rows_now = [&] { return rows_holding_name(work, in_list_body, target_name, timeout); };

  const Judgement first = judge(rows_now(), target_name);
  // Some lists are drawn anew when the pointer first comes over them. Let
  // that happen now, before the judgement that counts, not under the tick.
  try {
    work.pinned(first.chosen_row().tick_key).hover(timeout, true);
  } catch (const std::exception&) {
  }

  const Judgement judged = judge(rows_now(), target_name);
  const browser::TickRow& chosen = judged.chosen_row();
  if (!judged.choice.exact) {
    log.log("대상: '" + judged.choice.name_cell + "' ('" + target_name +
            "'을(를) 포함하는 유일한 항목)");
  }
  log.log("대상 항목: '" + judged.choice.name_cell + "'");

  // Ticks the page had set elsewhere go first: taking back a "select all"
  // afterwards would take ours back too.
  for (const browser::TickRow& row : judged.rows) {
    if (row.ticked && row.row_key != chosen.row_key) click_tick(work.pinned(row.tick_key), timeout);
  }
  std::exception_ptr tick_failure;
  try {
    // Through the judged element itself: a row drawn in its place is never
    // taken for it.
    work.pinned(chosen.tick_key).check(timeout);
  } catch (const std::exception&) {
    tick_failure = std::current_exception();
  }
  verify_tick(work, in_list_body, target_name, chosen, timeout, tick_failure);
  if (on_ticked) on_ticked(judged.choice.name);
  log.log("✅ 대상 체크 완료");
  return work.pinned(chosen.row_key);
}

}  // namespace automation
