#include "automation/login_refusal.hpp"

namespace automation {
namespace {

constexpr char kRefusalHint[] =
    "로그인 실패로 보입니다: 로그인 화면이 그대로입니다(ID/비밀번호 확인)";

// More than the hint shows, so that masking and shortening see whole words; a
// bound, so that a huge page does not travel whole.
constexpr int kTextFetchLimit = 2000;

// Given the password fields of a document: null when none is visible, else
// the document's visible text outside the form of the first visible field.
// Hidden copies of a text (display:none, visibility:hidden, zero size) do not
// count, nor script and style contents.
constexpr char kFormPageText[] = R"js((fields, limit) => {
  const shown = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.display === 'none' || style.visibility === 'hidden') return false;
    }
    return element.getClientRects().length > 0;
  };
  const field = fields.find(shown);
  if (!field) return null;
  const form = field.form || field.closest('form') || field;
  const doc = field.ownerDocument;
  const walker = doc.createTreeWalker(doc.body || doc.documentElement, NodeFilter.SHOW_TEXT);
  const parts = [];
  let length = 0;
  for (let node = walker.nextNode(); node && length < limit; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!parent || form.contains(node)) continue;
    if (parent.closest('script, style, noscript, template, title')) continue;
    const text = node.data.replace(/\s+/gu, ' ').trim();
    if (!text || !shown(parent)) continue;
    parts.push(text);
    length += text.length + 1;
  }
  return parts.join(' ').replace(/\s+/gu, ' ').trim().slice(0, limit);
})js";

std::optional<std::string> login_form_text(const browser::LookupRoot& root) {
  const nlohmann::json found =
      root.locator("input[type='password']").evaluate_all(kFormPageText, kTextFetchLimit);
  if (!found.is_string()) return std::nullopt;
  return found.get<std::string>();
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
