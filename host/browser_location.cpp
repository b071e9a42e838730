/*
 * Builds an ordered list of places where a browser may be installed and picks from it by checking
 * the disk. The Windows search joins fixed paths, environment variables and registry entries, all
 * read through PcLookup, and drops repeats; other systems use a fixed list. List order is
 * preference: both pickers walk it from the front, and choose_browser also asks the browser policy
 * about each executable that exists.
 */
#include "host/browser_location.hpp"

#include <array>
#include <stdexcept>
#include <system_error>

#include "host/browser_policy.hpp"
#include "platform/utf8_path.hpp"

namespace host {

namespace {

struct WindowsPlace {
  const char* kind;
  const char* root_variable;  // the environment variable naming `root`
  const char* root;
  const char* rest;
};

constexpr char kEdgeRest[] = R"(\Microsoft\Edge\Application\msedge.exe)";
constexpr char kChromeRest[] = R"(\Google\Chrome\Application\chrome.exe)";

// Serves two searches: `root` gives the fixed paths, and `root_variable` gives the same places on
// a PC whose folders lie elsewhere. The order of the rows is the order of preference.
const std::array<WindowsPlace, 4> kWindowsStandardPlaces{{
    {"edge", "ProgramFiles(x86)", R"(C:\Program Files (x86))", kEdgeRest},
    {"edge", "ProgramFiles", R"(C:\Program Files)", kEdgeRest},
    {"chrome", "ProgramFiles", R"(C:\Program Files)", kChromeRest},
    {"chrome", "ProgramFiles(x86)", R"(C:\Program Files (x86))", kChromeRest},
}};

struct WindowsKind {
  const char* kind;
  const char* executable;
  const char* rest;  // beneath %LOCALAPPDATA% when installed for one user
};

const std::array<WindowsKind, 2> kWindowsKinds{{
    {"edge", "msedge.exe", kEdgeRest},
    {"chrome", "chrome.exe", kChromeRest},
}};

// Windows paths compare without letter case, either slash.
std::string comparable(const std::string& path) {
  // Folds only ASCII letters and leaves other bytes alone, so UTF-8 sequences stay whole.
  // "C:/Program Files" and "c:\program files" both become "c:\program files". The key is for
  // comparing, not for opening files.
  std::string key;
  for (const char c : path) {
    if (c == '/') {
      key += '\\';
    } else if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else {
      key += c;
    }
  }
  return key;
}

// The `rest` parts begin with a backslash, so a root such as "D:\Apps\" must lose its own or the
// joined path would hold two and no longer match an equal path already listed.
std::string without_trailing_separators(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// App Paths values are often written in quotes, as on a command line.
std::string unquoted(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  // A value of blanks alone becomes empty, which SearchList::add then skips.
  if (first == std::string::npos) return {};
  text = text.substr(first, last - first + 1);
  // Needs two characters, so that a lone quote is not taken for both the opening and the closing
  // one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Collects locations in the order they are added, without repeats. Each entry of keys_ is the
// comparable form of the location at the same index, so the two vectors must grow together.
class SearchList {
 public:
  void add(const char* kind, const std::string& path) {
    if (path.empty()) return;
    const std::string key = comparable(path);
    for (const std::string& seen : keys_) {
      // The earlier entry keeps its place, kind and spelling, so a later source cannot change the
      // preference.
      if (seen == key) return;
    }
    keys_.push_back(key);
    locations_.push_back({kind, platform::path_from_utf8(path)});
  }
  // Moves the locations out but leaves keys_ behind, so call it once, when the list is complete.
  std::vector<BrowserLocation> take() { return std::move(locations_); }

 private:
  std::vector<std::string> keys_;
  std::vector<BrowserLocation> locations_;
};

}  // namespace

std::vector<BrowserLocation> standard_browser_locations() {
#ifdef _WIN32
  std::vector<BrowserLocation> locations;
  for (const WindowsPlace& place : kWindowsStandardPlaces) {
    locations.push_back(
        {place.kind, platform::path_from_utf8(std::string(place.root) + place.rest)});
  }
  return locations;
#elif defined(__APPLE__)
  return {
      {"edge", "/Applications/Microsoft Edge.app/Contents/MacOS/Microsoft Edge"},
      {"chrome", "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome"},
      {"chromium", "/Applications/Chromium.app/Contents/MacOS/Chromium"},
  };
#else
  // Systems with only Chromium (Debian's /usr/bin/chromium) are served too.
  return {
      {"edge", "/opt/microsoft/msedge/msedge"},    {"edge", "/usr/bin/microsoft-edge-stable"},
      {"edge", "/usr/bin/microsoft-edge"},         {"chrome", "/opt/google/chrome/chrome"},
      {"chrome", "/usr/bin/google-chrome-stable"}, {"chrome", "/usr/bin/google-chrome"},
      {"chromium", "/usr/bin/chromium"},           {"chromium", "/usr/bin/chromium-browser"},
      {"chromium", "/snap/bin/chromium"},
  };
#endif
}

std::vector<BrowserLocation> windows_browser_locations(const PcLookup& pc) {
  SearchList list;
  for (const WindowsPlace& place : kWindowsStandardPlaces) {
    list.add(place.kind, std::string(place.root) + place.rest);
  }
  // Windows on another drive, and Chrome installed by a user without
  // administrator rights.
  for (const WindowsKind& kind : kWindowsKinds) {
    for (const WindowsPlace& place : kWindowsStandardPlaces) {
      // Goes through the rows of this kind only, which keeps Edge's paths ahead of Chrome's within
      // this group.
      if (std::string(place.kind) != kind.kind) continue;
      if (auto root = pc.env(place.root_variable)) {
        // With %ProgramFiles% set to "D:\Program Files", Edge gains "D:\Program
        // Files\Microsoft\Edge\Application\msedge.exe". With the usual "C:\Program Files" the path
        // is already listed and add drops it.
        list.add(kind.kind, without_trailing_separators(*root) + place.rest);
      }
    }
    if (auto root = pc.env("LOCALAPPDATA")) {
      list.add(kind.kind, without_trailing_separators(*root) + kind.rest);
    }
  }
  // Where the installers say they put the browser.
  for (const WindowsKind& kind : kWindowsKinds) {
    const std::string key =
        std::string(R"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\)") + kind.executable;
    for (const Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
      // The empty name asks for the key's default value, where App Paths keeps the executable's
      // full path.
      if (auto path = pc.text(hive, key, "")) list.add(kind.kind, unquoted(*path));
    }
  }
  return list.take();
}

std::vector<BrowserLocation> system_browser_locations(const PcLookup& pc) {
#ifdef _WIN32
  return windows_browser_locations(pc);
#else
  static_cast<void>(pc);
  return standard_browser_locations();
#endif
}

std::optional<BrowserLocation> find_system_browser(const std::vector<BrowserLocation>& candidates) {
  for (const BrowserLocation& candidate : candidates) {
    std::error_code error;
    // The error_code overload does not throw on a file system error; a path that cannot be
    // examined counts as absent and the search goes on.
    if (std::filesystem::exists(candidate.path, error)) return candidate;
  }
  return std::nullopt;
}

BrowserLocation choose_browser(const std::vector<BrowserLocation>& candidates, const PcLookup& pc) {
  bool found = false;
  for (const BrowserLocation& candidate : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(candidate.path, error)) continue;
    // Set before the policy is asked, so that the final message can tell a barred browser from a
    // missing one.
    found = true;
    if (!barred_by_policy(candidate.kind, pc)) return candidate;
  }
  throw std::runtime_error(found ? kBrowserBarredMessage : kBrowserNotFoundMessage);
}

}  // namespace host
