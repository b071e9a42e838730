#include "tests/support/automation_processes.hpp"

#include "tests/support/browser_fixture.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace automation_test {

namespace {

std::string read_file(const std::filesystem::path& path) {
  return test_support::read_proc_file(path);
}

std::vector<long> all_pids() {
  std::vector<long> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
      pids.push_back(std::stol(name));
    }
  }
  return pids;
}

}  // namespace

bool process_exists(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<std::string> children_named(const std::string& prefix, bool zombies) {
  std::vector<std::string> found;
  const long self = static_cast<long>(::getpid());
  for (long pid : all_pids()) {
    // /proc/PID/stat: "pid (comm) state ppid ..."; comm may hold spaces.
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string comm = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent != self || comm.rfind(prefix, 0) != 0 || (state == "Z") != zombies) continue;
    found.push_back(std::to_string(pid) + " (" + comm + ") " + state);
  }
  return found;
}

std::vector<long> processes_mentioning(const std::string& text) {
  std::vector<long> found;
  for (long pid : all_pids()) {
    if (command_line(pid).find(text) != std::string::npos) found.push_back(pid);
  }
  return found;
}

std::string command_line(long pid) {
  std::string raw = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : raw) {
    if (c == '\0') c = ' ';
  }
  return raw;
}

}  // namespace automation_test
