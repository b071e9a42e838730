#include "automation/delete_flow.hpp"

#include <exception>

#include "automation/element_steps.hpp"
#include "automation/printer_pages.hpp"

namespace automation {

using namespace std::chrono_literals;

using browser::Role;
using browser::WaitState;

void flow_delete(browser::Page& page, const browser::FrameHandle& work, Log& log,
                 const std::string& target_name, const EntryTicked& on_ticked) {
  select_row_by_name(work, log, target_name, browser::Ms(25000), on_ticked);

  // Armed before the click: the dialog opens while the click is under way.
  page.accept_next_dialog();
  safe_click(work.get_by_role(Role::Link, pages::kDeleteLink), log, "삭제", true, 30000ms);

  const browser::Locator confirm = work.get_by_role(Role::Link, pages::kConfirmLink);
  confirm.wait_for(WaitState::Visible, 30000ms);
  safe_click(confirm, log, "확인(페이지 링크)", true, 30000ms);

  // Optional: the completion wait below decides on its own.
  try {
    safe_click(work.get_by_role(Role::Link, pages::kRefreshLink), log, "새로 고침", true, 15000ms);
  } catch (const std::exception&) {
  }
  wait_completed(work, log);
}

}  // namespace automation
