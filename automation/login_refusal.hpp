#pragma once
// A refused login looks, from the automation's side, like a slow printer: the
// page after the login button never comes and a wait times out. This tells the
// two apart for the operator, after the fact.
#include <optional>
#include <string>

#include "automation/log.hpp"
#include "browser/page.hpp"

namespace automation {

// The longest page text the hint carries, in characters.
inline constexpr std::size_t kRefusalTextLimit = 100;

// Looks for a visible password field in the page's main document, then in
// `work`. If one is there, the login form is still shown: logs
// "로그인 실패로 보입니다: 로그인 화면이 그대로입니다(ID/비밀번호 확인)", followed by
// " 화면: {text}" where text is the visible text of that document outside the
// form that holds the field (where printers put their refusal), white space
// collapsed, `password` masked (mask_password), made safe as printer text and
// shortened to kRefusalTextLimit characters (text/printer_text). Returns the
// line logged, or nothing when no login form shows. Never throws: a page that
// cannot be read logs nothing. Blocks for a few page round trips.
std::optional<std::string> report_refused_login(const browser::Page& page,
                                                const browser::FrameHandle& work, Log& log,
                                                const std::string& password) noexcept;

// `page_text` with "***" wherever `password` appears: as typed, and as the
// page text rule would show it (trimmed, white space runs collapsed), since
// a page's text is read by that rule. An empty password masks nothing.
std::string mask_password(std::string page_text, const std::string& password);

}  // namespace automation
