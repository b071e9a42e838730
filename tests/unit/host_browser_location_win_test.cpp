// Where Edge and Chrome are looked for on Windows, and what their policy
// lets a run do, through the real file system, environment and registry.
// The Wine prefix is shared by tests that run two at a time: besides the four
// standard places (the one test that needs them), files go to a folder of the
// test's own, the environment is the test process's, and registry values to
// a private key beneath HKCU that stands for both hives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/browser_location.hpp"
#include "host/browser_policy.hpp"
#include "host/windows_registry.hpp"
#include "platform/wide_text.hpp"
#include "tests/unit/host_browser_policy_cases.hpp"
#include "tests/windows/registry_fixture.hpp"
#include "tests/windows/windows_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using host::BrowserLocation;
using host::Hive;
using test_cases::policy_key;
using test_support::PrivateRegistry;
using test_support::StandIns;

// The path is wide text because it is compared with wstring() and handed to the Windows API
// without conversion.
struct Place {
  const char* kind;
  const wchar_t* path;
};

// In the order of the search. The tests below use the index as the rank: kPlaces[i + 1] is the
// place that wins once kPlaces[i] is gone.
const Place kPlaces[] = {
    {"edge", L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"},
    {"edge", L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"},
    {"chrome", L"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
    {"chrome", L"C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"},
};

// True for a folder as well, and false whenever the attributes cannot be read, whatever the
// reason.
bool file_exists(const wchar_t* path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// A null place means that no browser may be found. The search is called without candidates, so it
// goes through the PC's own places.
void expect_found(const Place* place) {
  const auto found = host::find_system_browser();
  if (place == nullptr) {
    // The message is evaluated only when the check fails, and then found does hold a value.
    EXPECT_FALSE(found) << found->path;
    return;
  }
  // Leaves only this helper, not the test that called it, but that is enough to keep the lines
  // below from reading an empty result.
  ASSERT_TRUE(found) << "nothing found; expected " << fs::path(place->path);
  EXPECT_EQ(found->kind, place->kind);
  EXPECT_EQ(found->path.wstring(), place->path);
}

// Stand-in browsers put in place for the scope, with the folders they needed.
class InstalledStandIns {
 public:
  // A copy would remove the same files a second time, at the end of its own scope. Declaring these
  // also takes away the implicit default constructor, hence the one below.
  InstalledStandIns(const InstalledStandIns&) = delete;
  InstalledStandIns& operator=(const InstalledStandIns&) = delete;
  InstalledStandIns() = default;
  // Goes backwards, so that a file is gone before its folder and an inner folder before the outer
  // one. fs::remove takes only an empty folder, so one that has since got other content stays.
  // With the error code nothing is thrown from the destructor, and a file already uninstalled is
  // no error.
  ~InstalledStandIns() {
    std::error_code ignored;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ignored);
  }
  // Notes only the folders it had to make itself, so a folder that was there before is never
  // removed.
  void install(const fs::path& file) {
    std::vector<fs::path> missing;
    // Climbs until a folder exists and puts each one found on the way in front, so the list runs
    // from the outermost inwards. With only C:\Program Files there, Chrome's file gives Google,
    // Chrome, Application, the order in which they can be created.
    for (fs::path dir = file.parent_path(); !fs::exists(dir); dir = dir.parent_path()) {
      missing.insert(missing.begin(), dir);
    }
    for (const auto& dir : missing) {
      fs::create_directory(dir);
      // Noted at once and not after the loop: should the next step throw, the destructor still
      // knows this folder.
      made_.push_back(dir);
    }
    std::ofstream(file) << "stand-in";
    made_.push_back(file);
  }
  // Leaves the folders in place, and the file in the list, where its second removal does no harm.
  void uninstall(const fs::path& file) { fs::remove(file); }

 private:
  std::vector<fs::path> made_;
};

// Edge before Chrome, Edge's "(x86)" folder first, Chrome's last.
TEST(FindSystemBrowserWin, StandardPlacesAreTriedInOrder) {
  if (!test_support::running_under_wine()) {
    // A real machine's browsers stay untouched: the first one installed wins.
    const Place* first = nullptr;
    for (const auto& place : kPlaces) {
      if (file_exists(place.path)) {
        first = &place;
        break;
      }
    }
    expect_found(first);
    return;
  }
  // The tests' own Wine prefix: install stand-ins from the last place to the
  // first, each new one winning, then take them away again in that order.
  for (const auto& place : kPlaces) {
    // Checked before anything is installed, since the steps below begin by expecting that no
    // browser is found.
    ASSERT_FALSE(file_exists(place.path))
        << fs::path(place.path) << " is left over in the Wine prefix; remove it";
  }
  InstalledStandIns installed;
  expect_found(nullptr);
  // Going from 3 down to 0, each new file has a better rank than all those already there, so it
  // must win although the others remain.
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(i);
    installed.install(kPlaces[i].path);
    expect_found(&kPlaces[i]);
  }
  // With place 0 gone, place 1 wins, and so on. After place 3 nothing is left, which the null
  // pointer stands for.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    installed.uninstall(kPlaces[i].path);
    expect_found(i < 3 ? &kPlaces[i + 1] : nullptr);
  }
}

// Ends in a backslash, so the name of the executable can be added directly.
const char kAppPaths[] = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\)";

// UTF-8 keeps the Korean name of the test's folder intact on its way into the environment and the
// registry.
std::string utf8(const fs::path& path) {
  return test_support::utf8_path(path);
}

// As installers often write App Paths values.
std::string in_quotes(const std::string& text) {
  std::string quoted;
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

fs::path edge_below(const fs::path& root) {
  return root / "Microsoft" / "Edge" / "Application" / "msedge.exe";
}
fs::path chrome_below(const fs::path& root) {
  return root / "Google" / "Chrome" / "Application" / "chrome.exe";
}

TEST(WindowsBrowserSearchWin, EnvironmentFoldersThenAppPathsInOrder) {
  // Declared first and so destroyed last, after the files are removed and the environment is
  // restored.
  test_support::TempDir dir(u8"브라우저 찾기");
  const fs::path root = dir.path();
  // The three folders are set before the search is asked for its list, so that its paths beyond
  // the standard ones lie in the test's own folder and not among the PC's programs.
  const test_support::ScopedEnv program_files("ProgramFiles", utf8(root / "pf"));
  const test_support::ScopedEnv program_files_x86("ProgramFiles(x86)", utf8(root / "pf86"));
  const test_support::ScopedEnv local_app_data("LOCALAPPDATA", utf8(root / "local"));
  const test_support::ScopedEnv apps("TAVEMIR_TEST_APPS", utf8(root / "apps"));
  PrivateRegistry registry;
  const std::string edge_key = std::string(kAppPaths) + "msedge.exe";
  const std::string chrome_key = std::string(kAppPaths) + "chrome.exe";
  registry.set_text(Hive::LocalMachine, edge_key, "", utf8(root / "apps" / "lm" / "msedge.exe"));
  registry.set_text(Hive::CurrentUser, edge_key, "",
                    in_quotes(utf8(root / "apps" / "cu" / "msedge.exe")));
  // Stored with the variable's name in it: the expected list has the full path, so the lookup must
  // expand a value of this type.
  registry.set_text(Hive::LocalMachine, chrome_key, "", R"(%TAVEMIR_TEST_APPS%\lm\chrome.exe)",
                    REG_EXPAND_SZ);
  registry.set_text(Hive::CurrentUser, chrome_key, "", utf8(root / "apps" / "cu" / "chrome.exe"));
  // Not the default value: never read.
  registry.set_text(Hive::LocalMachine, chrome_key, "Path", utf8(root / "elsewhere"));

  // Edge tries the "(x86)" folder first and Chrome the plain one, each with the user's own folder
  // last. The App Paths entries follow after all the folders, so an Edge found only there comes
  // behind a Chrome in a folder. Within a kind the machine's entry precedes the user's.
  const std::vector<BrowserLocation> beyond_standard = {
      {"edge", edge_below(root / "pf86")},
      {"edge", edge_below(root / "pf")},
      {"edge", edge_below(root / "local")},
      {"chrome", chrome_below(root / "pf")},
      {"chrome", chrome_below(root / "pf86")},
      {"chrome", chrome_below(root / "local")},
      {"edge", root / "apps" / "lm" / "msedge.exe"},
      {"edge", root / "apps" / "cu" / "msedge.exe"},
      {"chrome", root / "apps" / "lm" / "chrome.exe"},
      {"chrome", root / "apps" / "cu" / "chrome.exe"},
  };
  const std::vector<BrowserLocation> all = host::system_browser_locations(registry.lookup());
  // 4 standard places and 10 more make 14. The loop relies on this when it reads beyond_standard[i
  // - 4].
  ASSERT_EQ(all.size(), 4 + beyond_standard.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    const Place* standard = i < 4 ? &kPlaces[i] : nullptr;
    EXPECT_EQ(all[i].kind, standard ? standard->kind : beyond_standard[i - 4].kind);
    EXPECT_EQ(all[i].path.wstring(),
              standard ? std::wstring(standard->path) : beyond_standard[i - 4].path.wstring());
  }

  // Found in that order: stand-ins installed from the last place to the
  // first, each new one winning, then taken away in that order.
  InstalledStandIns installed;
  // Searches only the test's own places, not the whole list, because a browser in a standard
  // folder would win over all of them.
  EXPECT_FALSE(host::find_system_browser(beyond_standard));
  // Counts down from 9 to 0. The index is unsigned, so the test for zero has to come before the
  // decrement: i >= 0 would always hold.
  for (std::size_t i = beyond_standard.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    installed.install(beyond_standard[i].path);
    const auto found = host::find_system_browser(beyond_standard);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, beyond_standard[i].kind);
    EXPECT_EQ(found->path, beyond_standard[i].path);
  }
  for (std::size_t i = 0; i < beyond_standard.size(); ++i) {
    SCOPED_TRACE(i);
    installed.uninstall(beyond_standard[i].path);
    const auto found = host::find_system_browser(beyond_standard);
    if (i + 1 == beyond_standard.size()) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(found->path, beyond_standard[i + 1].path);
    }
  }
}

TEST(PcLookupWin, ThisPcReadsTheEnvironmentAndBothHives) {
  // Made before the variable is set and still in use after it is gone, so it has to read the
  // environment at each call and not keep a copy.
  const host::PcLookup pc = host::this_pc();
  {
    const test_support::ScopedEnv set("TAVEMIR_TEST_LOOKUP", "값 1");
    EXPECT_EQ(pc.env("TAVEMIR_TEST_LOOKUP"), "값 1");
  }
  // A variable that is not set gives nullopt, which keeps it apart from one set to an empty text.
  EXPECT_EQ(pc.env("TAVEMIR_TEST_LOOKUP"), std::nullopt);
  // Present on every Windows and in every Wine prefix.
  const std::string version_key = R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)";
  const auto product = pc.text(Hive::LocalMachine, version_key, "ProductName");
  ASSERT_TRUE(product);
  EXPECT_FALSE(product->empty());
  // The key exists and only the value does not. The last check of this test covers a key that does
  // not exist.
  EXPECT_EQ(pc.text(Hive::LocalMachine, version_key, "TavemirNoSuchValue"), std::nullopt);
  EXPECT_EQ(pc.dword(Hive::LocalMachine, version_key, "ProductName"), std::nullopt)
      << "a string is no DWORD";
  PrivateRegistry registry;
  registry.set_dword(Hive::CurrentUser, "probe", "value", 7);
  // The real key beneath HKCU where the private registry keeps what is set for the user's hive.
  // The process id keeps test processes that run at the same time apart. Reading it through
  // this_pc() shows that the value went through the real registry.
  const std::string own_key =
      "Software\\TavemirTest\\" + std::to_string(GetCurrentProcessId()) + "\\HKCU\\probe";
  EXPECT_EQ(pc.dword(Hive::CurrentUser, own_key, "value"), 7u);
  EXPECT_EQ(pc.dword(Hive::CurrentUser, own_key + "\\missing", "value"), std::nullopt);
}

TEST(BrowserPolicyWin, EachValueOfEitherHiveMachineFirst) {
  PrivateRegistry registry;
  // One lookup serves all the cases while the values change beneath it, so it must read the
  // registry anew at each call.
  const host::PcLookup pc = registry.lookup();
  for (const auto& policy : test_cases::policy_cases()) {
    for (const std::string kind : {"edge", "chrome"}) {
      SCOPED_TRACE(std::string(policy.what) + ", " + kind);
      // The registry keeps its values between cases, and one left over from the case before could
      // bar this one.
      registry.clear();
      for (const auto& value : policy.values) {
        registry.set_dword(value.hive, policy_key(kind), value.name, value.data);
      }
      EXPECT_EQ(host::barred_by_policy(kind, pc), policy.barred);
      // The values were set beneath one browser's key only, so the other browser must stay
      // allowed.
      EXPECT_FALSE(host::barred_by_policy(kind == "edge" ? "chrome" : "edge", pc));
    }
  }
  // A value of another type is not set.
  registry.clear();
  registry.set_text(Hive::LocalMachine, test_cases::kEdgePolicyKey, test_cases::kRemoteDebugging,
                    "0");
  EXPECT_FALSE(host::barred_by_policy("edge", pc));
}

TEST(BrowserPolicyWin, OtherBrowserTakenWhenAllowed) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, test_cases::PolicyValue>> values;  // kind, value
    bool chrome_first;
    const char* chosen;
  };
  // In the last case the user's 0 would bar Edge, but the machine's 1 for the same value takes
  // precedence, so Edge stays the choice.
  const std::vector<Case> cases = {
      {"Edge barred by the machine",
       {{"edge", {Hive::LocalMachine, test_cases::kRemoteDebugging, 0}}},
       false,
       "chrome"},
      {"Chrome barred by the user, Chrome found first",
       {{"chrome", {Hive::CurrentUser, test_cases::kDevTools, 2}}},
       true,
       "edge"},
      {"Edge barred by the user, allowed by the machine",
       {{"edge", {Hive::CurrentUser, test_cases::kRemoteDebugging, 0}},
        {"edge", {Hive::LocalMachine, test_cases::kRemoteDebugging, 1}}},
       false,
       "edge"},
  };
  const StandIns stand_ins;
  PrivateRegistry registry;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry.clear();
    for (const auto& [kind, value] : c.values) {
      registry.set_dword(value.hive, policy_key(kind), value.name, value.data);
    }
    // The order is the preference. With Chrome moved to the front and barred, Edge must be taken
    // from the second place, which shows that policy counts for more than position.
    std::vector<BrowserLocation> candidates = {{"edge", stand_ins.edge},
                                               {"chrome", stand_ins.chrome}};
    if (c.chrome_first) std::swap(candidates[0], candidates[1]);
    const BrowserLocation chosen = host::choose_browser(candidates, registry.lookup());
    EXPECT_EQ(chosen.kind, c.chosen);
    // The std::string on one side makes this a comparison of text. Two const char pointers would
    // be compared by address.
    EXPECT_EQ(chosen.path, c.chosen == std::string("edge") ? stand_ins.edge : stand_ins.chrome);
  }
}

}  // namespace
