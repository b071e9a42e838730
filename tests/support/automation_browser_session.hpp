#pragma once
#include "printer_sim/html_escape.hpp"
// One headless Chromium with one context and one page, for tests that drive
// the element steps on pages of their own. Ends the browser when destroyed.
#include <filesystem>
#include <string>
#include <vector>

#include "browser/automation.hpp"
#include "browser/browser.hpp"
#include "browser/page.hpp"

namespace automation_test {

// $TAVEMIR_TEST_BROWSER, else Debian's Chromium.
std::filesystem::path chromium_path();

class BrowserSession {
 public:
  BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  browser::Page& page() { return page_; }
  browser::Browser& browser() { return browser_; }

  // Opens `html` as the whole page (a data: URL; scripts run).
  void open_html(const std::string& html);
  // Opens a page whose only content is a frame named "work" showing
  // `work_html`; work() then reaches it.
  void open_work_html(const std::string& work_html);
  browser::FrameHandle work() const;

 private:
  browser::Automation automation_;
  browser::Browser browser_;
  browser::Context context_;
  browser::Page page_;
};

// Escapes text for HTML content and attribute values.
inline std::string html_escape(const std::string& text) { return printer_sim::escape_html(text); }

// The text content of the first element `locator` matches now ("" if none).
std::string text_of(const browser::Locator& locator);

// Whether each matched check box or radio button is ticked, in document order.
std::vector<bool> checked_states(const browser::Locator& locator);

}  // namespace automation_test
