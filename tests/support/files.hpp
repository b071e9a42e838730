#pragma once
// Files a test reads back, and where the programs it starts are: this
// build's own and the browser.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The whole content of a file, or nothing if it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// The pieces of a file of NUL-terminated pieces (as `printf '%s\0'` writes
// them: a stand-in's record of its arguments); nothing if it cannot be read.
std::optional<std::vector<std::string>> read_nul_terminated(const std::filesystem::path& path);

// Splits text into lines, without their line breaks.
std::vector<std::string> lines_of(const std::string& text);

// The folder of the programs this build made (test stand-ins, the products):
// $TAVEMIR_TEST_BIN_DIR on POSIX when set, else the running test
// executable's own folder.
std::filesystem::path test_bin_dir();

// The browser the tests drive: $TAVEMIR_TEST_BROWSER, else Debian's Chromium.
std::filesystem::path test_browser_path();

// UTF-8 text of a path, whatever the system's code page.
std::string utf8_path(const std::filesystem::path& path);

}  // namespace test_support
