#pragma once
// Reads values of HKLM and HKCU, or, for tests, of the same paths beneath a
// private key. Windows only.
#include <cstdint>
#include <optional>
#include <string>

#include "host/pc_lookup.hpp"

namespace host {

class WindowsRegistry {
 public:
  // This PC's hives: HKLM in its 64-bit view (where 64-bit browsers and
  // policies write), HKCU.
  static WindowsRegistry this_pc();
  // HKLM\<key> read as HKCU\<base>\HKLM\<key>, HKCU\<key> as
  // HKCU\<base>\HKCU\<key>.
  static WindowsRegistry beneath(std::wstring base);

  // Nothing when the key or the value is missing or of another type.
  std::optional<std::uint32_t> dword(Hive hive, const std::string& key,
                                     const std::string& name) const;
  // REG_SZ or REG_EXPAND_SZ (expanded), in UTF-8.
  std::optional<std::string> text(Hive hive, const std::string& key, const std::string& name) const;

 private:
  explicit WindowsRegistry(std::wstring base) : base_(std::move(base)) {}
  std::wstring base_;  // empty: the real hives
};

// This process's environment, with the registry read through `registry`.
PcLookup pc_lookup(const WindowsRegistry& registry);

}  // namespace host
