#ifndef _WIN32
#include "tests/support/host_fixtures.hpp"

#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace host_test {

std::filesystem::path host_fixture(const std::string& name) {
  // This file's own location finds the source tree, wherever it was cloned.
  static const std::filesystem::path dir =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "host";
  return dir / name;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavemir-host-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = ::getenv(name_.c_str())) saved_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedProgramOnPath::ScopedProgramOnPath(const std::string& program_name,
                                         const std::optional<std::string>& fixture) {
  std::string path = dir_.path().string();
  if (fixture) {
    std::filesystem::create_symlink(host_fixture(*fixture), dir_.path() / program_name);
    if (const char* old = ::getenv("PATH")) path += std::string(":") + old;
  }
  path_.emplace("PATH", path);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> split_nul_terminated(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

bool process_has_ended(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  // Alive as far as kill() knows; a zombie has ended all the same.
  const auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  const std::size_t close = stat->rfind(')');
  return close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z';
}

bool wait_for_process_end(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_has_ended(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace host_test
#endif
