/*
 * Checks where an installed browser is looked for and which candidate is then taken. The
 * platform's fixed places are compared one by one on Windows and by rules of order elsewhere. The
 * wider Windows search, which adds folders from the environment and App Paths values from the
 * registry, is given a fake PC filled anew for each case, so it is checked on every platform. The
 * last tests put real files in a folder of their own and remove the winner each time, which moves
 * the choice down the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/browser_location.hpp"
#include "tests/support/host_fake_pc.hpp"

namespace {

namespace fs = std::filesystem;
using host::BrowserLocation;

TEST(StandardBrowserLocations, PreferEdgeThenChrome) {
  const auto locations = host::standard_browser_locations();
#ifdef _WIN32
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"edge", R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
      {"edge", R"(C:\Program Files\Microsoft\Edge\Application\msedge.exe)"},
      {"chrome", R"(C:\Program Files\Google\Chrome\Application\chrome.exe)"},
      {"chrome", R"(C:\Program Files (x86)\Google\Chrome\Application\chrome.exe)"},
  };
  // Stops here on a different length, since the loop indexes both lists by the same i.
  ASSERT_EQ(locations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(locations[i].kind, expected[i].first);
    EXPECT_EQ(locations[i].path.string(), expected[i].second);
  }
#else
  const std::vector<std::string> order = {"edge", "chrome", "chromium"};
  // The rank of the place before this one. Ranks may repeat but not fall: edge, edge, chrome gives
  // 0, 0, 1 and passes, while an edge after a chrome gives 0 after 1 and fails.
  std::size_t rank = 0;
  bool debian_chromium = false;
  for (const auto& location : locations) {
    const auto it = std::find(order.begin(), order.end(), location.kind);
    // An unknown kind would get rank 3, and each known kind after it would then fail the order
    // check too, so the test stops at the cause.
    ASSERT_NE(it, order.end()) << location.kind;
    const auto this_rank = static_cast<std::size_t>(it - order.begin());
    EXPECT_GE(this_rank, rank) << location.path << " comes after a less preferred kind";
    rank = this_rank;
    EXPECT_TRUE(location.path.is_absolute()) << location.path;
    if (location.kind == "chromium" && location.path == "/usr/bin/chromium") debian_chromium = true;
  }
  // The order check alone would also pass a list that has no Edge in it.
  EXPECT_EQ(locations.front().kind, "edge");
  EXPECT_TRUE(debian_chromium);
#endif
}

using Places = std::vector<std::pair<std::string, std::string>>;

// The same four places as in the Windows branch above, but compiled everywhere, because the test
// below builds the Windows list on any platform.
const Places kWindowsStandard = {
    {"edge", R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
    {"edge", R"(C:\Program Files\Microsoft\Edge\Application\msedge.exe)"},
    {"chrome", R"(C:\Program Files\Google\Chrome\Application\chrome.exe)"},
    {"chrome", R"(C:\Program Files (x86)\Google\Chrome\Application\chrome.exe)"},
};

// Goes through u8string() because string() on Windows converts to the narrow code page, which may
// have no Korean letters. The bytes are copied one by one, since a std::u8string does not convert
// to a std::string.
Places places_of(const std::vector<BrowserLocation>& locations) {
  Places places;
  for (const auto& location : locations) {
    const std::u8string path = location.path.u8string();
    places.emplace_back(location.kind, std::string(path.begin(), path.end()));
  }
  return places;
}

// Windows' search is built from what the PC says, so its order is checked
// here too; the Windows tests find real files through the real registry.
TEST(WindowsBrowserLocations, StandardThenEnvironmentThenAppPaths) {
  using host::Hive;
  // One App Paths entry: the executable is the last part of the registry key, and the value is the
  // text stored as that key's default value.
  struct AppPath {
    Hive hive;
    const char* executable;
    const char* value;
  };
  struct Case {
    const char* what;
    Places env;
    std::vector<AppPath> app_paths;
    // Only what the search adds behind the four standard places, which are the same in each case.
    Places after_standard;
  };
  // The values are untidy on purpose. A trailing backslash on a folder must not be doubled, and
  // quotes or spaces around an App Paths value must go. Duplicates are found whatever the letter
  // case or the direction of the slashes: "c:\program files" adds nothing to the standard places,
  // and the user's chrome.exe with forward slashes is the one LOCALAPPDATA already gave.
  const std::vector<Case> cases = {
      {"nothing set", {}, {}, {}},
      {"another drive, a user's own Chrome",
       {{"ProgramFiles", R"(D:\Program Files)"},
        {"ProgramFiles(x86)", R"(D:\Program Files (x86)\)"},
        {"LOCALAPPDATA", R"(C:\Users\김민수\AppData\Local)"}},
       {},
       {{"edge", R"(D:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
        {"edge", R"(D:\Program Files\Microsoft\Edge\Application\msedge.exe)"},
        {"edge", R"(C:\Users\김민수\AppData\Local\Microsoft\Edge\Application\msedge.exe)"},
        {"chrome", R"(D:\Program Files\Google\Chrome\Application\chrome.exe)"},
        {"chrome", R"(D:\Program Files (x86)\Google\Chrome\Application\chrome.exe)"},
        {"chrome", R"(C:\Users\김민수\AppData\Local\Google\Chrome\Application\chrome.exe)"}}},
      {"App Paths: Edge before Chrome, machine before user",
       {},
       {{Hive::CurrentUser, "chrome.exe", R"(E:\cu\chrome.exe)"},
        {Hive::LocalMachine, "chrome.exe", R"("E:\lm\chrome.exe")"},
        {Hive::CurrentUser, "msedge.exe", R"(E:\cu\msedge.exe)"},
        {Hive::LocalMachine, "msedge.exe", R"(  E:\lm\msedge.exe )"}},
       {{"edge", R"(E:\lm\msedge.exe)"},
        {"edge", R"(E:\cu\msedge.exe)"},
        {"chrome", R"(E:\lm\chrome.exe)"},
        {"chrome", R"(E:\cu\chrome.exe)"}}},
      {"a path already listed is not listed again",
       {{"ProgramFiles", R"(c:\program files)"},
        {"ProgramFiles(x86)", R"(C:\Program Files (x86))"},
        {"LOCALAPPDATA", R"(C:\Users\kim\AppData\Local)"}},
       {{Hive::LocalMachine, "msedge.exe",
         R"("C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe")"},
        {Hive::CurrentUser, "chrome.exe",
         R"(C:/Users/kim/AppData/Local/Google/Chrome/Application/chrome.exe)"},
        {Hive::LocalMachine, "chrome.exe", R"(F:\Chrome\chrome.exe)"}},
       {{"edge", R"(C:\Users\kim\AppData\Local\Microsoft\Edge\Application\msedge.exe)"},
        {"chrome", R"(C:\Users\kim\AppData\Local\Google\Chrome\Application\chrome.exe)"},
        {"chrome", R"(F:\Chrome\chrome.exe)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new PC for each case, so that no variable or registry value is left from the one before.
    test_support::FakePc pc;
    for (const auto& [name, value] : c.env) pc.set_env(name, value);
    for (const AppPath& entry : c.app_paths) {
      // The empty value name means the key's default value, which is where App Paths keeps the
      // path of the executable.
      pc.set_text(
          entry.hive,
          std::string(R"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\)") + entry.executable,
          "", entry.value);
    }
    Places expected = kWindowsStandard;
    expected.insert(expected.end(), c.after_standard.begin(), c.after_standard.end());
    EXPECT_EQ(places_of(host::windows_browser_locations(pc.lookup())), expected);
#ifndef _WIN32
    // No Windows paths elsewhere, whatever the environment says.
    EXPECT_EQ(places_of(host::system_browser_locations(pc.lookup())),
              places_of(host::standard_browser_locations()));
#endif
  }
}

// Each test gets a folder with its own name in it, so tests of this fixture do not see each
// other's files.
class FindSystemBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("host-browser-location-" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // Runs after a failed ASSERT as well, so files that a test had not yet removed go with the
  // folder.
  void TearDown() override { fs::remove_all(dir_); }
  // The stream sets no execute permission on the file, and the search must find it all the same.
  fs::path make_file(const std::string& name) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n";
    return path;
  }
  fs::path dir_;
};

TEST_F(FindSystemBrowser, FirstExistingCandidateWins) {
  // Neither this file nor its folder is ever made, so the search has to step over a first
  // candidate that does not exist.
  const fs::path edge_x86 = dir_ / "edge-x86" / "msedge";
  const fs::path edge = make_file("msedge");
  const fs::path chrome = make_file("chrome");
  const fs::path chrome_x86 = make_file("chrome-x86");
  const std::vector<BrowserLocation> all = {
      {"edge", edge_x86}, {"edge", edge}, {"chrome", chrome}, {"chrome", chrome_x86}};

  auto found = host::find_system_browser(all);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, "edge");
  EXPECT_EQ(found->path, edge);

  // From here on each removal takes away the present winner, and the next file in the list must be
  // found: chrome after edge, then chrome-x86, then nothing.
  fs::remove(edge);
  found = host::find_system_browser(all);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, "chrome");
  EXPECT_EQ(found->path, chrome);

  fs::remove(chrome);
  found = host::find_system_browser(all);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, chrome_x86);

  fs::remove(chrome_x86);
  EXPECT_FALSE(host::find_system_browser(all));
  // An empty list is no error: it gives the same empty result as a list of files that are all
  // gone.
  EXPECT_FALSE(host::find_system_browser({}));
}

}  // namespace
