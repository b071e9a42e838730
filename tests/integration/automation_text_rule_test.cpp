// The shared table of text cases against the selector engine in real
// Chromium, and against the C++ side on the very text the engine reads out of
// each markup: the two halves of the one text rule must agree on every case.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/browser_session.hpp"
#include "tests/support/text_cases.hpp"
#include "text/white_space.hpp"

namespace {

using nlohmann::json;
using test_support::BrowserSession;

// For each case: the text the engine reads out of an element holding it (as
// a row's snapshot reads it), the engine's normal form, and its exact and
// partial verdict on each needle; and whether a lookup by text (get_by_text,
// exact or not) finds the element or one inside it.
constexpr char kRunCases[] = R"JS((cases) => {
  const engine = globalThis.__tavemir;
  const box = document.getElementById('box');
  const found = (needle, exact) => engine.query([{kind: 'text', value: needle, exact}])
      .some((el) => box.contains(el));
  return cases.map((c) => {
    if (c.markup) box.innerHTML = c.text; else box.textContent = c.text;
    const raw = engine.elementText(box);
    return {
      raw,
      normalized: engine.normalize(raw),
      equal: c.needles.map((n) => engine.matches(n, true, raw)),
      contains: c.needles.map((n) => engine.matches(n, false, raw)),
      foundExact: c.needles.map((n) => found(n, true)),
      found: c.needles.map((n) => found(n, false)),
    };
  });
})JS";

TEST(TextRule, EngineAndCppAgreeOnTheSharedTable) {
  BrowserSession session;
  session.open_html("<!DOCTYPE html><meta charset='utf-8'><div id='box'></div>");
  json cases = json::array();
  for (const auto& c : test_support::text_rule_cases()) {
    json needles = json::array();
    for (const auto& needle : c.needles) needles.push_back(needle.text);
    cases.push_back({{"text", c.text}, {"markup", c.markup}, {"needles", needles}});
  }
  const json results = session.page().evaluate(kRunCases, cases);
  ASSERT_EQ(results.size(), test_support::text_rule_cases().size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto& c = test_support::text_rule_cases()[i];
    const auto& r = results[i];
    SCOPED_TRACE(c.what);
    const std::string raw = r.at("raw").get<std::string>();
    EXPECT_EQ(r.at("normalized").get<std::string>(), c.normalized) << "engine";
    EXPECT_EQ(text_rule::normalize(raw), c.normalized) << "C++ on the engine's text";
    for (std::size_t n = 0; n < c.needles.size(); ++n) {
      const auto& needle = c.needles[n];
      EXPECT_EQ(r.at("equal")[n].get<bool>(), needle.equal) << "engine, exact: " << needle.text;
      EXPECT_EQ(text_rule::same_text(raw, needle.text), needle.equal) << "C++: " << needle.text;
      EXPECT_EQ(r.at("contains")[n].get<bool>(), needle.contains) << "engine: " << needle.text;
      EXPECT_EQ(r.at("foundExact")[n].get<bool>(), needle.equal)
          << "by text, exact: " << needle.text;
      EXPECT_EQ(r.at("found")[n].get<bool>(), needle.contains) << "by text: " << needle.text;
    }
  }
}

// Text and role lookups reach into open shadow roots, with the same rule.
TEST(TextRule, LookupsSearchOpenShadowRoots) {
  BrowserSession session;
  session.open_html(
      "<!DOCTYPE html><meta charset='utf-8'><p>앞</p><div id='open'></div><div id='closed'></div>"
      "<script>"
      "document.getElementById('open').attachShadow({mode: 'open'}).innerHTML ="
      "  '<span>새로<br>고침</span><a href=\"#\">주소\\u200B록</a>';"
      "document.getElementById('closed').attachShadow({mode: 'closed'}).innerHTML ="
      "  '<span>닫힌 그림자</span>';"
      "</script>");
  auto& page = session.page();
  const auto in_shadow = [](const browser::Locator& locator) {
    return locator.evaluate_all("(els) => els.map((e) => e.getRootNode() instanceof ShadowRoot)");
  };
  EXPECT_EQ(in_shadow(page.get_by_text("새로 고침", true)), json::array({true}));
  EXPECT_EQ(in_shadow(page.get_by_role(browser::Role::Link, "주소록", true)), json::array({true}));
  EXPECT_EQ(page.get_by_text("닫힌 그림자").count(), 0);
  page.get_by_text("새로 고침").wait_for(browser::WaitState::Visible, std::chrono::seconds(5));
}

}  // namespace
