// The four standard places of Edge and Chrome on Windows, tried in order:
// Edge before Chrome, Edge's "(x86)" folder first, Chrome's last.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "automation/action_run.hpp"
#include "tests/windows/windows_test_support.hpp"

namespace {

namespace fs = std::filesystem;

struct Place {
  const char* kind;
  const wchar_t* path;
};

const Place kPlaces[] = {
    {"edge", L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"},
    {"edge", L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"},
    {"chrome", L"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
    {"chrome", L"C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"},
};

bool file_exists(const wchar_t* path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

void expect_found(const Place* place) {
  const auto found = automation::find_system_browser();
  if (place == nullptr) {
    EXPECT_FALSE(found) << found->path;
    return;
  }
  ASSERT_TRUE(found) << "nothing found; expected " << fs::path(place->path);
  EXPECT_EQ(found->kind, place->kind);
  EXPECT_EQ(found->path.wstring(), place->path);
}

// Stand-in browsers put in place for the scope, with the folders they needed.
class InstalledStandIns {
 public:
  InstalledStandIns(const InstalledStandIns&) = delete;
  InstalledStandIns& operator=(const InstalledStandIns&) = delete;
  InstalledStandIns() = default;
  ~InstalledStandIns() {
    std::error_code ignored;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ignored);
  }
  void install(const fs::path& file) {
    std::vector<fs::path> missing;
    for (fs::path dir = file.parent_path(); !fs::exists(dir); dir = dir.parent_path()) {
      missing.insert(missing.begin(), dir);
    }
    for (const auto& dir : missing) {
      fs::create_directory(dir);
      made_.push_back(dir);
    }
    std::ofstream(file) << "stand-in";
    made_.push_back(file);
  }
  void uninstall(const fs::path& file) { fs::remove(file); }

 private:
  std::vector<fs::path> made_;
};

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
    ASSERT_FALSE(file_exists(place.path))
        << fs::path(place.path) << " is left over in the Wine prefix; remove it";
  }
  InstalledStandIns installed;
  expect_found(nullptr);
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(i);
    installed.install(kPlaces[i].path);
    expect_found(&kPlaces[i]);
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    installed.uninstall(kPlaces[i].path);
    expect_found(i < 3 ? &kPlaces[i + 1] : nullptr);
  }
}

}  // namespace
