#pragma once
// The one origin a run works in: its printer's, as the browser writes it.
#include <string>

namespace automation {

// The origin of the printer's entry address ("http://192.168.0.21",
// "http://printer.local:8080"). Throws std::runtime_error when the address
// has none.
std::string printer_origin(const std::string& printer_ip);

// What the run says when a page of the printer led it to `foreign`: the
// printer asking for HTTPS (its own host over https), or another address.
std::string led_away_message(const std::string& foreign, const std::string& printer_origin);

}  // namespace automation
