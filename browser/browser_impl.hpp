#pragma once
// What a Browser and a Context handle share.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/process/process.hpp"
#include "browser/process/request_guard.hpp"
#include "browser/process/temp_profile.hpp"
#include "browser/protocol/connection.hpp"

namespace browser::detail {

class BrowserImpl {
 public:
  ~BrowserImpl() { close(); }
  // Browser.close, a grace period, then kill the tree and remove the profile.
  void close() noexcept;

  std::shared_ptr<Connection> connection;
  std::unique_ptr<BrowserProcess> process;
  std::unique_ptr<TempProfile> profile;
  std::filesystem::path profile_path;
  std::string version;
  // Only with LaunchOptions::only_origin.
  std::string only_origin;
  std::unique_ptr<RequestGuard> own_guard;   // the browser's own requests
  std::unique_ptr<RequestGuard> page_guard;  // our contexts' requests
  std::function<void(const std::string&, bool)> on_refused;
  bool headless = true;
  bool closed = false;
};

class ContextImpl {
 public:
  std::shared_ptr<BrowserImpl> browser;
  std::string context_id;
  bool closed = false;
};

}  // namespace browser::detail
