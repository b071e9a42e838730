#pragma once
// Where the browser that a run drives is installed on this PC.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace automation {

struct BrowserLocation {
  std::string kind;  // "edge", "chrome" or "chromium"
  std::filesystem::path path;
};

// Where this system installs Edge, Chrome (and, off Windows, Chromium), in the
// order they are preferred.
std::vector<BrowserLocation> standard_browser_locations();

// The first candidate whose executable exists, or nothing.
std::optional<BrowserLocation> find_system_browser(
    const std::vector<BrowserLocation>& candidates = standard_browser_locations());

}  // namespace automation
