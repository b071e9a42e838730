#pragma once
// An automation instance: owns every browser it launches and ends them all
// when stopped or destroyed, on every path.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser.hpp"

namespace browser {

struct LaunchOptions {
  bool headless = true;
  // Extra command-line switches, appended after ours.
  std::vector<std::string> extra_args;
  // Public-key pins (browser/certificate.hpp) of certificates the browser
  // accepts although it cannot verify them: a server's own certificate that
  // a person has recognised by its fingerprint. Every other certificate is
  // checked as ever; certificate checks are never turned off as such.
  std::vector<std::string> trusted_key_pins{};
  // How long the browser may take to answer its first protocol message.
  std::chrono::milliseconds launch_timeout{30000};
  // When set ("http(s)://host[:port]", as origin_of() writes it), the browser
  // reaches this origin alone, directly, whatever the system's proxy: every
  // other request (a page's, a frame's, a worker's, a socket's, the
  // browser's own) is refused before it leaves this machine, and an
  // operation in a page or frame led elsewhere throws ForeignOriginError.
  std::string only_origin;
};

class Launcher {
 public:
  Launcher();
  ~Launcher();  // stop()
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Starts the browser at `executable` with a fresh temporary profile, talking
  // to it over a pipe (never a TCP port). Blocks until it answers, at most
  // options.launch_timeout in all. On Windows a browser that exits before
  // it answers (a staged update relaunching itself) is launched once more,
  // within the same time-out. Throws Error if it cannot start or exits
  // early, TimeoutError if it does not answer in time, each with the last
  // lines the browser wrote where it keeps them; nothing is left behind then.
  Browser launch(const std::filesystem::path& executable, const LaunchOptions& options = {});

  // Ends every browser launched here: closes it, kills what remains of its
  // process tree, removes its profile. Never throws; safe to call twice.
  void stop() noexcept;

 private:
  // One try: a fresh profile, the process, the connection; registered here.
  std::shared_ptr<detail::BrowserImpl> start(const std::filesystem::path& executable,
                                             const LaunchOptions& options);
  // Ends a try that failed and forgets it. Never throws.
  void discard(const std::shared_ptr<detail::BrowserImpl>& impl) noexcept;

  std::vector<std::shared_ptr<detail::BrowserImpl>> browsers_;
};

}  // namespace browser
