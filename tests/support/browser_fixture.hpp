#pragma once
// Helpers for tests that drive a real browser: a small page server on
// loopback, and a look at the processes left behind. (Where the browser is:
// test_browser_path() of files.hpp.)
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.hpp"

namespace test_support {

// Serves fixed pages over HTTP on 127.0.0.1, any free port.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  void add(const std::string& path, const std::string& body,
           const std::string& content_type = "text/html; charset=utf-8");
  std::string url(const std::string& path) const;
  int port() const { return port_; }

  // Requests for `path` wait, unanswered, until release(path) (or the
  // server's end): the test decides when the page gets its answer.
  void hold(const std::string& path);
  void release(const std::string& path);
  // How many requests for `path` have arrived (held ones included).
  int hits(const std::string& path) const;
  // Blocks until `path` has had `count` requests; false after `timeout`
  // (a bound for a broken test, not a pace).
  bool wait_for_hits(const std::string& path, int count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// Live processes (not zombies) whose command line contains `needle`.
std::vector<long> live_processes_mentioning(const std::string& needle);
bool process_alive(long pid);

// A TCP port on 127.0.0.1 that nothing listens on (bound, then released).
int unused_tcp_port();

}  // namespace test_support
