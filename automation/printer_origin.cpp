/*
 * Derives the origin of the printer's entry address and words the message for a page that led to
 * another one.
 */
#include "automation/printer_origin.hpp"

#include <stdexcept>

#include "automation/printer_pages.hpp"
#include "browser/origin.hpp"
#include "text/printer_text.hpp"

namespace automation {

std::string printer_origin(const std::string& printer_ip) {
  auto origin = browser::origin_of(pages::entry_url(printer_ip));
  // Callers therefore never receive an empty origin.
  if (origin.empty()) throw std::runtime_error("프린터 주소가 올바르지 않습니다: " + printer_ip);
  return origin;
}

std::string led_away_message(const std::string& led_to, const std::string& printer_origin) {
  // The browser writes origins escaped; what the page chose stays data all
  // the same.
  const std::string foreign = text_rule::printer_text(led_to);
  // All three conditions must hold: https on a different host, or a run already on https, gets the
  // general message below.
  if (browser::origin_scheme(foreign) == "https" &&
      browser::origin_scheme(printer_origin) == "http" &&
      browser::origin_host(foreign) == browser::origin_host(printer_origin)) {
    return "프린터가 HTTPS 연결을 요구합니다: " + foreign;
  }
  return "프린터 페이지가 다른 주소로 이동하려 했습니다: " + foreign +
         " (그 주소에는 로그인 정보와 변경을 보내지 않았습니다)";
}

}  // namespace automation
