#pragma once
// This PC's IPv4 address, found in two separable steps so that tests can make
// either one fail: the address the system would send from towards the public
// internet, and, failing that, the address of this host's own name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// A well-known public DNS resolver. Any routable public address would do:
// nothing is ever sent to it.
inline constexpr std::string_view kRouteProbeAddress = "8.8.8.8";
inline constexpr std::uint16_t kRouteProbePort = 80;

enum class RouteProbeStatus {
  kFound,     // `address` holds the local address
  kNoRoute,   // connect or the local-address query failed
  kNoSocket,  // no UDP socket could be created
};

struct RouteProbe {
  RouteProbeStatus status = RouteProbeStatus::kNoSocket;
  std::string address;
};

// The local address that a UDP socket connected to `ipv4`:`port` is bound
// to. Connecting a datagram socket sends nothing; it only has the system pick
// the route. The socket is closed on every path. Blocks only for the route
// look-up. Never throws but std::bad_alloc.
RouteProbe probe_udp_route(std::string_view ipv4, std::uint16_t port);

// This host's own name, or empty when the system gives none.
std::string this_host_name();

// The first IPv4 address `name` resolves to, dotted, or nothing. Uses the
// system resolver (hosts file, then DNS), so it blocks as long as that takes.
std::optional<std::string> resolve_ipv4(const std::string& name);

// The address for the window: the probe's when it found one; when there is no
// route, what `host_name_step` gives; otherwise (no route and no name, or no
// socket at all) the empty text. `host_name_step` runs only when needed.
std::string choose_local_ip(const RouteProbe& probe,
                            const std::function<std::optional<std::string>()>& host_name_step);

}  // namespace host
