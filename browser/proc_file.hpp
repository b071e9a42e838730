#pragma once
// Reading /proc on Linux.
#include <string>

namespace browser::detail {

// A whole /proc file; empty when the process has gone. Plain read(): a
// stream would throw when the process vanishes in the middle.
std::string read_proc_file(const std::string& path);

// The value of `name` in the process's environment; empty when it is unset
// or the process has gone.
std::string proc_environment_value(long pid, const std::string& name);

}  // namespace browser::detail
