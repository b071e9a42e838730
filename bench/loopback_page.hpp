#pragma once
// One page served on loopback for as long as the object lives.
#include <functional>
#include <string>
#include <thread>

#include <httplib.h>

namespace bench {

// Serves the HTML that `page` returns at "/" on 127.0.0.1.
class LoopbackPage {
 public:
  explicit LoopbackPage(std::function<std::string()> page) {
    server_.Get("/", [page = std::move(page)](const httplib::Request&, httplib::Response& res) {
      res.set_content(page(), "text/html; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackPage() {
    server_.stop();
    serving_.join();
  }
  LoopbackPage(const LoopbackPage&) = delete;
  LoopbackPage& operator=(const LoopbackPage&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread serving_;
};

}  // namespace bench
