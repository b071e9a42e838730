#pragma once
// A path as UTF-8 text and back, whatever the system's narrow code page
// (path::string() would use the ANSI code page on Windows).
#include <filesystem>
#include <string>

namespace platform {

inline std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path path_from_utf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace platform
