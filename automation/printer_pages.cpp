#include "automation/printer_pages.hpp"

namespace automation::pages {

// The address is used as given: a port or anything else in it is the caller's
// business.
std::string entry_url(const std::string& printer_ip) {
  if (printer_ip.rfind("https://", 0) == 0) return printer_ip + kEntryPath;
  return "http://" + printer_ip + kEntryPath;
}

}  // namespace automation::pages
