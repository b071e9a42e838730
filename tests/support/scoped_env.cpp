/*
 * Saves an environment variable, changes it, and writes the saved state back at the end of the
 * scope. An empty optional means "not set" in both directions, so a variable that did not exist
 * before is removed again. The change affects the whole process, and nested scopes on one name
 * unwind correctly in reverse order.
 */
#include "tests/support/scoped_env.hpp"

#include <cstdlib>

#ifdef _WIN32
#include <filesystem>
#endif

namespace test_support {

namespace {

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
  // The u8string tells path that the bytes are UTF-8; a plain string would be read in the system's
  // code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

std::optional<std::string> get_env(const std::string& name) {
  const wchar_t* value = _wgetenv(wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  const std::u8string utf8 = std::filesystem::path(value).u8string();
  return std::string(utf8.begin(), utf8.end());
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
  // _wputenv_s keeps the C runtime's copy and the one children inherit alike;
  // an empty value removes the variable.
  _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
}
#else
std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}
#endif

}  // namespace

// name_ is declared before saved_, so it is ready when get_env reads it.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), saved_(get_env(name_)) {
  set_env(name_, value);
}

ScopedEnv::~ScopedEnv() {
  set_env(name_, saved_);
}

}  // namespace test_support
