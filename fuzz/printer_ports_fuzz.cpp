// The printer-port output parsers on arbitrary bytes (a helper's output is
// not ours to trust): they never fail, and what they return is sorted,
// without duplicates, and made only of dotted quads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/printer_ports.hpp"
#include "text/dotted_quad.hpp"

namespace {

void check_addresses(const std::vector<std::string>& addresses) {
  if (!std::is_sorted(addresses.begin(), addresses.end())) std::abort();
  if (std::adjacent_find(addresses.begin(), addresses.end()) != addresses.end()) std::abort();
  for (const auto& address : addresses) {
    if (!text_rule::is_dotted_quad(address)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  check_addresses(host::parse_printer_port_lines(output));
  check_addresses(host::parse_device_uri_hosts(output));
  return 0;
}
