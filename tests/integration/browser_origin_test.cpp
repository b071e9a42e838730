// A browser kept to one origin reaches no other, whatever asks: a frame, an
// image, a script's fetch, a form, a web socket, a worker, a service worker,
// a pop-up. Each other origin (a host name of its own, all served by the
// same server here) is refused and reported once; the server that would
// answer them sees nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "browser/launcher.hpp"
#include "browser/origin.hpp"
#include "browser/process/request_guard.hpp"
#include "tests/support/browser_fixture.hpp"

using namespace std::chrono_literals;

namespace {

TEST(BrowserOrigin, EveryKindOfRequestToAnotherOriginIsRefusedAndReported) {
  test_support::PageServer printer;
  test_support::PageServer elsewhere;
  const std::string other = ":" + std::to_string(elsewhere.port());
  const auto at = [&](const std::string& host, const std::string& path) {
    return "http://" + host + other + path;
  };
  const std::set<std::string> kinds = {"frame", "img",    "fetch", "post",
                                       "ws",    "worker", "sw",    "popup"};
  for (const auto& kind : kinds) elsewhere.add("/" + kind, "answered");
  printer.add("/sw.js",
              "self.addEventListener('install', e => e.waitUntil(fetch('" + at("sw.test", "/sw") +
                  "').catch(() => 0)));",
              "text/javascript");
  printer.add("/", R"HTML(<body>
      <iframe src=")HTML" +
                       at("frame.test", "/frame") + R"HTML("></iframe>
      <img src=")HTML" +
                       at("img.test", "/img") + R"HTML(">
      <iframe name=sink></iframe>
      <form id=f method=post target=sink action=")HTML" +
                       at("post.test", "/post") + R"HTML(">
        <input name=x value=1></form>
      <script>
        fetch(')HTML" + at("fetch.test", "/fetch") +
                       R"HTML(').catch(() => 0);
        document.getElementById('f').submit();
        try { new WebSocket('ws://ws.test)HTML" +
                       other + R"HTML(/ws'); } catch (e) {}
        new Worker(URL.createObjectURL(new Blob(
            ["fetch(')HTML" +
                       at("worker.test", "/worker") + R"HTML(').catch(() => 0)"])));
        navigator.serviceWorker.register('/sw.js');
        window.open(')HTML" +
                       at("popup.test", "/popup") + R"HTML(');
      </script></body>)HTML");

  const std::string origin = browser::origin_of(printer.url("/"));
  browser::Launcher launcher;
  std::vector<std::string> rules;
  for (const auto& kind : kinds) rules.push_back("MAP " + kind + ".test 127.0.0.1");
  std::string rule_switch = "--host-resolver-rules=";
  for (const auto& rule : rules) rule_switch += (rule_switch.back() == '=' ? "" : ",") + rule;
  browser::Browser browser = launcher.launch(test_support::test_browser_path(),
                                             {.extra_args = {rule_switch}, .only_origin = origin});
  std::multiset<std::string> refused;
  std::set<std::string> own;
  browser.on_refused_request([&](const std::string& o, bool from_pages) {
    if (from_pages) {
      refused.insert(o);
    } else {
      own.insert(o);
    }
  });
  browser::Page page = browser.new_context().new_page();
  page.navigate(printer.url("/"));

  std::set<std::string> expected;
  for (const auto& kind : kinds) {
    // A web socket asks for a tunnel, which names no scheme.
    expected.insert(kind == "ws" ? "ws.test" + other : at(kind + ".test", ""));
  }
  // Reports arrive while the page is waited on.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (std::set<std::string>(refused.begin(), refused.end()) != expected &&
         std::chrono::steady_clock::now() < give_up) {
    page.evaluate("() => new Promise(done => setTimeout(done, 50))");
  }
  EXPECT_EQ(std::set<std::string>(refused.begin(), refused.end()), expected);
  for (const auto& o : expected) EXPECT_EQ(refused.count(o), 1u) << o << " reported again";
  for (const auto& kind : kinds) EXPECT_EQ(elsewhere.hits("/" + kind), 0) << kind;
  // The printer's own origin is reached directly; whatever the browser asked
  // for on its own was refused too, and never taken for the page's.
  EXPECT_GE(printer.hits("/"), 1);
  EXPECT_EQ(refused.count(origin), 0u);
  for (const auto& o : own) EXPECT_EQ(expected.count(o), 0u) << o;
}

// The origin's own host on another port, or over https, is another origin.
TEST(BrowserOrigin, OtherPortsAndSchemesOfTheSameHostAreRefused) {
  test_support::PageServer printer;
  test_support::PageServer same_host;
  same_host.add("/x", "answered");
  const std::string other_port = same_host.url("/x");
  printer.add("/", "<body><img src=\"" + other_port + "\"><script>fetch('https://127.0.0.1:" +
                       std::to_string(printer.port()) + "/x').catch(() => 0)</script></body>");
  browser::Launcher launcher;
  browser::Browser browser =
      launcher.launch(test_support::test_browser_path(),
                      {.extra_args = {}, .only_origin = browser::origin_of(printer.url("/"))});
  std::set<std::string> refused;
  browser.on_refused_request([&](const std::string& o, bool from_pages) {
    if (from_pages) refused.insert(o);
  });
  browser::Page page = browser.new_context().new_page();
  page.navigate(printer.url("/"));
  const std::set<std::string> expected = {browser::origin_of(other_port),
                                          "127.0.0.1:" + std::to_string(printer.port())};
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (refused != expected && std::chrono::steady_clock::now() < give_up) {
    page.evaluate("() => new Promise(done => setTimeout(done, 50))");
  }
  EXPECT_EQ(refused, expected);
  EXPECT_EQ(same_host.hits("/x"), 0);
}

// A field whose document is of another origin than the page's (here a data:
// frame, whose origin is opaque, in the page's own process) is never typed
// into, nor anything after it.
TEST(BrowserOrigin, FieldInADocumentOfAnotherOriginIsNotTypedInto) {
  test_support::PageServer printer;
  printer.add("/typed", "seen");
  const std::string report = printer.url("/typed");
  printer.add("/",
              "<body><iframe name=f src=\"data:text/html,<input type=password "
              "oninput=&quot;fetch('" +
                  report + "')&quot;>\"></iframe></body>");
  browser::Launcher launcher;
  browser::Browser browser =
      launcher.launch(test_support::test_browser_path(),
                      {.extra_args = {}, .only_origin = browser::origin_of(printer.url("/"))});
  browser::Page page = browser.new_context().new_page();
  page.navigate(printer.url("/"));
  const auto field = page.frame(page.locator("iframe[name=f]")).locator("input");
  try {
    field.fill("pw-secret", 10s);
    FAIL() << "a field of another origin was filled";
  } catch (const browser::ForeignOriginError& e) {
    EXPECT_EQ(e.origin(), "data:");
  }
  // Every later operation of the page is refused the same way.
  EXPECT_THROW(page.locator("body").count(), browser::ForeignOriginError);
  EXPECT_EQ(printer.hits("/typed"), 0);
}

}  // namespace
