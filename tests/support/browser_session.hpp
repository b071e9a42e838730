#pragma once
// The one way a test gets a real browser: headless Chromium (or
// $TAVEMIR_TEST_BROWSER) with one context and one page, ended with the
// object on every path. BrowserTest is the GoogleTest fixture made of one
// session and a page server; tests that already have a fixture of their own
// (a simulator's) hold a session instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser.hpp"
#include "browser/launcher.hpp"
#include "browser/page.hpp"
#include "tests/support/bounds.hpp"
#include "tests/support/browser_fixture.hpp"

namespace test_support {

class BrowserSession {
 public:
  // Blocks until the browser answers; throws browser::Error if it cannot.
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
  browser::Launcher launcher_;
  browser::Browser browser_;
  browser::Context context_;
  browser::Page page_;
};

class BrowserTest : public ::testing::Test {
 protected:
  browser::Page& page() { return session_.page(); }
  browser::Browser& browser() { return session_.browser(); }

  // Declared first: it outlives the browser that loads its pages.
  PageServer server_;
  BrowserSession session_;
};

// Escapes text for HTML content and attribute values.
std::string html_escape(const std::string& text);

// The text content of the first element `locator` matches now; "<none>"
// when it matches nothing, so that an absent element never passes for an
// empty one.
std::string text_of(const browser::Locator& locator);

// Whether each matched check box or radio button is ticked, in document order.
std::vector<bool> checked_states(const browser::Locator& locator);

}  // namespace test_support
