#include "browser/process/launch_args.hpp"

#include "platform/utf8_path.hpp"

namespace browser::detail {

using platform::utf8_path;

std::string trusted_key_pins_switch(const std::vector<std::string>& pins) {
  std::string list;
  for (const auto& pin : pins) list += (list.empty() ? "" : ",") + pin;
  return "--ignore-certificate-errors-spki-list=" + list;
}

std::vector<std::string> browser_launch_args(const LaunchArgsInput& input) {
  // Quiet, fast, reproducible: no first-run UI, no background traffic, no
  // throttling of a page we are waiting on, no crash reporter that would
  // outlive the browser.
  std::vector<std::string> args = {
      // UTF-8 whatever the system's code page: a Korean user folder is common.
      "--user-data-dir=" + utf8_path(input.profile_dir),
      "--no-first-run",
      "--no-default-browser-check",
      "--no-startup-window",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-extensions",
      "--disable-default-apps",
      "--disable-breakpad",
      "--disable-crash-reporter",
      "--disable-domain-reliability",
      "--disable-client-side-phishing-detection",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
      "--disable-background-timer-throttling",
      "--disable-hang-monitor",
      "--disable-ipc-flooding-protection",
      "--disable-popup-blocking",
      "--disable-prompt-on-repost",
      "--disable-search-engine-choice-screen",
      "--disable-field-trial-config",
      "--disable-features=Translate,MediaRouter,OptimizationHints,AcceptCHFrame,"
      "AutofillServerCommunication,CertificateTransparencyComponentUpdater,"
      "DialMediaRouteProvider,InterestFeedContentSuggestions,PrivacySandboxSettings4,"
      // Paint holding ignores input until a navigated page first paints.
      "PaintHolding,"
      // The browser asks a time server at start; it goes nowhere else.
      "NetworkTimeServiceQuerying",
      "--metrics-recording-only",
      "--no-service-autorun",
      "--password-store=basic",
      "--use-mock-keychain",
      "--edge-skip-compat-layer-relaunch",
      "--mute-audio",
      // Trusted input lands only inside the window: a window at least as big
      // as the printer's pages (some lay their header wider than a small
      // screen) keeps every element reachable, shown or hidden alike.
      "--window-size=1280,800",
  };
#ifdef __linux__
  // Containers often give /dev/shm only a few megabytes.
  args.emplace_back("--disable-dev-shm-usage");
#endif
  if (input.headless) {
    args.emplace_back("--headless");
    args.emplace_back("--hide-scrollbars");
  }
  if (input.running_as_root) args.emplace_back("--no-sandbox");
  args.insert(args.end(), input.extra_args.begin(), input.extra_args.end());
  args.insert(args.end(), input.origin_args.begin(), input.origin_args.end());
  return args;
}

}  // namespace browser::detail
