#pragma once
// A PC for the browser search and the policy check that holds only what a
// test puts in it: environment variables and registry values of either hive.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "host/pc_lookup.hpp"

namespace test_support {

class FakePc {
 public:
  void set_env(const std::string& name, const std::string& value) { env_[name] = value; }
  void set_dword(host::Hive hive, const std::string& key, const std::string& name,
                 std::uint32_t value);
  void set_text(host::Hive hive, const std::string& key, const std::string& name,
                const std::string& value);
  // Reads what this holds at the time of each read; valid while this lives.
  host::PcLookup lookup() const;

 private:
  using Where = std::tuple<host::Hive, std::string, std::string>;
  std::map<std::string, std::string> env_;
  std::map<Where, std::uint32_t> dwords_;
  std::map<Where, std::string> texts_;
};

}  // namespace test_support
