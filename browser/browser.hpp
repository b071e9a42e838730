#pragma once
// A launched browser and its contexts. Handles are cheap to copy; they share
// the underlying connection.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "browser/page.hpp"

namespace browser {

namespace detail {
class BrowserImpl;
class ContextImpl;
}  // namespace detail

// An isolated browser context (its own cookies and storage), like an incognito
// profile.
class Context {
 public:
  // Opens a new tab in this context. Blocks up to 30 s.
  Page new_page();
  // Disposes of the context and its pages. Throws Error if the browser is gone.
  void close();

 private:
  friend class Browser;
  explicit Context(std::shared_ptr<detail::ContextImpl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<detail::ContextImpl> impl_;
};

class Browser {
 public:
  // A new context with default settings. Blocks up to 30 s.
  Context new_context();
  // Asks the browser to close, waits a short grace period, then kills its
  // process tree and removes its profile. Never throws; safe to call twice.
  void close() noexcept;

  // With LaunchOptions::only_origin: called once for each other origin that
  // something in the browser tried to reach (and was refused), on the thread
  // that runs this browser's operations, while one of them waits.
  // `from_pages`: asked by the pages of our contexts (their documents,
  // frames, workers, sockets, pop-ups), not by the browser on its own. The
  // callback must not use the browser; what it throws is ignored.
  void on_refused_request(std::function<void(const std::string& origin, bool from_pages)> callback);

  bool is_connected() const;
  // The browser's main process id (for diagnostics and tests).
  long pid() const;
  // The temporary profile directory of this launch; removed on close.
  std::filesystem::path profile_dir() const;
  // Product and version, as the browser reports them.
  std::string version() const;

 private:
  friend class Launcher;
  explicit Browser(std::shared_ptr<detail::BrowserImpl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<detail::BrowserImpl> impl_;
};

}  // namespace browser
