#include "browser/launcher.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "browser/browser_impl.hpp"
#include "browser/process/launch_args.hpp"
#include "text/printer_text.hpp"

namespace browser {

using detail::Clock;

namespace {

bool running_as_root() {
#ifdef _WIN32
  return false;
#else
  return geteuid() == 0;
#endif
}

// A browser whose update is staged swaps in the new version at its next
// start and relaunches itself, without our pipes, so that its first process
// exits before it answers. Only the Windows builds of Edge and Chrome do
// that (elsewhere the system's packages replace the files in place): there
// one more launch is worth it; elsewhere an early exit is a plain failure
// and a second try would only double its cost.
#ifdef _WIN32
constexpr int kRelaunchesAfterEarlyExit = 1;
#else
constexpr int kRelaunchesAfterEarlyExit = 0;
#endif

constexpr int kTailLines = 8;
constexpr std::size_t kTailBytes = 2048;
// Each line quoted is the browser's text: its controls made visible, cut
// with "…" at this many characters.
constexpr std::size_t kTailLineChars = 240;
// A fatal line names the cause, often with a path: longer, and looked for
// further back, as a stack trace or the helpers' complaints may follow it.
constexpr std::size_t kFatalSearchBytes = 64 * 1024;
constexpr std::size_t kFatalLineChars = 600;
// Chromium's log lines: "[pid:tid:time:FATAL:file.cc:123] message".
constexpr const char* kFatalMark = ":FATAL:";

// The last `bytes` of a file, and whether that is the whole file.
std::string file_tail(const std::filesystem::path& file, std::size_t bytes, bool& whole) {
  whole = true;
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0));
  const std::size_t start = size > bytes ? size - bytes : 0;
  whole = start == 0;
  in.seekg(static_cast<std::streamoff>(start));
  std::string tail(size - start, '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  tail.resize(static_cast<std::size_t>(in.gcount()));
  return tail;
}

// The lines of a file's tail, without trailing blanks or empty lines. Begun
// inside a line: its start is not ours to show, unless it is all there is
// (then not from inside a UTF-8 sequence).
std::vector<std::string> tail_lines(const std::string& tail, bool whole) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  if (!whole) {
    const auto first_end = tail.find('\n');
    if (first_end != std::string::npos) {
      from = first_end + 1;
    } else {
      while (from < tail.size() && (static_cast<unsigned char>(tail[from]) & 0xC0) == 0x80) ++from;
    }
  }
  while (from < tail.size()) {
    auto end = tail.find('\n', from);
    if (end == std::string::npos) end = tail.size();
    std::string line = tail.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

// What the browser said about its failed start, as lines to add to the
// error: its last fatal line first (the cause, when it gave one), then the
// last lines of each file. Read once its processes are gone and before its
// profile is.
std::string browser_output(const detail::BrowserProcess& process) {
  std::string fatal;
  std::string fatal_source;
  std::string rest;
  for (const auto& file : process.output_files()) {
    bool whole = true;
    const auto search = tail_lines(file_tail(file.path, kFatalSearchBytes, whole), whole);
    const auto found = std::find_if(search.rbegin(), search.rend(), [](const std::string& line) {
      return line.find(kFatalMark) != std::string::npos;
    });
    if (found != search.rend()) {
      fatal = *found;
      fatal_source = file.what;
    }
    auto lines = tail_lines(file_tail(file.path, kTailBytes, whole), whole);
    if (lines.size() > kTailLines) lines.erase(lines.begin(), lines.end() - kTailLines);
    if (lines.empty()) continue;
    rest += "\nThe last lines of " + file.what + ":";
    for (const auto& line : lines) rest += "\n  " + text_rule::printer_text(line, kTailLineChars);
  }
  if (fatal.empty()) return rest;
  return "\nIts last fatal error (" + fatal_source +
         "): " + text_rule::printer_text(fatal, kFatalLineChars) + rest;
}

}  // namespace

Launcher::Launcher() = default;

Launcher::~Launcher() {
  stop();
}

std::shared_ptr<detail::BrowserImpl> Launcher::start(const std::filesystem::path& executable,
                                                     const LaunchOptions& options) {
  auto impl = std::make_shared<detail::BrowserImpl>();
  impl->profile = std::make_unique<detail::TempProfile>();
  impl->profile_path = impl->profile->path();
  impl->headless = options.headless;
  // A browser whose language differs from a page's offers to translate it,
  // and lays its bar over the page's header, under our clicks. No offer, in
  // any language: the switch turns Chrome's off, and this setting (the one
  // the TranslateEnabled policy sets) also reaches Edge's own translator.
  {
    std::error_code ec;
    std::filesystem::create_directories(impl->profile_path / "Default", ec);
    std::ofstream preferences(impl->profile_path / "Default" / "Preferences");
    preferences << R"({"translate":{"enabled":false}})";
  }
  if (!options.only_origin.empty()) {
    impl->only_origin = options.only_origin;
    impl->own_guard = std::make_unique<detail::RequestGuard>();
    impl->page_guard = std::make_unique<detail::RequestGuard>();
  }
  std::vector<std::string> extra_args = options.extra_args;
  if (!options.trusted_key_pins.empty()) {
    extra_args.push_back(detail::trusted_key_pins_switch(options.trusted_key_pins));
  }
  const auto args = detail::browser_launch_args(
      {impl->profile_path, options.headless, running_as_root(), extra_args,
       impl->own_guard ? detail::guarded_browser_args(*impl->own_guard)
                       : std::vector<std::string>{}});
  auto launched = detail::launch_browser_process(executable, args, impl->profile_path);
  impl->process = std::move(launched.process);
  impl->connection = std::make_shared<detail::Connection>(std::move(launched.transport));
  // Registered before anything else happens, so the browser is ended on
  // every path from here on, this function's failures included.
  browsers_.push_back(impl);

  std::weak_ptr<detail::Connection> weak = impl->connection;
  std::weak_ptr<detail::BrowserImpl> weak_impl = impl;
  impl->connection->set_handler("", [weak, weak_impl](const std::string& method,
                                                      const detail::json& params) {
    auto connection = weak.lock();
    if (!connection) return;
    if (method == "Target.detachedFromTarget") {
      connection->fail_session(params.value("sessionId", std::string()), "the page was closed");
    } else if (method == detail::kRequestRefusedEvent) {
      const auto browser = weak_impl.lock();
      if (browser && browser->on_refused) {
        browser->on_refused(params.value("origin", std::string()), params.value("pages", false));
      }
    }
  });
  // The guards' threads hand each refusal to the thread that waits on the
  // browser, through the connection's queue.
  const auto report_to = [weak](bool from_pages) {
    return [weak, from_pages](const std::string& origin) {
      if (auto connection = weak.lock()) {
        connection->post_local_event(detail::kRequestRefusedEvent,
                                     {{"origin", origin}, {"pages", from_pages}});
      }
    };
  };
  if (impl->own_guard) impl->own_guard->set_refused_handler(report_to(false));
  if (impl->page_guard) impl->page_guard->set_refused_handler(report_to(true));
  return impl;
}

void Launcher::discard(const std::shared_ptr<detail::BrowserImpl>& impl) noexcept {
  impl->close();
  browsers_.erase(std::remove(browsers_.begin(), browsers_.end(), impl), browsers_.end());
}

Browser Launcher::launch(const std::filesystem::path& executable, const LaunchOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(executable, ec)) {
    throw Error("browser executable not found: " + executable.string());
  }
  for (const auto& base : detail::profile_bases()) detail::sweep_stale_profiles(base);
  // One bound for every try: the caller's time-out is the whole launch's.
  const auto deadline = Clock::now() + options.launch_timeout;
  for (int relaunches = 0;; ++relaunches) {
    const auto impl = start(executable, options);
    try {
      const auto version =
          impl->connection->call("Browser.getVersion", detail::json::object(), "", deadline);
      impl->version = version.value("product", std::string());
      return Browser(impl);
    } catch (const detail::ReplyTimeout&) {
      impl->process->kill_tree();
      const auto output = browser_output(*impl->process);
      discard(impl);
      throw TimeoutError("Timeout " + std::to_string(options.launch_timeout.count()) +
                         "ms exceeded while launching " + executable.string() + output);
    } catch (const detail::ConnectionClosed&) {
      impl->process->wait_for_exit(std::chrono::milliseconds(2000));
      const auto status = impl->process->exit_status();
      // Ends the copy it may have relaunched as well, which holds its
      // profile: the next try starts clean, in a job of its own.
      impl->process->kill_tree();
      if (relaunches < kRelaunchesAfterEarlyExit && Clock::now() < deadline) {
        discard(impl);
        continue;
      }
      const auto output = browser_output(*impl->process);
      discard(impl);
      throw Error("the browser " + executable.string() + " exited during launch" +
                  (status ? " with status " + std::to_string(*status) : std::string()) + output);
    } catch (const Error& e) {
      impl->process->kill_tree();
      const auto output = browser_output(*impl->process);
      discard(impl);
      throw Error("launching " + executable.string() + " failed: " + e.what() + output);
    }
  }
}

void Launcher::stop() noexcept {
  for (auto& browser : browsers_) browser->close();
  browsers_.clear();
}

}  // namespace browser
