#pragma once
// The protocol session of one attached tab, as the pieces of a PageSession
// share it: commands carry the tab's session id. Blocks as Connection does.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "browser/connection.hpp"
#include "browser/page_types.hpp"

namespace browser::detail {

class SessionChannel {
 public:
  SessionChannel(std::shared_ptr<Connection> connection, std::string session_id)
      : connection_(std::move(connection)), session_id_(std::move(session_id)) {}

  // Connection::call on this session.
  json call(const std::string& method, json params, Clock::time_point deadline) {
    return connection_->call(method, std::move(params), session_id_, deadline);
  }
  // Connection::send on this session: throws ConnectionClosed.
  void send(const std::string& method, json params) {
    connection_->send(method, std::move(params), session_id_);
  }
  // A command that need not arrive: on a closed connection it is dropped and
  // the next call reports why.
  void send_if_open(const std::string& method, json params) {
    try {
      send(method, std::move(params));
    } catch (const Error&) {
    }
  }
  // Dispatches events until `done()`, as Connection::pump. A connection that
  // closes meanwhile throws ConnectionClosed rather than passing for a
  // time-out.
  bool pump(Clock::time_point deadline, const std::function<bool()>& done) {
    if (connection_->pump(deadline, done)) return true;
    if (connection_->closed()) throw ConnectionClosed(connection_->close_reason());
    return false;
  }
  Connection& connection() { return *connection_; }
  const std::string& session_id() const { return session_id_; }

 private:
  std::shared_ptr<Connection> connection_;
  std::string session_id_;
};

// Remaining time until `deadline`, at least zero.
inline Ms remaining(Clock::time_point deadline) {
  return std::max(Ms(0), std::chrono::duration_cast<Ms>(deadline - Clock::now()));
}

}  // namespace browser::detail
