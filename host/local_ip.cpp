/*
 * Turns the outcome of a route probe into the address to show. The probe runs first, and the name
 * look-up is handed over as a callable, so the resolver, which may be slow, is reached only after
 * kNoRoute.
 */
#include "host/local_ip.hpp"

#include "host/host_discovery.hpp"

namespace host {

std::string choose_local_ip(const RouteProbe& probe,
                            const std::function<std::optional<std::string>()>& host_name_step) {
  switch (probe.status) {
    case RouteProbeStatus::kFound:
      return probe.address;
    case RouteProbeStatus::kNoRoute:
      return host_name_step().value_or(std::string());
    case RouteProbeStatus::kNoSocket:
      break;
  }
  // Not creating a socket is no reason to keep the window from starting.
  return {};
}

std::string get_local_ip() {
  return choose_local_ip(probe_udp_route(kRouteProbeAddress, kRouteProbePort),
                         []() -> std::optional<std::string> {
                           const std::string name = this_host_name();
                           // An empty name means the system gave none, so there is nothing to
                           // resolve and the caller ends with empty text.
                           if (name.empty()) return std::nullopt;
                           return resolve_ipv4(name);
                         });
}

}  // namespace host
