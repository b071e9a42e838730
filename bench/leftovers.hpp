#pragma once
// What a finished run left on this machine. Linux (/proc).
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// One description per thing left: the browser process `browser_pid`, any
// process whose command line names `profile_dir`, the directory itself, and
// any child of this process (alive or unreaped) whose name starts with
// "chrom". Empty when nothing remains.
std::vector<std::string> leftovers(long browser_pid, const std::filesystem::path& profile_dir);

}  // namespace bench
