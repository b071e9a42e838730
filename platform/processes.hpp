#pragma once
// What the system knows of other processes. The listing and the readers are
// Linux only (they read /proc); process_state() is on every platform.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProcessState {
  kGone,     // no such process (or its id can no longer be looked at)
  kEnded,    // exited, but still known: a zombie its parent has not reaped
             // (POSIX), a process whose handles are still open (Windows)
  kRunning,  // anything else
};

// Never throws.
ProcessState process_state(long pid);

// This process's id.
long current_process_id() noexcept;

// The full path of this process's executable (Linux: /proc/self/exe; Windows:
// the module's file name); empty when the system does not say. Never throws
// but std::bad_alloc.
std::filesystem::path current_executable();

// When process `pid` started, in the system's own units (Linux: clock ticks
// after boot, field 22 of /proc/PID/stat; Windows: its creation time, as
// GetProcessTimes gives it). With its id, it names one process among all
// that ever had that id. Nothing when it cannot be read (the process has
// gone, or is not ours to look at). Never throws.
std::optional<std::uint64_t> process_start_time(long pid) noexcept;

// This machine's name (UTF-8); empty when unknown. Never throws but
// std::bad_alloc.
std::string host_name();

#ifndef _WIN32

struct ProcessEntry {
  long pid = 0;
  long parent = 0;
  long group = 0;
  char state = 0;    // as /proc/PID/stat has it: 'R', 'S', 'Z', ...
  std::string name;  // the command name, which may hold spaces and parentheses
};

// Every process whose /proc/PID/stat could be read now. A process may end
// at any moment, so a listed one may be gone by the time it is used. Never
// throws but std::bad_alloc.
std::vector<ProcessEntry> list_processes();

// Processes whose command line (its arguments with their NUL separators)
// contains `text`. Never throws but std::bad_alloc.
std::vector<long> processes_mentioning(std::string_view text);

// The process's arguments joined by spaces; empty when it has gone.
std::string process_command_line(long pid);

// A whole /proc file; empty when the process has gone. Plain read(): a
// stream would throw when the process vanishes in the middle.
std::string read_proc_file(const std::string& path);

// The value of `name` in the process's environment; empty when it is unset
// or the process has gone.
std::string proc_environment_value(long pid, const std::string& name);

#endif

#ifdef _WIN32
// The creation time of the process behind `process` (a handle with query
// access), or 0.
std::uint64_t process_creation_time(void* process) noexcept;
#endif

}  // namespace platform
