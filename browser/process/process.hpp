#pragma once
// Starting the browser as a child process with its two protocol pipes, and
// ending it with everything it started.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/process/pipe_transport.hpp"

namespace browser::detail {

class BrowserProcess {
 public:
  virtual ~BrowserProcess() = default;
  virtual long pid() const = 0;
  // Blocks up to `timeout` for the main process to exit; true if it has.
  virtual bool wait_for_exit(std::chrono::milliseconds timeout) = 0;
  // Notes every process of this launch while all of them still run, so that
  // those that exit on their own during a close are reaped too. Never throws.
  virtual void note_processes() noexcept {}
  // Kills the main process and every process it started, and reaps them.
  // Never throws; safe to call after the process has exited.
  virtual void kill_tree() noexcept = 0;
  // The exit status once the main process has been reaped.
  virtual std::optional<int> exit_status() const = 0;

  // A file inside the profile where the browser tells what went wrong at its
  // start, when nothing else shows it (Windows: its log, its standard error).
  struct OutputFile {
    std::string what;
    std::filesystem::path path;
  };
  // Read them after kill_tree() and before the profile goes.
  virtual std::vector<OutputFile> output_files() const { return {}; }
};

struct LaunchedProcess {
  std::unique_ptr<BrowserProcess> process;
  std::unique_ptr<PipeTransport> transport;
};

// Starts `executable` with `args` plus the switch that hands it the protocol
// pipes. `profile_dir` identifies its processes for the final sweep. Throws
// Error if the process cannot be started.
LaunchedProcess launch_browser_process(const std::filesystem::path& executable,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& profile_dir);

// Whether a live process still uses the profile directory: a browser started
// with it, or one that holds its lock. Never throws; unsure counts as in use.
bool profile_in_use(const std::filesystem::path& profile_dir);

}  // namespace browser::detail
