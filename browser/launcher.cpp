#include "browser/launcher.hpp"

#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "browser/browser_impl.hpp"
#include "browser/launch_args.hpp"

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

}  // namespace

Launcher::Launcher() = default;

Launcher::~Launcher() {
  stop();
}

Browser Launcher::launch(const std::filesystem::path& executable, const LaunchOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(executable, ec)) {
    throw Error("browser executable not found: " + executable.string());
  }
  if (const auto base = std::filesystem::temp_directory_path(ec); !ec) {
    detail::sweep_stale_profiles(base);
  }
  auto impl = std::make_shared<detail::BrowserImpl>();
  impl->profile = std::make_unique<detail::TempProfile>();
  impl->profile_path = impl->profile->path();
  impl->headless = options.headless;
  // A browser whose language differs from a page's offers to translate it,
  // and lays its bar over the page's header, under our clicks. No offer, in
  // any language: the switch turns Chrome's off, and this setting (the one
  // the TranslateEnabled policy sets) also reaches Edge's own translator.
  {
    std::filesystem::create_directories(impl->profile_path / "Default", ec);
    std::ofstream preferences(impl->profile_path / "Default" / "Preferences");
    preferences << R"({"translate":{"enabled":false}})";
  }
  const auto args = detail::browser_launch_args(
      {impl->profile_path, options.headless, running_as_root(), options.extra_args});
  auto launched = detail::launch_browser_process(executable, args, impl->profile_path);
  impl->process = std::move(launched.process);
  impl->connection = std::make_shared<detail::Connection>(std::move(launched.transport));
  // Registered before anything else happens, so the browser is ended on
  // every path from here on, this function's failures included.
  browsers_.push_back(impl);

  std::weak_ptr<detail::Connection> weak = impl->connection;
  impl->connection->set_handler("", [weak](const std::string& method, const detail::json& params) {
    auto connection = weak.lock();
    if (!connection) return;
    if (method == "Target.detachedFromTarget") {
      connection->fail_session(params.value("sessionId", std::string()), "the page was closed");
    }
  });

  try {
    const auto version = impl->connection->call("Browser.getVersion", detail::json::object(), "",
                                                Clock::now() + options.launch_timeout);
    impl->version = version.value("product", std::string());
  } catch (const detail::ReplyTimeout&) {
    impl->close();
    throw TimeoutError("Timeout " + std::to_string(options.launch_timeout.count()) +
                       "ms exceeded while launching " + executable.string());
  } catch (const detail::ConnectionClosed&) {
    impl->process->wait_for_exit(std::chrono::milliseconds(2000));
    const auto status = impl->process->exit_status();
    impl->close();
    throw Error("the browser " + executable.string() + " exited during launch" +
                (status ? " with status " + std::to_string(*status) : std::string()));
  } catch (const Error& e) {
    impl->close();
    throw Error("launching " + executable.string() + " failed: " + e.what());
  }
  return Browser(impl);
}

void Launcher::stop() noexcept {
  for (auto& browser : browsers_) browser->close();
  browsers_.clear();
}

}  // namespace browser
