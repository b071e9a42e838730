/*
 * Keeps made-up environment variables and registry values in maps and serves them through the
 * functions of a host::PcLookup. Numbers and texts have separate maps, so a value set as one kind
 * is not found as the other.
 */
#include "tests/support/host_fake_pc.hpp"

#include <optional>

namespace test_support {

using host::Hive;

void FakePc::set_dword(Hive hive, const std::string& key, const std::string& name,
                       std::uint32_t value) {
  dwords_[{hive, key, name}] = value;
}

void FakePc::set_text(Hive hive, const std::string& key, const std::string& name,
                      const std::string& value) {
  texts_[{hive, key, name}] = value;
}

namespace {

// Map is deduced from the first argument alone, which lets lookup() pass the key as a braced list.
template <typename Map>
std::optional<typename Map::mapped_type> find(const Map& map, const typename Map::key_type& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

host::PcLookup FakePc::lookup() const {
  host::PcLookup pc;
  pc.environment = [this](const std::string& name) { return find(env_, name); };
  pc.registry_dword = [this](Hive hive, const std::string& key, const std::string& name) {
    return find(dwords_, {hive, key, name});
  };
  pc.registry_text = [this](Hive hive, const std::string& key, const std::string& name) {
    return find(texts_, {hive, key, name});
  };
  return pc;
}

}  // namespace test_support
