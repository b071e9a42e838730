/*
 * Guards the replaceable look-up functions: calling an empty std::function would throw
 * std::bad_function_call, so an unset one is answered with nothing.
 */
#include "host/pc_lookup.hpp"

namespace host {

std::optional<std::string> PcLookup::env(const std::string& name) const {
  if (!environment) return std::nullopt;
  std::optional<std::string> value = environment(name);
  // A variable set to empty text counts as unset, so callers need only test whether there is a
  // value.
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> PcLookup::dword(Hive hive, const std::string& key,
                                             const std::string& name) const {
  if (!registry_dword) return std::nullopt;
  return registry_dword(hive, key, name);
}

std::optional<std::string> PcLookup::text(Hive hive, const std::string& key,
                                          const std::string& name) const {
  if (!registry_text) return std::nullopt;
  return registry_text(hive, key, name);
}

}  // namespace host
