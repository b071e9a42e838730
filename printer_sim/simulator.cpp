#include "printer_sim/simulator.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include "printer_sim/html_template.hpp"
#include "printer_sim/http_support.hpp"
#include "printer_sim/page_faults.hpp"
#include "printer_sim/routes.hpp"
#include "printer_sim/site.hpp"
#include "printer_sim/tls.hpp"

namespace printer_sim {

namespace {

// Browsers keep several connections open per host and each holds a worker
// while it lives; the library's default pool would let a page stall a test's
// own requests.
constexpr std::size_t kWorkerThreads = 24;

bool is_loopback(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0;
}

}  // namespace

// One port the simulator listens on and the thread that serves it.
struct Listener {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool tls = false;
};

struct Simulator::Impl {
  explicit Impl(Options options) : site(std::move(options)) {}

  Site site;
  std::unique_ptr<SelfSignedCertificate> certificate;
  Listener main;
  Listener https;  // "https-redirect" with TLS: the site that the entry leads to
  std::string host;
};

Simulator::Simulator(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Simulator::~Simulator() {
  stop();
}

namespace {

// Binds `listener` (port 0: any free one) and serves `site` on it from a
// thread of its own; returns once serving.
void serve(Listener& listener, Site& site, const std::string& host, int port) {
  httplib::Server& server = *listener.server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // An idle or half-sent connection holds its worker, and stop() waits for
  // every worker: short limits keep stopping quick while a browser is open.
  server.set_keep_alive_timeout(1);
  server.set_read_timeout(2, 0);
  server.set_socket_options([](auto sock) {
#ifdef _WIN32
    httplib::default_socket_options(sock);
#else
    // The library's default, SO_REUSEPORT, would let a second simulator share
    // a port that is already taken instead of failing.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });
  const auto delay = std::chrono::milliseconds(site.scenarios.slow ? site.options.delay_ms : 0);
  server.set_pre_routing_handler(
      [delay, &site](const httplib::Request& request, httplib::Response& response) {
        if (request.path.rfind("/__sim/", 0) != 0) {
          ++site.requests;
          if (delay.count() > 0) std::this_thread::sleep_for(delay);
          if (answer_page_fault(site, request, response)) {
            return httplib::Server::HandlerResponse::Handled;
          }
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        send_error_page(response, 500, "장치 내부 오류가 발생했습니다.");
      });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.status == 404 && response.body.empty()) {
      send_error_page(response, 404, "요청한 페이지를 찾을 수 없습니다.");
    }
  });
  add_web_routes(server, site);
  add_address_routes(server, site);
  add_asset_routes(server);
  add_control_routes(server, site);

  if (port == 0) {
    listener.port = server.bind_to_any_port(host);
  } else {
    listener.port = server.bind_to_port(host, port) ? port : -1;
  }
  if (listener.port <= 0) {
    throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port));
  }
  auto listen_ended = std::make_shared<std::atomic<bool>>(false);
  listener.thread = std::thread([&server, listen_ended] {
    server.listen_after_bind();
    *listen_ended = true;
  });
  // stop() is a no-op until the server runs; wait so that it can never be lost.
  while (!server.is_running() && !*listen_ended) std::this_thread::yield();
}

void end(Listener& listener) noexcept {
  if (!listener.thread.joinable()) return;
  listener.server->stop();
  listener.thread.join();
}

}  // namespace

void Simulator::start() {
  Impl& impl = *impl_;
  if (impl.main.thread.joinable()) throw std::logic_error("simulator already started");
  const Options& options = impl.site.options;
  if (!is_loopback(options.host)) {
    throw std::runtime_error("printer simulator serves loopback only, not '" + options.host + "'");
  }
  impl.host = options.host == "localhost" ? "127.0.0.1" : options.host;
  impl.site.stopping = false;

  const bool tls = options.tls != Options::Tls::kOff;
  const bool legacy = options.tls == Options::Tls::kLegacy;
  const bool redirecting = tls && impl.site.scenarios.https_redirect;
  if (tls && !impl.certificate) {
    impl.certificate = std::make_unique<SelfSignedCertificate>(impl.host);
  }
  impl.main.tls = tls && !redirecting;
  impl.main.server =
      impl.main.tls ? impl.certificate->make_server(legacy) : std::make_unique<httplib::Server>();
  serve(impl.main, impl.site, impl.host, options.port);
  impl.site.away_url = !options.away_url.empty()
                           ? options.away_url
                           : "http://127.0.0.2:" + std::to_string(impl.main.port);
  if (redirecting) {
    impl.https.tls = true;
    impl.https.server = impl.certificate->make_server(legacy);
    try {
      serve(impl.https, impl.site, impl.host, 0);
    } catch (...) {
      end(impl.main);
      throw;
    }
  }
  impl.site.https_url = https_url();
}

void Simulator::stop() noexcept {
  Impl& impl = *impl_;
  if (!impl.main.thread.joinable()) return;
  impl.site.stopping = true;
  end(impl.https);
  end(impl.main);
}

int Simulator::port() const {
  return impl_->main.port;
}

std::string Simulator::address() const {
  return impl_->host + ":" + std::to_string(impl_->main.port);
}

std::string Simulator::base_url() const {
  return (impl_->main.tls ? "https://" : "http://") + address();
}

std::string Simulator::https_url() const {
  const int port = impl_->https.port > 0 ? impl_->https.port : impl_->main.port;
  return "https://" + impl_->host + ":" + std::to_string(port);
}

std::string Simulator::certificate_fingerprint() const {
  return impl_->certificate ? impl_->certificate->fingerprint() : std::string();
}

std::vector<Entry> Simulator::entries() const {
  std::lock_guard lock(impl_->site.mutex);
  return impl_->site.book.entries();
}

bool Simulator::admin_logged_in() const {
  std::lock_guard lock(impl_->site.mutex);
  return impl_->site.session.active(AdminSession::Clock::now());
}

int Simulator::logins() const {
  std::lock_guard lock(impl_->site.mutex);
  return impl_->site.session.logins();
}

int Simulator::requests() const {
  return impl_->site.requests;
}

int Simulator::logouts() const {
  std::lock_guard lock(impl_->site.mutex);
  return impl_->site.session.logouts();
}

nlohmann::json Simulator::state() const {
  return impl_->site.state_json();
}

void Simulator::reset() {
  impl_->site.reset();
}

void Simulator::add_entry(const Entry& entry) {
  std::lock_guard lock(impl_->site.mutex);
  impl_->site.book.add(entry);
}

const std::set<std::string>& Simulator::known_scenarios() {
  return scenario_names();
}

}  // namespace printer_sim
