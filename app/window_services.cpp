/*
 * Binds the look-ups to host discovery without running them; each runs when the window calls it.
 */
#include "app/window_services.hpp"

#include "host/host_discovery.hpp"

namespace app {

WindowServices default_window_services() {
  WindowServices services;
  services.get_local_ip = [] { return host::get_local_ip(); };
  services.get_installed_printer_ips = [] { return host::look_up_installed_printer_ips(); };
  return services;
}

}  // namespace app
