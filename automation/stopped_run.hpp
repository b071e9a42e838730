#pragma once
// What the log says of a run that a stop request (a signal, a closing
// console, the session's end) cut short: the window and the command line
// say it alike.
#include <string>

namespace automation {

// "❌ 중단됨({why}): ..." for a run stopped while in `phase` (the last phase
// RunOptions::on_phase gave before "done"; empty when none had begun): its
// browser and profile are gone, and whether the printer may still hold the
// administrator's session.
std::string stopped_run_line(const std::string& why, const std::string& phase);

}  // namespace automation
