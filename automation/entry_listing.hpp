#pragma once
// Reading the address book's entry names: how an operator finds the exact
// name to give a run. Touches nothing on the printer but the login session.
#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "automation/log.hpp"
#include "browser/page.hpp"

namespace automation {

// The name of each entry row of the loaded address book in `work`, in page
// order. The rows are those the row choice judges (entry_list.hpp) and the
// names are normalised by its text rule, so a name printed here, typed as it
// is, is the exact match the choice looks for. A row's name is its cell
// under the list's heading "이름"; without such a heading, its first cell
// with text that is not a number. Does not wait for rows: call it once the
// list has loaded. Throws browser::Error.
std::vector<std::string> read_entry_names(const browser::FrameHandle& work);

// A whole read-only run over run_logged_in: login, address book, the names,
// logout. Logs "주소록 항목 {n}개". Failures as for run_action.
std::vector<std::string> run_entry_listing(const std::string& printer_ip,
                                           const std::string& admin_id, const std::string& admin_pw,
                                           bool headful, Log& log, const RunOptions& options = {});

}  // namespace automation
