/*
 * Supplies only the environment reader; the registry functions stay unset, so dword and text
 * return nothing.
 */
#include <cstdlib>

#include "host/pc_lookup.hpp"

namespace host {

PcLookup this_pc() {
  PcLookup pc;
  pc.environment = [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  return pc;
}

}  // namespace host
