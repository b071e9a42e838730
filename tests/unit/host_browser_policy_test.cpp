// Which browser a run may drive when policy bars one: the decision on a PC of
// the test's own (off Windows there is no registry to read).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/browser_location.hpp"
#include "host/browser_policy.hpp"
#include "tests/support/host_fake_pc.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/unit/host_browser_policy_cases.hpp"

namespace {

namespace fs = std::filesystem;
using host::BrowserLocation;
using host::Hive;
using test_cases::policy_key;
using test_support::FakePc;

// The content is of no account, the file only has to exist. The temporary stream has closed it by
// the end of the statement.
void install(const fs::path& path) {
  std::ofstream(path) << "stand-in";
}

// Meant for "edge" and "chrome" only: policy_key() gives Chrome's key for any kind other than
// "edge", so barring "chromium" would bar Chrome.
void bar(FakePc& pc, const std::string& kind) {
  pc.set_dword(Hive::LocalMachine, policy_key(kind), test_cases::kRemoteDebugging, 0);
}

TEST(BarredByPolicy, EachValueOfEitherHiveMachineFirst) {
  for (const auto& policy : test_cases::policy_cases()) {
    for (const std::string kind : {"edge", "chrome"}) {
      SCOPED_TRACE(std::string(policy.what) + ", " + kind);
      FakePc pc;
      // The machine's value beats the user's only where both set the same one: remote debugging 1
      // over 0 allows. Different values are judged separately, so the machine's remote debugging 1
      // does not lift the user's developer tools 2.
      for (const auto& value : policy.values) {
        pc.set_dword(value.hive, policy_key(kind), value.name, value.data);
      }
      EXPECT_EQ(host::barred_by_policy(kind, pc.lookup()), policy.barred);
      // The other browser's policy is its own.
      EXPECT_FALSE(host::barred_by_policy(kind == "edge" ? "chrome" : "edge", pc.lookup()));
      // Neither browser's key applies to Chromium, so no value in the table bars it.
      EXPECT_FALSE(host::barred_by_policy("chromium", pc.lookup()));
    }
  }
}

TEST(ChooseBrowser, FirstInstalledThatPolicyAllows) {
  struct Case {
    std::set<std::string> installed;
    std::set<std::string> barred;
    const char* chosen;  // a kind, or the failure's text
  };
  const char* const kNotFound = host::kBrowserNotFoundMessage;
  const char* const kBarred = host::kBrowserBarredMessage;
  // A browser that is barred but not installed does not count: with nothing installed and Edge
  // barred the failure is "not found", and the text about policy is for runs where a browser was
  // there and could not be used. Chromium is taken even when both others are barred.
  const std::vector<Case> cases = {
      {{"edge", "chrome"}, {}, "edge"},
      {{"edge", "chrome"}, {"edge"}, "chrome"},
      {{"edge", "chrome"}, {"chrome"}, "edge"},
      {{"edge", "chrome"}, {"edge", "chrome"}, kBarred},
      {{"edge"}, {"edge"}, kBarred},
      {{"chrome"}, {"chrome"}, kBarred},
      {{"chrome"}, {"edge"}, "chrome"},
      {{"edge", "chromium"}, {"edge", "chrome"}, "chromium"},
      {{}, {"edge"}, kNotFound},
      {{}, {}, kNotFound},
  };
  for (const Case& c : cases) {
    std::string trace = "installed:";
    for (const auto& kind : c.installed) trace += " " + kind;
    trace += "; barred:";
    for (const auto& kind : c.barred) trace += " " + kind;
    SCOPED_TRACE(trace);
    test_support::TempDir dir;
    std::vector<BrowserLocation> candidates;
    // All three are candidates in each case, in order of preference, and only the installed ones
    // get a file. The choice therefore has to pass over a candidate that does not exist as well as
    // a barred one.
    for (const std::string kind : {"edge", "chrome", "chromium"}) {
      candidates.push_back({kind, dir.path() / kind});
      if (c.installed.count(kind) != 0) install(dir.path() / kind);
    }
    FakePc pc;
    for (const auto& kind : c.barred) bar(pc, kind);
    // Either way out is checked against the same field. A browser returned where a failure was
    // expected does not match the failure's text, and an exception where a browser was expected
    // does not match its kind, so neither can pass unnoticed.
    try {
      const BrowserLocation chosen = host::choose_browser(candidates, pc.lookup());
      EXPECT_EQ(chosen.kind, c.chosen);
      EXPECT_EQ(chosen.path, dir.path() / chosen.kind);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.chosen);
    }
  }
}

}  // namespace

namespace {

// A proxy policy overrides the switches that keep a run on its printer: the
// run says so before it starts.
TEST(ProxyPolicy, AnyProxyPolicyOfEitherHiveIsNamed) {
  using host::proxy_policy;
  for (const std::string kind : {"edge", "chrome"}) {
    SCOPED_TRACE(kind);
    FakePc none;
    // An empty text, not an error, means that no proxy policy is set.
    EXPECT_EQ(proxy_policy(kind, none.lookup()), "");
    for (const char* name : {"ProxyMode", "ProxyServer", "ProxyPacUrl", "ProxySettings"}) {
      for (const Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
        FakePc pc;
        // Even "direct" is reported: it is enough that the value is set, whatever it says.
        pc.set_text(hive, policy_key(kind), name, "direct");
        EXPECT_EQ(proxy_policy(kind, pc.lookup()), name);
        EXPECT_EQ(proxy_policy(kind == "edge" ? "chrome" : "edge", pc.lookup()), "");
        EXPECT_EQ(proxy_policy("chromium", pc.lookup()), "");
      }
    }
    FakePc mode;
    // Set as a number, unlike the four text values above, so it has to be looked up as a DWORD.
    // Its 0 counts as set.
    mode.set_dword(Hive::CurrentUser, policy_key(kind), "ProxyServerMode", 0);
    EXPECT_EQ(proxy_policy(kind, mode.lookup()), "ProxyServerMode");
  }
}

}  // namespace
