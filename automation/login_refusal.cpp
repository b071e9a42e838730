#include "automation/login_refusal.hpp"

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

void mask(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
}

}  // namespace

std::string shorten_text(const std::string& text, std::size_t limit) {
  if (limit == 0) return {};
  std::size_t characters = 0;
  std::size_t cut = std::string::npos;  // byte offset after limit - 1 characters
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation
    if (characters + 1 == limit) cut = i;
    if (++characters > limit) return text.substr(0, cut) + "…";
  }
  return text;
}

std::optional<std::string> report_refused_login(const browser::Page& page,
                                                const browser::FrameHandle& work, Log& log,
                                                const std::string& password) noexcept {
  try {
    std::optional<std::string> text = login_form_text(page);
    if (!text) text = login_form_text(work);
    if (!text) return std::nullopt;
    mask(*text, password);
    std::string line = kRefusalHint;
    if (!text->empty()) line += " 화면: " + shorten_text(*text, kRefusalTextLimit);
    log.log(line);
    return line;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace automation
