/*
 * Gathers evidence of an unfinished cleanup from the file system and from the process table, one
 * text per finding. The checks run independently and none ends the search early, so the caller's
 * first element is simply the first check that found something.
 */
#include "bench/leftovers.hpp"

#include <unistd.h>

#include <algorithm>

#include "platform/processes.hpp"

namespace bench {

std::vector<std::string> leftovers(long browser_pid, const std::filesystem::path& profile_dir,
                                   const std::filesystem::path& temp_dir) {
  std::vector<std::string> found;
  // A match at position 0 makes this a prefix test: with profile /tmp/p, /tmp/p/Temp passes and
  // /var/Temp is reported. An empty temp_dir is reported too.
  if (temp_dir.empty() || temp_dir.string().rfind(profile_dir.string(), 0) != 0) {
    found.push_back("browser temporary folder outside the profile: '" + temp_dir.string() + "'");
  }
  std::error_code temp_error;
  if (!temp_dir.empty() && std::filesystem::exists(temp_dir, temp_error)) {
    found.push_back("browser temporary folder " + temp_dir.string());
  }
  if (platform::process_state(browser_pid) != platform::ProcessState::kGone) {
    found.push_back("browser process " + std::to_string(browser_pid));
  }
  std::error_code error;
  if (!profile_dir.empty() && std::filesystem::exists(profile_dir, error)) {
    found.push_back("profile directory " + profile_dir.string());
  }
  std::vector<long> using_profile;
  if (!profile_dir.empty()) using_profile = platform::processes_mentioning(profile_dir.string());
  for (const long pid : using_profile) {
    found.push_back("process " + std::to_string(pid) + " uses the profile");
  }
  const long self = static_cast<long>(::getpid());
  for (const auto& p : platform::list_processes()) {
    // Already reported by the loop above. The parent test below also finds unreaped children,
    // whose command line is empty and so names no profile.
    if (std::find(using_profile.begin(), using_profile.end(), p.pid) != using_profile.end()) {
      continue;
    }
    if (p.parent == self && p.name.rfind("chrom", 0) == 0) {
      found.push_back("child " + std::to_string(p.pid) + " (" + p.name + ") " + p.state);
    }
  }
  return found;
}

}  // namespace bench
