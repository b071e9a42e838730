#include "automation/login_refusal.hpp"

#include <algorithm>
#include <vector>

#include "text/printer_text.hpp"
#include "text/white_space.hpp"

namespace automation {
namespace {

constexpr char kRefusalHint[] =
    "로그인 실패로 보입니다: 로그인 화면이 그대로입니다(ID/비밀번호 확인)";

// More than the hint shows, so that masking and shortening see whole words; a
// bound, so that a huge page does not travel whole.
constexpr int kTextFetchLimit = 2000;

std::optional<std::string> login_form_text(const browser::LookupRoot& root) {
  // Nothing when no password field is visible: the login form has gone.
  return root.locator("input[type='password']").text_outside_form(kTextFetchLimit);
}

}  // namespace

std::string mask_password(std::string page_text, const std::string& password) {
  // Longest first, so that a shorter form inside a longer one leaves nothing
  // behind; one pass, so that "***" is never masked again.
  std::vector<std::string> forms{password, text_rule::trim_white_space(password),
                                 text_rule::normalize(password)};
  std::sort(forms.begin(), forms.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::erase_if(forms, [](const std::string& form) { return form.empty(); });
  if (forms.empty()) return page_text;
  std::string out;
  for (std::size_t at = 0; at < page_text.size();) {
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const std::string& f) {
      return page_text.compare(at, f.size(), f) == 0;
    });
    if (form != forms.end()) {
      out += "***";
      at += form->size();
    } else {
      out += page_text[at++];
    }
  }
  return out;
}

std::optional<std::string> report_refused_login(const browser::Page& page,
                                                const browser::FrameHandle& work, Log& log,
                                                const std::string& password) noexcept {
  try {
    std::optional<std::string> text = login_form_text(page);
    if (!text) text = login_form_text(work);
    if (!text) return std::nullopt;
    const std::string shown =
        text_rule::printer_text(mask_password(std::move(*text), password), kRefusalTextLimit);
    std::string line = kRefusalHint;
    if (!shown.empty()) line += " 화면: " + shown;
    log.log(line);
    return line;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace automation
