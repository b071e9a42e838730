/*
 * Answers questions about processes by reading text files under /proc, with a few direct system
 * calls for the rest. The queries by pid build a path with proc_path, fetch the whole file through
 * read_proc_file and then parse or search the text. A file that cannot be opened reads as an empty
 * string, so a process that vanishes midway looks like one without data and raises no error.
 * Nothing is cached, and a listing is not a snapshot of one instant: processes may come and go
 * while it is built.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/processes.hpp"

namespace platform {
namespace {

std::string proc_path(long pid, const char* file) {
  return "/proc/" + std::to_string(pid) + "/" + file;
}

std::vector<long> all_pids() {
  std::vector<long> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // /proc also holds names such as "self" and "meminfo"; a name made of digits alone is a
    // process.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
      pids.push_back(std::stol(name));
    }
  }
  return pids;
}

// "pid (name) state ppid pgrp ...": the name may hold spaces and
// parentheses; the fields after the last ')' are fixed.
bool parse_stat(const std::string& line, ProcessEntry& entry) {
  const auto open = line.find('(');
  // Taking the last ')' keeps odd names whole: in "7 (a) b) S 1 7" the name is "a) b" and the
  // fields read next are S, 1 and 7.
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  entry.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  rest >> entry.state >> entry.parent >> entry.group;
  return static_cast<bool>(rest);
}

}  // namespace

ProcessState process_state(long pid) {
  try {
    if (pid <= 0) return ProcessState::kGone;
    // Signal 0 delivers nothing and only tests that the pid exists. EPERM means that it exists but
    // we may not signal it, so the check goes on to stat.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return ProcessState::kGone;
    ProcessEntry entry;
    if (!parse_stat(read_proc_file(proc_path(pid, "stat")), entry)) return ProcessState::kGone;
    // A zombie still answers kill() until its parent reaps it, so only the state letter tells it
    // from a running process.
    return entry.state == 'Z' || entry.state == 'X' ? ProcessState::kEnded : ProcessState::kRunning;
  } catch (...) {
    return ProcessState::kGone;
  }
}

long current_process_id() noexcept {
  return static_cast<long>(::getpid());
}

std::filesystem::path current_executable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

std::optional<std::uint64_t> process_start_time(long pid) noexcept {
  try {
    if (pid <= 0) return std::nullopt;
    const std::string line = read_proc_file(proc_path(pid, "stat"));
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // The fields after the name start with the third, the state; the start
    // time is the 22nd.
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // Skips the 19 fields numbered 3 to 21, leaving the stream at field 22. On a short line the
    // stream fails here, and the extraction below reports it.
    for (int number = 3; number < 22; ++number) rest >> field;
    std::uint64_t start = 0;
    if (!(rest >> start)) return std::nullopt;
    return start;
  } catch (...) {
    return std::nullopt;
  }
}

std::string host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

std::vector<ProcessEntry> list_processes() {
  std::vector<ProcessEntry> out;
  for (const long pid : all_pids()) {
    ProcessEntry entry;
    entry.pid = pid;
    if (parse_stat(read_proc_file(proc_path(pid, "stat")), entry)) out.push_back(std::move(entry));
  }
  return out;
}

std::vector<long> processes_mentioning(std::string_view text) {
  std::vector<long> out;
  for (const long pid : all_pids()) {
    if (read_proc_file(proc_path(pid, "cmdline")).find(text) != std::string::npos) {
      out.push_back(pid);
    }
  }
  return out;
}

std::string process_command_line(long pid) {
  std::string raw = read_proc_file(proc_path(pid, "cmdline"));
  // Each argument in cmdline ends in a NUL, so "ls\0-l\0" comes out as "ls -l " with a trailing
  // space.
  std::replace(raw.begin(), raw.end(), '\0', ' ');
  return raw;
}

std::string read_proc_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    // A signal that interrupts the read is no end of file, so it is tried again; any other error
    // ends the loop and keeps what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string proc_environment_value(long pid, const std::string& name) {
  const std::string raw = read_proc_file(proc_path(pid, "environ"));
  const std::string prefix = name + "=";
  for (std::size_t at = 0; at < raw.size();) {
    // For a last entry without a NUL, find gives npos; clamping it to the size makes the step past
    // it end the loop, where npos + 1 would wrap to 0 and start over.
    const auto end = std::min(raw.find('\0', at), raw.size());
    // The '=' in the prefix keeps a search for PATH from matching PATHEXT, and comparing only at
    // the start of an entry keeps it out of other values.
    if (raw.compare(at, prefix.size(), prefix) == 0) {
      return raw.substr(at + prefix.size(), end - at - prefix.size());
    }
    at = end + 1;
  }
  return {};
}

}  // namespace platform
