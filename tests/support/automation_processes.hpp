#pragma once
// What a run leaves behind on this machine: processes and profile
// directories. Linux only (reads /proc).
#include <filesystem>
#include <string>
#include <vector>

namespace automation_test {

// True while the process exists, a zombie included.
bool process_exists(long pid);

// Children of this test process whose command name starts with `prefix`,
// as "PID (NAME) STATE"; `zombies` selects the dead but unreaped ones
// instead of the live ones.
std::vector<std::string> children_named(const std::string& prefix, bool zombies = false);

// Processes whose command line mentions `text`.
std::vector<long> processes_mentioning(const std::string& text);

// The process's command line, arguments joined by spaces; empty if gone.
std::string command_line(long pid);

}  // namespace automation_test
