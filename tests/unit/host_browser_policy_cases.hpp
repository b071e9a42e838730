#pragma once
// Policy values of one browser and whether they bar driving it: one table for
// the decision (with a PC of the test's own) and for the Windows registry.
#include <cstdint>
#include <string>
#include <vector>

#include "host/pc_lookup.hpp"

namespace test_cases {

struct PolicyValue {
  host::Hive hive;
  const char* name;
  std::uint32_t data;
};

struct PolicyCase {
  const char* what;
  std::vector<PolicyValue> values;
  bool barred;
};

inline constexpr char kRemoteDebugging[] = "RemoteDebuggingAllowed";
inline constexpr char kDevTools[] = "DeveloperToolsAvailability";

inline std::vector<PolicyCase> policy_cases() {
  using host::Hive;
  constexpr Hive kMachine = Hive::LocalMachine;
  constexpr Hive kUser = Hive::CurrentUser;
  return {
      {"nothing set", {}, false},
      {"machine: remote debugging off", {{kMachine, kRemoteDebugging, 0}}, true},
      {"user: remote debugging off", {{kUser, kRemoteDebugging, 0}}, true},
      {"machine: developer tools off", {{kMachine, kDevTools, 2}}, true},
      {"user: developer tools off", {{kUser, kDevTools, 2}}, true},
      {"both allowed", {{kMachine, kRemoteDebugging, 1}, {kUser, kDevTools, 1}}, false},
      {"developer tools 0 allows", {{kUser, kDevTools, 0}}, false},
      {"machine allows remote debugging over user",
       {{kMachine, kRemoteDebugging, 1}, {kUser, kRemoteDebugging, 0}},
       false},
      {"machine allows developer tools over user",
       {{kMachine, kDevTools, 1}, {kUser, kDevTools, 2}},
       false},
      {"machine bars remote debugging over user",
       {{kMachine, kRemoteDebugging, 0}, {kUser, kRemoteDebugging, 1}},
       true},
      {"machine bars developer tools over user",
       {{kMachine, kDevTools, 2}, {kUser, kDevTools, 0}},
       true},
      {"one value bars, the other allows",
       {{kMachine, kRemoteDebugging, 1}, {kUser, kDevTools, 2}},
       true},
  };
}

// The policy key of each kind, as the browsers' administrative templates
// name them.
inline constexpr char kEdgePolicyKey[] = R"(SOFTWARE\Policies\Microsoft\Edge)";
inline constexpr char kChromePolicyKey[] = R"(SOFTWARE\Policies\Google\Chrome)";

inline const char* policy_key(const std::string& kind) {
  return kind == "edge" ? kEdgePolicyKey : kChromePolicyKey;
}

}  // namespace test_cases
