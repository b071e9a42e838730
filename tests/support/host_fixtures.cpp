#include "tests/support/host_fixtures.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include "platform/processes.hpp"

namespace host_test {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("tavemir-host-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be made");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

void set_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // _putenv_s keeps the C runtime's copy and the one children inherit alike;
  // an empty value removes the variable.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  set_env(name_, value);
}

ScopedEnv::~ScopedEnv() {
  set_env(name_, saved_);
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

bool process_has_ended(long pid) {
  return platform::process_state(pid) != platform::ProcessState::kRunning;
}

bool wait_for_process_end(long pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_has_ended(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

#ifdef _WIN32

std::filesystem::path host_standin() {
  std::wstring self(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  self.resize(length);
  return std::filesystem::path(self).parent_path() / "host_standin.exe";
}

#else

std::filesystem::path host_fixture(const std::string& name) {
  // This file's own location finds the source tree, wherever it was cloned.
  static const std::filesystem::path dir =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "host";
  return dir / name;
}

ScopedProgramOnPath::ScopedProgramOnPath(const std::string& program_name,
                                         const std::optional<std::string>& fixture) {
  std::string path = dir_.path().string();
  if (fixture) {
    std::filesystem::create_symlink(std::filesystem::absolute(host_fixture(*fixture)),
                                    dir_.path() / program_name);
    if (const char* old = std::getenv("PATH")) path += std::string(":") + old;
  }
  path_.emplace("PATH", path);
}

#endif

}  // namespace host_test
