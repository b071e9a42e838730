/*
 * Reads files back whole, cuts their text into pieces, and works out where the programs that tests
 * start are. A file that cannot be opened travels as an empty optional from read_file through
 * read_nul_terminated, so a caller can tell it from an empty file. Where a locator consults an
 * environment variable, an empty value counts as unset.
 */
#include "tests/support/files.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/utf8_path.hpp"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace test_support {

std::optional<std::string> read_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are; text mode on Windows would turn CR LF into LF.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::optional<std::vector<std::string>> read_nul_terminated(const std::filesystem::path& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Only a NUL completes a piece: "a\0\0b" gives "a" and "", and the unterminated "b" is left out.
  for (std::size_t at = text->find('\0'); at != std::string::npos; at = text->find('\0', start)) {
    pieces.push_back(text->substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::filesystem::path test_bin_dir() {
#ifdef _WIN32
  // The build's own folder names mean nothing to a Windows process (Wine's
  // included): the programs sit beside the test executable.
  std::wstring self(32768, L'\0');
  // The returned length excludes the terminator, so the resize drops the padding NULs that would
  // otherwise stay in the path.
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  self.resize(length);
  return std::filesystem::path(self).parent_path();
#else
  if (const char* dir = std::getenv("TAVEMIR_TEST_BIN_DIR"); dir && *dir) return dir;
  return std::filesystem::canonical("/proc/self/exe").parent_path();
#endif
}

std::filesystem::path test_browser_path() {
  if (const char* env = std::getenv("TAVEMIR_TEST_BROWSER"); env && *env) return env;
  return "/usr/bin/chromium";
}

std::string utf8_path(const std::filesystem::path& path) {
  return platform::utf8_path(path);
}

}  // namespace test_support
