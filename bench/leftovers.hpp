#pragma once
// What a finished run left on this machine. Linux (/proc).
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// One description per thing left: the browser process `browser_pid`, any
// process whose command line names `profile_dir`, the directory itself, and
// any child of this process (alive or unreaped) whose name starts with
// "chrom", and the browser's temporary folder `temp_dir` (where Chromium
// makes its org.chromium.Chromium.* folders), which must have been inside the
// profile. Empty when nothing remains.
std::vector<std::string> leftovers(long browser_pid, const std::filesystem::path& profile_dir,
                                   const std::filesystem::path& temp_dir);

}  // namespace bench
