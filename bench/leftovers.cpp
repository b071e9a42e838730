#include "bench/leftovers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace bench {

namespace {

// A /proc file, or what could be read of it: the process may end meanwhile,
// and then reading fails (ESRCH), which a stream would throw on.
std::string read_text(const std::filesystem::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::vector<std::string> leftovers(long browser_pid, const std::filesystem::path& profile_dir,
                                   const std::filesystem::path& temp_dir) {
  std::vector<std::string> found;
  if (temp_dir.empty() || temp_dir.string().rfind(profile_dir.string(), 0) != 0) {
    found.push_back("browser temporary folder outside the profile: '" + temp_dir.string() + "'");
  }
  std::error_code temp_error;
  if (!temp_dir.empty() && std::filesystem::exists(temp_dir, temp_error)) {
    found.push_back("browser temporary folder " + temp_dir.string());
  }
  if (browser_pid > 0 && (::kill(static_cast<pid_t>(browser_pid), 0) == 0 || errno == EPERM)) {
    found.push_back("browser process " + std::to_string(browser_pid));
  }
  std::error_code error;
  if (!profile_dir.empty() && std::filesystem::exists(profile_dir, error)) {
    found.push_back("profile directory " + profile_dir.string());
  }
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command = read_text(entry.path() / "cmdline");
    for (char& c : command) {
      if (c == '\0') c = ' ';
    }
    if (!profile_dir.empty() && command.find(profile_dir.string()) != std::string::npos) {
      found.push_back("process " + pid + " uses the profile");
      continue;
    }
    // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
    const std::string stat = read_text(entry.path() / "stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string comm = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    std::string parent;
    rest >> state >> parent;
    if (parent == self && comm.rfind("chrom", 0) == 0) {
      found.push_back("child " + pid + " (" + comm + ") " + state);
    }
  }
  return found;
}

}  // namespace bench
