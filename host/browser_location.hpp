#pragma once
// Where the browser that a run drives is installed on this PC, and which one
// the run may drive.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/pc_lookup.hpp"

namespace host {

struct BrowserLocation {
  std::string kind;  // "edge", "chrome" or "chromium"
  std::filesystem::path path;
};

// Where this system installs Edge, Chrome (and, off Windows, Chromium), in the
// order they are preferred. On Windows the four standard paths: Edge under
// "C:\Program Files (x86)" and "C:\Program Files", then Chrome under
// "C:\Program Files" and "C:\Program Files (x86)".
std::vector<BrowserLocation> standard_browser_locations();

// Windows' whole search, in order: the four standard paths; the same four
// built from %ProgramFiles(x86)% and %ProgramFiles%, and the per-user ones
// under %LOCALAPPDATA%; then the "App Paths" entries of msedge.exe and
// chrome.exe, HKLM then HKCU. Edge before Chrome within each group; a path
// already listed (letter case aside) is not listed again. Reads only `pc`, so
// it builds the same list on any system.
std::vector<BrowserLocation> windows_browser_locations(const PcLookup& pc);

// This system's search: windows_browser_locations on Windows, the standard
// locations elsewhere.
std::vector<BrowserLocation> system_browser_locations(const PcLookup& pc);

// The first candidate whose executable exists, or nothing.
std::optional<BrowserLocation> find_system_browser(
    const std::vector<BrowserLocation>& candidates = system_browser_locations(this_pc()));

inline constexpr char kBrowserNotFoundMessage[] =
    "이 PC에서 Edge 또는 Chrome을 찾지 못했습니다.\nEdge/Chrome 설치 후 다시 실행하세요.";
inline constexpr char kBrowserBarredMessage[] =
    "브라우저 정책이 자동 제어를 막고 있습니다. 이 PC의 관리자에게 문의하세요.";

// The browser a run drives: the first candidate that exists and that policy
// (barred_by_policy) allows, so a barred Edge gives way to an installed
// Chrome and the other way round. Throws std::runtime_error with
// kBrowserNotFoundMessage when no candidate exists, with
// kBrowserBarredMessage when every one that exists is barred.
BrowserLocation choose_browser(const std::vector<BrowserLocation>& candidates, const PcLookup& pc);

}  // namespace host
