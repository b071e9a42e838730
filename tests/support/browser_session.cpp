/*
 * Loads test pages into one browser page and reads back what it shows. Pages travel as data: URLs,
 * so no server is needed, and small scripts run in the page return element text and tick states.
 */
#include "tests/support/browser_session.hpp"

#include <cstdio>

#include "printer_sim/html_escape.hpp"

namespace test_support {

namespace {

std::string percent_encode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the closing null: a space becomes %20, and é, two bytes
      // in UTF-8, becomes %C3%A9.
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

}  // namespace

// Each member is made from the one before it, so their declaration order in the class matters.
BrowserSession::BrowserSession()
    : browser_(launcher_.launch(test_browser_path())),
      context_(browser_.new_context()),
      page_(context_.new_page()) {}

void BrowserSession::open_html(const std::string& html) {
  page_.navigate("data:text/html;charset=utf-8," + percent_encode(html));
}

void BrowserSession::open_work_html(const std::string& work_html) {
  // Unescaped, the first double quote in `work_html` would end the srcdoc attribute.
  open_html(
      "<!DOCTYPE html><html><body style='margin:0'>"
      "<iframe name='work' style='width:1000px;height:700px;border:0' srcdoc=\"" +
      html_escape(work_html) + "\"></iframe></body></html>");
}

browser::FrameHandle BrowserSession::work() const {
  return page_.frame(page_.locator("iframe[name='work'], frame[name='work']"));
}

std::string html_escape(const std::string& text) {
  return printer_sim::escape_html(text);
}

std::string text_of(const browser::Locator& locator) {
  const auto result =
      locator.evaluate_all("(elements) => elements.length ? elements[0].textContent : '<none>'");
  return result.is_string() ? result.get<std::string>() : std::string();
}

std::vector<bool> checked_states(const browser::Locator& locator) {
  // The double negation turns a missing `checked` property into false, so get<bool>() finds a
  // boolean.
  const auto result = locator.evaluate_all("(elements) => elements.map((e) => !!e.checked)");
  std::vector<bool> states;
  for (const auto& value : result) states.push_back(value.get<bool>());
  return states;
}

}  // namespace test_support
