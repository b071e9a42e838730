// This PC's address: each step forced to work or fail, and how they combine.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/host_discovery.hpp"
#include "host/local_ip.hpp"

namespace {

using host::RouteProbe;
using host::RouteProbeStatus;

// Checks how this PC's address is found from a UDP route probe, with the host name's address as
// the fallback. choose_local_ip takes the finished probe and a callback, and runs the callback
// only for kNoRoute. The first test feeds it made-up probes; the others use real sockets and name
// resolution.
TEST(HostLocalIp, EachBranchOfTheChoice) {
  const struct {
    const char* what;
    RouteProbe probe;
    std::optional<std::string> host_name_address;
    std::string expected;
    bool host_name_asked;
  } cases[] = {
      {"socket works: its address",
       {RouteProbeStatus::kFound, "192.168.0.20"},
       "10.9.9.9",
       "192.168.0.20",
       false},
      {"connect fails: host-name address",
       {RouteProbeStatus::kNoRoute, ""},
       "10.9.9.9",
       "10.9.9.9",
       true},
      {"connect and host name fail: empty",
       {RouteProbeStatus::kNoRoute, ""},
       std::nullopt,
       "",
       true},
      {"no socket at all: empty", {RouteProbeStatus::kNoSocket, ""}, "10.9.9.9", "", false},
  };
  for (const auto& c : cases) {
    bool asked = false;
    const std::string chosen = host::choose_local_ip(c.probe, [&] {
      asked = true;
      return c.host_name_address;
    });
    EXPECT_EQ(chosen, c.expected) << c.what;
    EXPECT_EQ(asked, c.host_name_asked) << c.what;
  }
}

TEST(HostLocalIp, ProbeGivesTheLocalAddressOfTheRoute) {
  // Connecting a UDP socket sends nothing; it makes the system pick a route and a local address,
  // which for loopback is the loopback address itself.
  const RouteProbe probe = host::probe_udp_route("127.0.0.1", host::kRouteProbePort);
  EXPECT_EQ(probe.status, RouteProbeStatus::kFound);
  EXPECT_EQ(probe.address, "127.0.0.1");
}

TEST(HostLocalIp, ProbeReportsAConnectThatFails) {
  // Connecting to the broadcast address without permission to broadcast is
  // refused, as a missing route would be; nothing is sent either way.
  EXPECT_EQ(host::probe_udp_route("255.255.255.255", host::kRouteProbePort).status,
            RouteProbeStatus::kNoRoute);
  // Unusable address text counts as kNoRoute, not kNoSocket, so the host-name step would still be
  // tried.
  EXPECT_EQ(host::probe_udp_route("not an address", host::kRouteProbePort).status,
            RouteProbeStatus::kNoRoute);
}

TEST(HostLocalIp, FailedConnectFallsBackToTheHostNamesAddress) {
  const std::string chosen =
      host::choose_local_ip(host::probe_udp_route("255.255.255.255", host::kRouteProbePort),
                            [] { return host::resolve_ipv4("localhost"); });
  EXPECT_EQ(chosen, "127.0.0.1");
}

TEST(HostLocalIp, HostNameStepResolvesToIpv4) {
  EXPECT_FALSE(host::this_host_name().empty());
  EXPECT_EQ(host::resolve_ipv4("localhost"), "127.0.0.1");
  // A numeric address comes back unchanged.
  EXPECT_EQ(host::resolve_ipv4("127.0.0.9"), "127.0.0.9");
}

}  // namespace
