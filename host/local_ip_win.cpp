/*
 * Answers the address questions through Winsock: which local address a connected datagram socket
 * gets, what this host is called, and which IPv4 address a name resolves to. Each of the three
 * functions opens its own session, so they can be called alone and in any order. A step that fails
 * becomes a status or an empty result.
 */
#include "platform/windows_api.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "host/local_ip.hpp"

namespace host {
namespace {

// Winsock counts its users: every look-up starts and ends its own session.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  ~WinsockSession() {
    // Only a successful WSAStartup is counted, so only that one may be balanced by a WSACleanup.
    if (ok_) WSACleanup();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

class Socket {
 public:
  Socket() : socket_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);  // a failed close changes nothing
  }
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

std::optional<std::string> dotted(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

RouteProbe probe_udp_route(std::string_view ipv4, std::uint16_t port) {
  WinsockSession winsock;
  if (!winsock.ok()) return {RouteProbeStatus::kNoSocket, {}};
  // Declared after the session and therefore destroyed before it: closesocket still needs Winsock
  // running.
  Socket socket;
  if (socket.get() == INVALID_SOCKET) return {RouteProbeStatus::kNoSocket, {}};
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  // The copy into a std::string supplies the terminating null that inet_pton needs and a
  // string_view does not promise. Text that is not an IPv4 address ends as kNoRoute, just like a
  // refused connect.
  if (inet_pton(AF_INET, std::string(ipv4).c_str(), &remote.sin_addr) != 1 ||
      connect(socket.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    return {RouteProbeStatus::kNoRoute, {}};
  }
  sockaddr_in local{};
  int length = sizeof local;
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET || local.sin_addr.s_addr == htonl(INADDR_ANY)) {
    return {RouteProbeStatus::kNoRoute, {}};
  }
  auto text = dotted(local.sin_addr);
  if (!text) return {RouteProbeStatus::kNoRoute, {}};
  return {RouteProbeStatus::kFound, std::move(*text)};
}

std::string this_host_name() {
  WinsockSession winsock;
  if (!winsock.ok()) return {};
  char name[256] = {};
  // The last byte is held back, so the zero-filled buffer stays terminated even if the name fills
  // the rest.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return std::string(name);
}

std::optional<std::string> resolve_ipv4(const std::string& name) {
  WinsockSession winsock;
  if (!winsock.ok()) return std::nullopt;
  addrinfo hints{};
  // Restricts the answer to IPv4, so the first entry is enough and the list need not be searched.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (found->ai_family == AF_INET && found->ai_addr != nullptr) {
    text = dotted(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
  }
  // The text is already a copy, so the list can go; it is freed whether or not the conversion
  // succeeded.
  freeaddrinfo(found);
  return text;
}

}  // namespace host
