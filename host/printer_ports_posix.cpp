#include "host/host_discovery.hpp"
#include "host/printer_ports.hpp"

namespace host {

// Off Windows, the print system's queues stand for the printer ports.
PortQuery look_up_installed_printer_ips() {
  return query_printer_ports_lpstat(kPortQueryWait);
}

}  // namespace host
