#include "platform/windows_api.hpp"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "cli/password.hpp"
#include "platform/wide_text.hpp"

namespace cli {

namespace {

constexpr wchar_t kWideName[] = L"TAVEMIR_PASSWORD";

template <typename Char>
Char ascii_upper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// Overwrites the value of every NAME=value entry of a C runtime environment
// table before the entry is removed: removal frees the string but leaves its
// bytes in the heap. Names are compared as Windows compares them, without
// regard to letter case.
template <typename Char>
void wipe_values(Char** table, const Char* name, std::size_t name_length) {
  for (; table != nullptr && *table != nullptr; ++table) {
    Char* entry = *table;
    std::size_t i = 0;
    while (i < name_length && ascii_upper(entry[i]) == name[i]) ++i;
    if (i != name_length || entry[i] != '=') continue;
    SecureZeroMemory(entry + i + 1, sizeof(Char) * std::char_traits<Char>::length(entry + i + 1));
  }
}

}  // namespace

std::optional<std::string> take_password_from_environment() {
  const DWORD size = GetEnvironmentVariableW(kWideName, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring wide(size, L'\0');
  wide.resize(GetEnvironmentVariableW(kWideName, wide.data(), size));
  // The C runtime's copies (wide and narrow, whichever it has made) are
  // overwritten, then every copy is removed: the runtime's, and the
  // process's own block that child processes inherit. The process's block
  // is the system's to rewrite; removing the variable is what its API
  // allows.
  wipe_values(_wenviron, kWideName, std::wcslen(kWideName));
  wipe_values(_environ, kPasswordVariable, std::strlen(kPasswordVariable));
  _wputenv_s(kWideName, L"");
  SetEnvironmentVariableW(kWideName, nullptr);
  std::string value = platform::narrow_to_utf8(wide);
  SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
  return value;
}

}  // namespace cli
