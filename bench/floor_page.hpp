#pragma once
// The floor's browser: launched exactly as our launcher launches it (same
// binary, same switches, a fresh profile, headless, kept to the run's origin
// by the same refusing proxies), with one tab driven by bare protocol calls. It waits only for what
// a page itself needs (a document's commit or DOMContentLoaded) and checks nothing beyond a page
// script's own failure: the cheapest way to get the printer's pages through
// a run, against which the real run is measured.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "browser/process/process.hpp"
#include "browser/process/request_guard.hpp"
#include "browser/process/temp_profile.hpp"
#include "browser/protocol/connection.hpp"

namespace bench {

class FloorPage {
 public:
  // Launches `executable` kept to `only_origin` (as browser::origin_of()
  // writes it) and opens one attached tab, in a context of its own, with page
  // and lifecycle events on. Blocks up to `timeout` for the browser. Throws
  // browser::Error.
  FloorPage(const std::filesystem::path& executable, const std::string& only_origin,
            std::chrono::milliseconds timeout);
  ~FloorPage();  // close()
  FloorPage(const FloorPage&) = delete;
  FloorPage& operator=(const FloorPage&) = delete;

  long pid() const { return process_ ? process_->pid() : 0; }
  const std::filesystem::path& profile_dir() const { return profile_path_; }
  // The browser's TMPDIR, which the launch puts inside the profile.
  std::filesystem::path temp_dir() const { return profile_path_ / "Temp"; }

  // A point in the tab's history: documents committed after it are "new".
  long mark() const { return commits_; }
  // Navigates the top document; blocks until its DOMContentLoaded.
  void navigate(const std::string& url);
  // Blocks until `frame` ("" for the top document, else a frame's name) has
  // committed a document at `path` after `since`, and, with `loaded`, that
  // document has reached DOMContentLoaded. Throws browser::TimeoutError.
  void wait_for_document(const std::string& frame, const std::string& path, long since,
                         bool loaded = true);
  // Calls `function` with `this` = the top document's window and `args` as
  // values, in the page's own world; with `await_promise`, until its promise
  // settles. A dialog the call raises is accepted meanwhile. Returns the
  // result by value. Throws browser::Error when the script throws.
  nlohmann::json call(const std::string& function, const nlohmann::json& args = {},
                      bool await_promise = false);

  // Browser.close, a grace period, then the process tree killed and the
  // profile removed. Never throws; safe to call twice.
  void close() noexcept;

 private:
  struct Frame {
    std::string parent_id;
    std::string name;
    std::string url;
    std::string loader_id;
    long commit = 0;  // which commit of the tab this document was
  };

  void on_event(const std::string& method, const nlohmann::json& params);
  void throw_if_dialog_unexpected() const;
  const Frame* find_document(const std::string& frame, const std::string& path, long since,
                             bool loaded) const;
  // The objectId of the top document's window, fetched once per document.
  const std::string& top_window();
  nlohmann::json page_call(const std::string& method, nlohmann::json params);
  browser::detail::Clock::time_point deadline() const;

  std::chrono::milliseconds timeout_;
  // The browser's own requests go to the first, the tab's context's to the
  // second; both refuse every origin but the run's.
  std::unique_ptr<browser::detail::RequestGuard> own_guard_;
  std::unique_ptr<browser::detail::RequestGuard> page_guard_;
  std::unique_ptr<browser::detail::TempProfile> profile_;
  std::filesystem::path profile_path_;
  std::unique_ptr<browser::detail::BrowserProcess> process_;
  std::unique_ptr<browser::detail::Connection> connection_;
  std::string session_id_;
  bool closed_ = false;

  std::map<std::string, Frame> frames_;  // live frames by id
  std::set<std::string> loaded_;         // loader ids past DOMContentLoaded
  long commits_ = 0;
  std::string unexpected_dialog_;  // an alert or the like: the flow went wrong
  std::string window_loader_;      // the top document that window_id_ belongs to
  std::string window_id_;
};

}  // namespace bench
