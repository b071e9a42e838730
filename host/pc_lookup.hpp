#pragma once
// What the browser search and the policy check read of this PC: environment
// variables and registry values. A seam, so that tests read private values
// instead (the Windows tests share one Wine prefix and run two at a time).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host {

enum class Hive { LocalMachine, CurrentUser };

struct PcLookup {
  // A variable's value in UTF-8; nothing when it is unset or empty.
  std::function<std::optional<std::string>(const std::string& name)> environment;
  // The value `name` of `key` in `hive` ("" names the key's default value).
  // Nothing when the key or the value is missing or of another type: "not
  // set" is never an error. Strings come in UTF-8, REG_EXPAND_SZ expanded.
  std::function<std::optional<std::uint32_t>(Hive hive, const std::string& key,
                                             const std::string& name)>
      registry_dword;
  std::function<std::optional<std::string>(Hive hive, const std::string& key,
                                           const std::string& name)>
      registry_text;

  // Each read, with an unset function reading nothing.
  std::optional<std::string> env(const std::string& name) const;
  std::optional<std::uint32_t> dword(Hive hive, const std::string& key,
                                     const std::string& name) const;
  std::optional<std::string> text(Hive hive, const std::string& key, const std::string& name) const;
};

// This PC: its environment and, on Windows, its registry (HKLM in its 64-bit
// view, HKCU). Elsewhere there is no registry and nothing is read from it.
PcLookup this_pc();

}  // namespace host
