#pragma once
// A DevTools protocol connection over the browser's pipes.
//
// One reader thread turns the byte stream into messages and queues them. The
// calling thread sends a command and blocks until its reply or its deadline,
// dispatching queued events to the session handlers meanwhile. Handlers run
// on the calling thread, inside call() or pump(); they may send() but must
// not call(). When the pipe closes, every waiting call fails at once.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "browser/errors.hpp"
#include "browser/process/pipe_transport.hpp"

namespace browser::detail {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

// The browser answered a command with an error.
class ProtocolError : public Error {
 public:
  ProtocolError(const std::string& method, const std::string& message)
      : Error(method + ": " + message), protocol_message_(message) {}
  const std::string& protocol_message() const { return protocol_message_; }

 private:
  std::string protocol_message_;
};

// A command got no reply before its deadline.
class ReplyTimeout : public TimeoutError {
 public:
  using TimeoutError::TimeoutError;
};

// The connection or the command's session is gone.
class ConnectionClosed : public Error {
 public:
  using Error::Error;
};

class Connection {
 public:
  using EventHandler = std::function<void(const std::string& method, const json& params)>;

  explicit Connection(std::unique_ptr<PipeTransport> transport);
  ~Connection();  // shutdown()
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends a command and blocks until its reply. Returns the reply's result.
  // Throws ProtocolError for an error reply, ReplyTimeout at the deadline,
  // ConnectionClosed when the pipe or the session closes first.
  json call(const std::string& method, json params, const std::string& session_id,
            Clock::time_point deadline);
  // Sends every command at once, then blocks until all are answered: their
  // results in the same order. Throws as call() does, for the first command
  // (in order) that failed, once every reply is in.
  struct Command {
    std::string method;
    json params;
  };
  std::vector<json> call_all(std::vector<Command> commands, const std::string& session_id,
                             Clock::time_point deadline);
  // Sends a command whose reply nobody waits for. Blocks only while the pipe
  // is full, at most kSendBound; a browser that stops reading closes the
  // connection (ConnectionClosed).
  void send(const std::string& method, json params, const std::string& session_id);
  // Dispatches events until `done()` holds (checked after each event and at
  // the start), the deadline passes or the connection closes. Returns done().
  bool pump(Clock::time_point deadline, const std::function<bool()>& done);

  // Queues an event of our own for the browser's handler (session ""),
  // dispatched on the calling thread like the browser's events. Thread-safe:
  // for helpers of ours that run on threads of their own.
  void post_local_event(const std::string& method, json params);

  // Events of one session ("" for the browser itself).
  void set_handler(const std::string& session_id, EventHandler handler);
  void remove_handler(const std::string& session_id);
  // Makes calls on this session fail with `reason` from now on.
  void fail_session(const std::string& session_id, const std::string& reason);

  bool closed() const;
  std::string close_reason() const;
  // What the connection had to drop (unreadable events), latest last, for
  // diagnostics. Thread-safe.
  std::vector<std::string> notes() const;
  // Stops the reader and fails every call from now on. Idempotent.
  void shutdown() noexcept;

 private:
  void reader_loop();
  void close_with(const std::string& reason);
  void note(const std::string& text);
  void send(const std::string& method, json params, const std::string& session_id,
            Clock::time_point deadline);

  static constexpr std::chrono::milliseconds kSendBound{10000};
  static constexpr std::chrono::milliseconds kMinWriteTime{1000};
  // Next queued message, or nothing at the deadline or when closed.
  std::optional<json> next_message(Clock::time_point deadline);
  void dispatch_event(const json& message);
  void check_session(const std::string& session_id) const;

  std::unique_ptr<PipeTransport> transport_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<json> queue_;
  bool closed_ = false;
  std::string close_reason_;
  static constexpr std::size_t kMaxNotes = 16;
  std::vector<std::string> notes_;
  std::mutex write_mutex_;
  long long next_id_ = 1;
  std::map<std::string, EventHandler> handlers_;
  std::map<std::string, std::string> failed_sessions_;
};

}  // namespace browser::detail
