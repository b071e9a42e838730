#pragma once
// The progress log of the command line: the window's lines, "[HH:MM:SS] msg",
// on standard error, each flushed as it is written, so that standard output
// carries only results.
#include "automation/log.hpp"

namespace cli {

class StderrLog final : public automation::Log {
 public:
  // Never throws; a standard error that refuses the line loses it.
  void log(const std::string& message) override;
};

}  // namespace cli
