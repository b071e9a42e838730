#pragma once
// What the window needs to know about this PC: its own IPv4 address and the
// addresses of its printer ports. Neither look-up reports an error; each falls
// back to an empty result. The steps behind them, for tests, are in
// local_ip.hpp, printer_ports.hpp and child_process.hpp.
#include <string>
#include <vector>

#include "host/child_process.hpp"
#include "host/local_ip.hpp"
#include "host/printer_ports.hpp"

namespace host {

// This PC's IPv4 address as dotted text: the one it would use towards the
// public internet, else the address of its own host name, else empty. Sends
// nothing over the network; may wait on the system resolver. Never throws but
// std::bad_alloc.
std::string get_local_ip();

// The dotted-quad addresses of the printer ports installed on this PC, sorted
// as text, without duplicates, possibly empty. Runs a helper program and waits
// for it at most kPortQueryWait. Never throws but std::bad_alloc.
std::vector<std::string> get_installed_printer_ips();

// The same look-up, telling also why it found nothing when its helper did not
// start, failed or ran past the bound (PortQuery::failure).
PortQuery look_up_installed_printer_ips();

}  // namespace host
