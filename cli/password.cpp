#include "cli/password.hpp"

#include <cstdlib>

#ifdef _WIN32
#include "platform/windows_api.hpp"

#include "platform/wide_text.hpp"
#endif

namespace cli {

#ifdef _WIN32
std::optional<std::string> take_password_from_environment() {
  constexpr wchar_t kName[] = L"TAVEMIR_PASSWORD";
  const DWORD size = GetEnvironmentVariableW(kName, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring wide(size, L'\0');
  wide.resize(GetEnvironmentVariableW(kName, wide.data(), size));
  // Both copies: the C runtime's and the one child processes inherit.
  _wputenv_s(kName, L"");
  SetEnvironmentVariableW(kName, nullptr);
  std::string value = platform::narrow_to_utf8(wide);
  SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
  return value;
}
#else
std::optional<std::string> take_password_from_environment() {
  const char* value = std::getenv(kPasswordVariable);
  if (value == nullptr) return std::nullopt;
  std::string password = value;
  unsetenv(kPasswordVariable);
  return password;
}
#endif

}  // namespace cli
