/*
 * Serves registry values and environment variables through the callbacks of a PcLookup. Each
 * registry read opens its key afresh through open(), which maps the hive to the real one or to a
 * branch under the private base, and closes it on return. Failures of the system calls come back
 * as an empty optional, so callers cannot tell a missing value from an unreadable one.
 */
#include "platform/windows_api.hpp"

#include <utility>
#include <vector>

#include "host/windows_registry.hpp"
#include "platform/wide_text.hpp"

namespace host {

namespace {

// An open key, closed at the end of the scope; null when it could not open.
class OpenKey {
 public:
  OpenKey(HKEY root, const std::wstring& path, REGSAM view) {
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  // Two copies would close the same key twice. open() can still return one by value, because C++17
  // builds the returned temporary directly in the caller's variable.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

WindowsRegistry WindowsRegistry::this_pc() {
  return WindowsRegistry(std::wstring());
}

WindowsRegistry WindowsRegistry::beneath(std::wstring base) {
  return WindowsRegistry(std::move(base));
}

namespace {

OpenKey open(const std::wstring& base, Hive hive, const std::string& key) {
  const std::wstring path = platform::widen_utf8(key);
  if (base.empty()) {
    if (hive == Hive::LocalMachine) return OpenKey(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
    return OpenKey(HKEY_CURRENT_USER, path, 0);
  }
  // The name brings both separators: base `T` and key `A\B` give `T\HKLM\A\B` for the machine
  // hive.
  const wchar_t* hive_name = hive == Hive::LocalMachine ? L"\\HKLM\\" : L"\\HKCU\\";
  return OpenKey(HKEY_CURRENT_USER, base + hive_name + path, 0);
}

}  // namespace

std::optional<std::uint32_t> WindowsRegistry::dword(Hive hive, const std::string& key,
                                                    const std::string& name) const {
  const OpenKey opened = open(base_, hive, key);
  if (opened.get() == nullptr) return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(opened.get(), nullptr, platform::widen_utf8(name).c_str(), RRF_RT_REG_DWORD,
                   nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> WindowsRegistry::text(Hive hive, const std::string& key,
                                                 const std::string& name) const {
  const OpenKey opened = open(base_, hive, key);
  if (opened.get() == nullptr) return std::nullopt;
  const std::wstring value_name = platform::widen_utf8(name);
  // RRF_RT_REG_SZ also takes REG_EXPAND_SZ and expands it; naming
  // RRF_RT_REG_EXPAND_SZ would demand RRF_NOEXPAND.
  constexpr DWORD kFlags = RRF_RT_REG_SZ;
  std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
  // Too small a buffer is told the size it needs; the value may grow
  // meanwhile, hence a few tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(opened.get(), nullptr, value_name.c_str(), kFlags, nullptr,
                                        buffer.data(), &size);
    if (status == ERROR_MORE_DATA) {
      // `size` is in bytes, the buffer in characters. The first buffer holds 261 characters, or
      // 522 bytes; a value needing 600 bytes gets 600 / 2 + 1 = 301 characters on the next try.
      buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
      continue;
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    // RegGetValueW makes sure that a string ends in a NUL, which the bare pointer relies on.
    return platform::narrow_to_utf8(buffer.data());
  }
  return std::nullopt;
}

PcLookup pc_lookup(const WindowsRegistry& registry) {
  PcLookup pc;
  pc.environment = [](const std::string& name) -> std::optional<std::string> {
    const std::wstring wide_name = platform::widen_utf8(name);
    // This size counts the terminator, while the second call's result leaves it out on success.
    const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    // A result of `needed` or more means the variable grew between the calls. An empty variable
    // needs 1 and writes 0, so it reads as unset.
    if (written == 0 || written >= needed) return std::nullopt;
    value.resize(written);
    return platform::narrow_to_utf8(value);
  };
  // Captured by copy, so the lookup may outlive the `registry` argument.
  pc.registry_dword = [registry](Hive hive, const std::string& key, const std::string& name) {
    return registry.dword(hive, key, name);
  };
  pc.registry_text = [registry](Hive hive, const std::string& key, const std::string& name) {
    return registry.text(hive, key, name);
  };
  return pc;
}

PcLookup this_pc() {
  return pc_lookup(WindowsRegistry::this_pc());
}

}  // namespace host
