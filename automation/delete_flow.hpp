#pragma once
// The action "delete": remove one address-book entry. The operator has
// confirmed it already; the flow asks nothing.
//
// Runs after login with the address book loaded in `work`; leaves it
// complete. Blocks for as long as the steps' time-outs allow; every failure
// passes to the caller unchanged (browser::TimeoutError for time-outs).
#include <string>

#include "automation/element_steps.hpp"
#include "automation/log.hpp"
#include "browser/page.hpp"

namespace automation {

// Ticks the entry, arms acceptance of the next browser dialog, clicks "삭제",
// waits for the link "확인" (30 s) and clicks it, reloads the list (optional)
// and waits for it to complete. `on_ticked` as for select_row_by_name.
void flow_delete(browser::Page& page, const browser::FrameHandle& work, Log& log,
                 const std::string& target_name, const EntryTicked& on_ticked = {});

}  // namespace automation
