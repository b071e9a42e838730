#include "browser/process/request_guard.hpp"

#include <algorithm>
#include <cstring>

#include "browser/errors.hpp"
#include "browser/origin.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace browser::detail {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
void close_socket(Socket s) {
  ::closesocket(s);
}
Socket new_stream_socket() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return kNoSocket;
  // Not inherited: the browser must not hold our listener.
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}
Socket accept_socket(Socket listener) {
  return ::accept(listener, nullptr, nullptr);
}
void set_receive_timeout(Socket s, int ms) {
  const DWORD value = static_cast<DWORD>(ms);
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&value), sizeof(value));
}
void wake_listener(Socket s) {
  ::shutdown(s, SD_BOTH);
}
#else
using Socket = int;
const Socket kNoSocket = -1;
void close_socket(Socket s) {
  ::close(s);
}
Socket new_stream_socket() {
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
Socket accept_socket(Socket listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
void set_receive_timeout(Socket s, int ms) {
  timeval value{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value));
}
// A listener shut down wakes a thread blocked in accept() on Linux.
void wake_listener(Socket s) {
  ::shutdown(s, SHUT_RDWR);
}
#endif

constexpr std::size_t kMaxHead = 8192;
constexpr int kHeadTimeoutMs = 2000;

// The first line of the request, read until its end or a bound.
std::string read_request_line(Socket s) {
  std::string head;
  char buffer[1024];
  while (head.size() < kMaxHead && head.find("\r\n") == std::string::npos) {
    const auto n = ::recv(s, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return head.substr(0, head.find("\r\n"));
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

std::string requested_origin(const std::string& request_head) {
  const auto line = request_head.substr(0, request_head.find_first_of("\r\n"));
  const auto first_space = line.find(' ');
  if (first_space == std::string::npos) return {};
  const auto method = line.substr(0, first_space);
  const auto target_end = line.find(' ', first_space + 1);
  const auto target =
      line.substr(first_space + 1, target_end == std::string::npos ? std::string::npos
                                                                   : target_end - first_space - 1);
  if (method == "CONNECT") {
    // A tunnel says only host and port: the browser opens one for https and
    // for web sockets alike. Port 443 is taken for https, any other is
    // named as it is.
    const auto origin = origin_of("https://" + target);
    const auto host_port = origin.substr(std::min<std::size_t>(origin.size(), 8));
    return host_port == origin_host(origin) ? origin : host_port;
  }
  return origin_of(target);
}

RequestGuard::RequestGuard() {
  const Socket s = new_stream_socket();
  if (s == kNoSocket) throw Error("cannot open the browser's request guard: no socket");
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof(address);
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(s, 64) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close_socket(s);
    throw Error("cannot open the browser's request guard on loopback");
  }
  listener_ = static_cast<std::intptr_t>(s);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RequestGuard::~RequestGuard() {
  stop();
}

std::string RequestGuard::proxy_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> guarded_browser_args(const RequestGuard& guard) {
  return {
      "--proxy-server=" + guard.proxy_url(),
      // Loopback goes direct by default: not here.
      "--proxy-bypass-list=<-loopback>",
      // Peer-to-peer traffic takes no proxy: none at all.
      "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
  };
}

std::string bypass_only(const std::string& origin) {
  const auto scheme = origin_scheme(origin);
  const auto host = origin_host(origin);
  // The port always written out: a rule without one would let every port
  // of the host through.
  std::string port = origin.substr(scheme.size() + 3 + host.size());
  if (port.empty()) port = scheme == "https" ? ":443" : ":80";
  return "<-loopback>;" + scheme + "://" + host + port;
}

void RequestGuard::set_refused_handler(RefusedHandler handler) {
  std::vector<std::string> pending;
  {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    pending.swap(unreported_);
  }
  for (const auto& origin : pending) handler_(origin);
}

void RequestGuard::note_refused(const std::string& origin) {
  RefusedHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (!refused_.insert(origin).second) return;
    if (!handler_) {
      unreported_.push_back(origin);
      return;
    }
    handler = handler_;
  }
  handler(origin);
}

void RequestGuard::serve() {
  const auto listener = static_cast<Socket>(listener_);
  for (;;) {
    const Socket client = accept_socket(listener);
    if (stopping_) {
      if (client != kNoSocket) close_socket(client);
      return;
    }
    if (client == kNoSocket) continue;
    set_receive_timeout(client, kHeadTimeoutMs);
    const auto origin = requested_origin(read_request_line(client));
    // Closed unanswered: the request fails, and no page of ours stands in
    // for the one asked for.
    close_socket(client);
    // A connection that asked for nothing (a connection opened ahead of
    // need) has nothing to report.
    if (!origin.empty()) note_refused(origin);
  }
}

void RequestGuard::stop() noexcept {
  if (listener_ < 0 && !thread_.joinable()) return;
  stopping_ = true;
  const auto listener = static_cast<Socket>(listener_);
  if (thread_.joinable()) {
    // A connection of our own wakes accept() where shutting the listener
    // down does not.
    const Socket waker = new_stream_socket();
    if (waker != kNoSocket) {
      sockaddr_in address = loopback(port_);
      ::connect(waker, reinterpret_cast<sockaddr*>(&address), sizeof(address));
      close_socket(waker);
    }
    wake_listener(listener);
    thread_.join();
  }
  if (listener_ >= 0) close_socket(listener);
  listener_ = -1;
}

}  // namespace browser::detail
