#pragma once
// The protocol session of one attached tab, as the pieces of a PageSession
// share it: commands carry the tab's session id. Blocks as Connection does.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/page_types.hpp"
#include "browser/protocol/connection.hpp"

namespace browser::detail {

class SessionChannel {
 public:
  SessionChannel(std::shared_ptr<Connection> connection, std::string session_id)
      : connection_(std::move(connection)), session_id_(std::move(session_id)) {}

  // Connection::call on this session.
  json call(const std::string& method, json params, Clock::time_point deadline) {
    const Timed timed(*this);
    return connection_->call(method, std::move(params), session_id_, deadline);
  }
  // Connection::call_all on this session.
  std::vector<json> call_all(std::vector<Connection::Command> commands,
                             Clock::time_point deadline) {
    const Timed timed(*this);
    return connection_->call_all(std::move(commands), session_id_, deadline);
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
    // Only a pump that may block waits for the page; one that hands out the
    // events already here costs nothing worth counting.
    std::optional<WaitingForPage> waiting;
    std::optional<Timed> timed;
    if (deadline > Clock::now()) {
      waiting.emplace(*this);
      timed.emplace(*this, false);
    }
    if (connection_->pump(deadline, done)) return true;
    if (connection_->closed()) throw ConnectionClosed(connection_->close_reason());
    return false;
  }
  Connection& connection() { return *connection_; }
  const std::string& session_id() const { return session_id_; }
  const PageCosts& costs() const { return costs_; }

  // While one lives, the calls on the channel count as waiting for the page.
  class WaitingForPage {
   public:
    explicit WaitingForPage(SessionChannel& channel, bool waiting = true)
        : channel_(channel), before_(channel.waiting_) {
      channel_.waiting_ = before_ || waiting;
    }
    ~WaitingForPage() { channel_.waiting_ = before_; }
    WaitingForPage(const WaitingForPage&) = delete;
    WaitingForPage& operator=(const WaitingForPage&) = delete;

   private:
    SessionChannel& channel_;
    bool before_;
  };

 private:
  // Adds the time until its end to the channel's costs.
  class Timed {
   public:
    explicit Timed(SessionChannel& channel, bool counts_as_call = true)
        : channel_(channel), start_(Clock::now()) {
      if (counts_as_call) ++channel_.costs_.calls;
    }
    ~Timed() {
      const auto spent =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
      (channel_.waiting_ ? channel_.costs_.waiting_for_page : channel_.costs_.own_calls) += spent;
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

   private:
    SessionChannel& channel_;
    Clock::time_point start_;
  };

  PageCosts costs_;
  bool waiting_ = false;
  std::shared_ptr<Connection> connection_;
  std::string session_id_;
};

// Remaining time until `deadline`, at least zero.
inline Ms remaining(Clock::time_point deadline) {
  return std::max(Ms(0), std::chrono::duration_cast<Ms>(deadline - Clock::now()));
}

}  // namespace browser::detail
