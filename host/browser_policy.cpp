/*
 * Reads browser policies from the registry through PcLookup, to tell whether a browser may be
 * driven and which proxy policy is set. Both questions first map the kind to its policy key; a
 * kind without one, such as "chromium", is never barred and reports no proxy policy.
 */
#include "host/browser_policy.hpp"

#include <cstdint>
#include <optional>

namespace host {

namespace {

const char* policy_key(const std::string& kind) {
  if (kind == "edge") return R"(SOFTWARE\Policies\Microsoft\Edge)";
  if (kind == "chrome") return R"(SOFTWARE\Policies\Google\Chrome)";
  return nullptr;
}

std::optional<std::uint32_t> effective(const PcLookup& pc, const char* key, const char* name) {
  // The machine's value wins even when it is the milder one: 1 there and 0 for the user gives 1.
  if (auto machine = pc.dword(Hive::LocalMachine, key, name)) return machine;
  return pc.dword(Hive::CurrentUser, key, name);
}

}  // namespace

bool barred_by_policy(const std::string& kind, const PcLookup& pc) {
  const char* key = policy_key(kind);
  if (key == nullptr) return false;
  constexpr std::uint32_t kRemoteDebuggingBarred = 0;
  constexpr std::uint32_t kDeveloperToolsBarred = 2;
  // An unset policy is an empty optional, which equals neither number, so it does not bar.
  return effective(pc, key, "RemoteDebuggingAllowed") == kRemoteDebuggingBarred ||
         effective(pc, key, "DeveloperToolsAvailability") == kDeveloperToolsBarred;
}

std::string proxy_policy(const std::string& kind, const PcLookup& pc) {
  const char* key = policy_key(kind);
  if (key == nullptr) return {};
  for (const char* name : {"ProxyMode", "ProxyServer", "ProxyPacUrl", "ProxySettings"}) {
    for (const Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
      // Returns the policy's name, not its value. Names come before hives: a user's ProxyMode is
      // reported ahead of the machine's ProxyServer.
      if (pc.text(hive, key, name)) return name;
    }
  }
  // Asked separately because this policy is stored as a number, which the text lookup is not meant
  // for.
  if (effective(pc, key, "ProxyServerMode")) return "ProxyServerMode";
  return {};
}

}  // namespace host
