#include "automation/update_flow.hpp"

#include <exception>

#include "automation/element_steps.hpp"
#include "automation/printer_pages.hpp"

namespace automation {

using namespace std::chrono_literals;

using browser::Role;
using browser::WaitState;

void flow_update_server_only(browser::Page& page, const browser::FrameHandle& work, Log& log,
                             const std::string& target_name, const std::string& new_server_ip,
                             const EntryTicked& on_ticked) {
  select_row_by_name(work, log, target_name, browser::Ms(25000), on_ticked);
  safe_click(work.get_by_role(Role::Link, pages::kChangeLink), log, "변경", true);

  work.get_by_role(Role::Checkbox, pages::kFolderDestinationCheckbox).check();
  log.log("체크: 폴더 수신처");
  safe_click(work.get_by_role(Role::Button, pages::kNextButton), log, "다음으로 이동(수신처)",
             true);

  // The protocol screen differs between models: some need SMB clicked
  // before FTP can be chosen, some offer FTP only as a radio button.
  try {
    safe_click(work.locator(pages::kFolderFormCss).get_by_text(pages::kSmbText), log,
               "SMB(프로토콜 화면)", true, 8000ms);
  } catch (const std::exception&) {
  }
  try {
    safe_click(work.get_by_text(pages::kFtpText, true), log, "FTP(프로토콜 확정)", true, 15000ms);
  } catch (const std::exception&) {
    try {
      work.get_by_role(Role::Radio, pages::kFtpRadio).check();
      log.log("체크: FTP 라디오(fallback)");
    } catch (const std::exception&) {
      // The server name below is filled on whatever screen shows.
    }
  }

  fill_and_verify(work.locator(pages::kServerNameInputCss).first(), new_server_ip, log,
                  "서버 이름(필수)");
  click_next_accept_dialog_then_confirm_button(page, work, log);

  // Required: without the reloaded list the change cannot be taken as done.
  safe_click(work.get_by_role(Role::Link, pages::kRefreshLink), log, "새로 고침", true, 15000ms);
  wait_completed(work, log);
}

void click_next_accept_dialog_then_confirm_button(browser::Page& page,
                                                  const browser::FrameHandle& work, Log& log) {
  // Armed before the click: the dialog opens while the click is under way.
  page.accept_next_dialog();
  safe_click(work.get_by_role(Role::Button, pages::kNextButton), log, "다음으로 이동", true,
             30000ms);
  const browser::Locator confirm = work.get_by_role(Role::Button, pages::kConfirmButton);
  confirm.wait_for(WaitState::Visible, 30000ms);
  safe_click(confirm, log, "확인(페이지 버튼)", true, 30000ms);
}

}  // namespace automation
