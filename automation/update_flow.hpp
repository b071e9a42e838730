#pragma once
// The action "update": set the FTP server name of one address-book entry.
//
// Runs after login with the address book loaded in `work`; leaves it reloaded
// and complete. Blocks for as long as the steps' time-outs allow; every
// failure passes to the caller unchanged (browser::TimeoutError for
// time-outs). Nothing is saved on the printer before the confirmation button
// is clicked.
#include <string>

#include "automation/element_steps.hpp"
#include "automation/log.hpp"
#include "browser/page.hpp"

namespace automation {

// Ticks the entry, opens it, ticks its folder destination, selects FTP (SMB
// first, then FTP, both optional), fills and verifies the server name,
// confirms, and reloads the list (required).
// `on_ticked` as for select_row_by_name.
void flow_update_server_only(browser::Page& page, const browser::FrameHandle& work, Log& log,
                             const std::string& target_name, const std::string& new_server_ip,
                             const EntryTicked& on_ticked = {});

// Arms acceptance of the next browser dialog, clicks "다음으로 이동", then
// waits for the button "확인" (30 s) and clicks it.
void click_next_accept_dialog_then_confirm_button(browser::Page& page,
                                                  const browser::FrameHandle& work, Log& log);

}  // namespace automation
