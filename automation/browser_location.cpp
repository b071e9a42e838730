/*
 * Picks the browser to drive by probing fixed install paths: one function lists them for the
 * platform compiled for, the other returns the first that exists. List order alone sets the
 * preference.
 */
#include "automation/browser_location.hpp"

#include <system_error>

namespace automation {

std::vector<BrowserLocation> standard_browser_locations() {
#ifdef _WIN32
  // Raw strings keep the backslashes literal; the parentheses in "(x86)" are harmless, since only
  // )" ends the literal.
  return {
      {"edge", R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"},
      {"edge", R"(C:\Program Files\Microsoft\Edge\Application\msedge.exe)"},
      {"chrome", R"(C:\Program Files\Google\Chrome\Application\chrome.exe)"},
      {"chrome", R"(C:\Program Files (x86)\Google\Chrome\Application\chrome.exe)"},
  };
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

// With only Chrome and Chromium installed on macOS, the Edge path misses, Chrome is returned and
// Chromium is never probed.
std::optional<BrowserLocation> find_system_browser(const std::vector<BrowserLocation>& candidates) {
  for (const BrowserLocation& candidate : candidates) {
    // With an error_code, a failed path query yields false instead of throwing, so the search
    // moves on.
    std::error_code error;
    if (std::filesystem::exists(candidate.path, error)) return candidate;
  }
  // An empty candidate list ends here too.
  return std::nullopt;
}

}  // namespace automation
