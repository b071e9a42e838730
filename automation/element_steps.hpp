#pragma once
// The steps through which the automation touches the printer's pages wherever
// a click, an entry or a wait has to hold: fixed time-outs, scrolling, one
// forced retry and read-back checks, each success reported on the log.
//
// All of them block the calling thread for at most the time-outs stated.
// Time-outs throw browser::TimeoutError; other failures of the browser throw
// browser::Error; the steps' own failures throw std::runtime_error with a
// Korean message.
#include <chrono>
#include <functional>
#include <string>

#include "automation/log.hpp"
#include "browser/page.hpp"

namespace automation {

// Waits for the element (visible), scrolls it into view (failure ignored),
// clicks it with `force`; if that click fails, clicks once more with force
// on. Logs "클릭: {label}", with " (force)" or " (force-retry)" as the case
// may be. Throws the wait's error without clicking if the element does not
// show, or the second click's error. A first click that was sent but never
// confirmed (browser::InputNotAcknowledged) is not retried: it may have
// acted. Blocks up to four times `timeout`.
void safe_click(const browser::Locator& locator, Log& log, const std::string& label,
                bool force = false, browser::Ms timeout = browser::Ms(25000));

// Types `value` into the input and reads it back: waits for it (visible,
// `timeout`), scrolls (failure ignored), clicks, fills, presses Tab (failure
// ignored) and compares the value read back with `value`, both trimmed.
// Throws std::runtime_error "{label} 입력 실패. 현재값='{actual}'
// 기대='{expected}'" when they differ (an unreadable value counts as empty;
// the page's value is quoted as printer text, text/printer_text).
void fill_and_verify(const browser::Locator& locator, const std::string& value, Log& log,
                     const std::string& label, browser::Ms timeout = browser::Ms(25000));

// Waits until the address book in `work` has loaded: first for the text
// "완료됨", then, if it does not show within `timeout`, for the list body.
// Throws std::runtime_error "주소록에서 '완료됨'을 확인하지 못했습니다." when
// neither shows, with the last wait's TimeoutError nested in it
// (std::throw_with_nested); blocks up to twice `timeout`.
void wait_completed(const browser::FrameHandle& work, Log& log,
                    browser::Ms timeout = browser::Ms(40000));

// Ticks the address-book entry named `target_name` and returns its row.
// Candidates are the visible rows of the list body (of the whole frame when
// there is no list body yet) that carry their own tick; the choice follows
// choose_row (row_choice.hpp), the same for every action. Logs the entry
// taken ("대상 항목: '{name}'", after "대상: ..." for a partial match), ticks
// it through the very element judged, takes back ticks the page had set
// elsewhere, and verifies on a fresh snapshot that the only tick is in the
// row a new judgement picks; if not, takes every tick back and throws a
// Korean std::runtime_error. Ambiguity throws before anything is ticked.
// Waits up to `timeout` for a row that contains the name (TimeoutError), and
// up to `timeout` for each of the hover, the tick and the checks. Once the
// tick is verified, calls `on_ticked` (if set) with the entry's name whole
// (RowChoice::name); what it throws passes to the caller.
using EntryTicked = std::function<void(const std::string& name)>;
browser::Locator select_row_by_name(const browser::FrameHandle& work, Log& log,
                                    const std::string& target_name,
                                    browser::Ms timeout = browser::Ms(25000),
                                    const EntryTicked& on_ticked = {});

}  // namespace automation
