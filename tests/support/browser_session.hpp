#pragma once
// A browser, a context and a page for one test, ended with the test.
#include <gtest/gtest.h>

#include <optional>

#include "browser/automation.hpp"
#include "tests/support/browser_fixture.hpp"

namespace test_support {

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_.emplace(automation_.launch(test_browser_path()));
    context_.emplace(browser_->new_context());
    page_.emplace(context_->new_page());
  }
  void TearDown() override { automation_.stop(); }

  browser::Page& page() { return *page_; }
  browser::Browser& browser() { return *browser_; }

  PageServer server_;
  browser::Automation automation_;
  std::optional<browser::Browser> browser_;
  std::optional<browser::Context> context_;
  std::optional<browser::Page> page_;
};

// The text of the first element the locator finds now, or "<none>".
inline std::string text_of(const browser::Locator& locator) {
  const auto value = locator.evaluate_all("(els) => els.length ? els[0].textContent : '<none>'");
  return value.get<std::string>();
}

}  // namespace test_support
