#pragma once
// Keeps a browser to one origin. The browser is told to send every request
// but those for that origin through a proxy, and the proxy is a
// RequestGuard: a listener on loopback that notes where each request wanted
// to go and closes the connection without an answer. Nothing reaches another
// host, whatever asked for it: a page, a frame, a worker, a socket, the
// browser itself. The switches and the context's proxy also override the
// system's proxy settings, so the origin itself is reached directly.
//
// Two guards serve one browser: one for the context our pages live in (its
// own proxy setting, with the origin let through) and one for everything
// else, the browser's own background requests: so a refusal says who asked.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace browser::detail {

// The connection event by which a refusal reaches the waiting thread.
inline constexpr char kRequestRefusedEvent[] = "Tavemir.requestRefused";

class RequestGuard {
 public:
  // Called on the guard's own thread, once for each origin refused.
  using RefusedHandler = std::function<void(const std::string& origin)>;

  // Starts listening on 127.0.0.1 (a port the system picks). Throws Error
  // when no socket can be had.
  RequestGuard();
  ~RequestGuard();  // stop()
  RequestGuard(const RequestGuard&) = delete;
  RequestGuard& operator=(const RequestGuard&) = delete;

  // "http://127.0.0.1:PORT", as proxy settings name it.
  std::string proxy_url() const;
  // Origins refused before a handler was set are handed to it at once.
  void set_refused_handler(RefusedHandler handler);
  // Closes the listener and ends its thread. Idempotent; never throws.
  void stop() noexcept;

  int port() const { return port_; }

 private:
  void serve();
  void note_refused(const std::string& origin);

  std::intptr_t listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::set<std::string> refused_;
  std::vector<std::string> unreported_;
  RefusedHandler handler_;
};

// The browser's switches that send all its requests to `guard`: those of
// contexts without a proxy of their own, its background requests among them.
std::vector<std::string> guarded_browser_args(const RequestGuard& guard);

// The bypass list for a context kept to `origin` (as origin_of() writes
// it): only that scheme, host and port go directly, not even the host's
// other ports (loopback included).
std::string bypass_only(const std::string& origin);

// The origin a proxy request's head asks for: "GET http://host:port/... "
// gives "http://host:port"; "CONNECT host:443" (a tunnel) gives
// "https://host", and a tunnel to another port "host:port" (https or a web
// socket: the head does not say). Empty when the head is not one of these.
std::string requested_origin(const std::string& request_head);

}  // namespace browser::detail
