/*
 * Serves pages from memory over loopback HTTP and lets a test decide when a response goes out.
 * Request handlers and the test share the maps in Impl under one mutex: a request counts its hit,
 * waits while its path is held and then looks up its page. One condition variable announces new
 * hits to waiting tests, and releases or shutdown to held requests. Separate helpers find running
 * processes and a port that refuses connections.
 */
#include "tests/support/browser_fixture.hpp"

#include "platform/processes.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>

namespace test_support {

struct PageServer::Impl {
  httplib::Server server;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  // Request path to the body and its content type, in that order.
  std::map<std::string, std::pair<std::string, std::string>> pages;
  std::set<std::string> held;
  std::map<std::string, int> hits;
  bool ending = false;
};

PageServer::PageServer() : impl_(std::make_unique<Impl>()) {
  impl_->server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(impl_->mutex);
    // Counted before the hold, so a test can see that a request has arrived while its answer is
    // still pending. Paths without a page are counted too.
    ++impl_->hits[req.path];
    impl_->changed.notify_all();
    // The wait gives up the mutex, so the test can call add() or release() meanwhile. The page is
    // looked up afterwards, so one added during the hold is served.
    impl_->changed.wait(lock, [&] { return impl_->ending || !impl_->held.count(req.path); });
    const auto it = impl_->pages.find(req.path);
    if (it == impl_->pages.end()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_content(it->second.first, it->second.second.c_str());
  });
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the test page server");
  // Bound sockets already listen: connections queue until the thread accepts.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

PageServer::~PageServer() {
  {
    std::lock_guard lock(impl_->mutex);
    // Has to precede stop() and join(): a handler still held would keep the server thread from
    // finishing. Setting it under the mutex keeps a handler from missing the change between its
    // check and its sleep.
    impl_->ending = true;
  }
  impl_->changed.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void PageServer::add(const std::string& path, const std::string& body,
                     const std::string& content_type) {
  std::lock_guard lock(impl_->mutex);
  impl_->pages[path] = {body, content_type};
}

void PageServer::hold(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  // Holds requests that have yet to pass the handler's wait, so call this before the page is
  // requested.
  impl_->held.insert(path);
}

void PageServer::release(const std::string& path) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->held.erase(path);
  }
  impl_->changed.notify_all();
}

int PageServer::hits(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->hits.find(path);
  return it == impl_->hits.end() ? 0 : it->second;
}

bool PageServer::wait_for_hits(const std::string& path, int count,
                               std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Hits are totals since the server started, and earlier ones satisfy the wait at once. After 2
  // hits, waiting for one more means a `count` of 3. A time-out returns false.
  return impl_->changed.wait_for(lock, timeout, [&] {
    const auto it = impl_->hits.find(path);
    return it != impl_->hits.end() && it->second >= count;
  });
}

std::string PageServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool process_alive(long pid) {
  return platform::process_state(pid) == platform::ProcessState::kRunning;
}

std::vector<long> live_processes_mentioning(const std::string& needle) {
  std::vector<long> out;
  for (const long pid : platform::processes_mentioning(needle)) {
    if (process_alive(pid)) out.push_back(pid);
  }
  return out;
}

int unused_tcp_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  // The zeroed port asks the kernel to choose one, and getsockname reads back its choice. If
  // either call fails, the result stays 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);  // bound but never listening: connections to it are refused
  return port;
}

}  // namespace test_support
