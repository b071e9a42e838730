#pragma once
// Pages that fail (Scenarios::page_faults): an error status, a busy page that
// reloads itself, no answer, an answer that drips, an answer cut off.
#include <httplib.h>

#include "printer_sim/site.hpp"

namespace printer_sim {

// Answers `request` as its page's fault, if it has one, and returns true;
// false when the page has none (or, for a busy page, no longer). A hanging
// or dripping answer ends once Site::stopping is set.
bool answer_page_fault(Site& site, const httplib::Request& request, httplib::Response& response);

}  // namespace printer_sim
