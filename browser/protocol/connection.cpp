/*
 * Runs the protocol over one pipe pair with two threads. A reader thread parses bytes into JSON
 * and appends them to a queue; the calling thread takes messages off it in next_message(), where
 * call_all() keeps the replies to its own ids and hands the rest to dispatch_event(). mutex_
 * guards the queue, the closed state and the notes, while write_mutex_ covers only writes. Closing
 * is one-way: close_with() records a reason and wakes the waiters, which then drain the queue
 * before they report the end.
 */
#include "browser/protocol/connection.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "browser/idle_hook.hpp"
#include "browser/protocol/frame_parser.hpp"

namespace browser::detail {

Connection::Connection(std::unique_ptr<PipeTransport> transport)
    : transport_(std::move(transport)) {
  // Started in the body, not the initializer list: reader_ is declared before mutex_, arrived_ and
  // queue_, which the loop uses and which must exist first.
  reader_ = std::thread([this] { reader_loop(); });
}

Connection::~Connection() {
  shutdown();
}

void Connection::reader_loop() {
  FrameParser parser;
  std::vector<std::string> messages;
  std::vector<char> buffer(64 * 1024);
  std::string reason = "the browser closed the connection";
  try {
    for (;;) {
      const std::size_t n = transport_->read(buffer.data(), buffer.size());
      if (n == 0) break;
      // feed() appends, so messages left from the previous read would be queued twice.
      messages.clear();
      parser.feed(std::string_view(buffer.data(), n), messages);
      for (const auto& text : messages) {
        json message;
        try {
          message = parse_message(text);
        } catch (const Error& e) {
          // One unreadable message fails only the call it answers; the
          // stream itself is intact.
          const auto id = message_id(text);
          if (!id) {
            note(std::string("event dropped: ") + e.what());
            continue;
          }
          // Stands in for the reply, so call_all() finds it by id and throws ProtocolError for
          // that command alone.
          message = {{"id", *id},
                     {"error", {{"message", std::string("unreadable reply: ") + e.what()}}}};
        }
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
      }
      if (!messages.empty()) arrived_.notify_all();
    }
  } catch (const std::exception& e) {
    reason = std::string("protocol failure: ") + e.what();
  }
  // Runs after everything readable was queued, so a reply that arrived just before the end still
  // reaches its call.
  close_with(reason);
}

void Connection::close_with(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    // The first reason wins: after shutdown() the reader ends too, and its own reason must not
    // replace the real one.
    if (!closed_) {
      closed_ = true;
      close_reason_ = reason;
    }
  }
  arrived_.notify_all();
}

void Connection::shutdown() noexcept {
  close_with("the connection was shut down");
  transport_->interrupt();
  // A thread cannot join itself, and joinable() is false on a second call, which makes repeating
  // shutdown() harmless.
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
}

void Connection::note(const std::string& text) {
  std::lock_guard lock(mutex_);
  // At 16 notes the oldest gives way to the new one.
  if (notes_.size() >= kMaxNotes) notes_.erase(notes_.begin());
  notes_.push_back(text);
}

std::vector<std::string> Connection::notes() const {
  std::lock_guard lock(mutex_);
  return notes_;
}

bool Connection::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::string Connection::close_reason() const {
  std::lock_guard lock(mutex_);
  return close_reason_;
}

void Connection::post_local_event(const std::string& method, json params) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    queue_.push_back({{"method", method}, {"params", std::move(params)}});
  }
  arrived_.notify_all();
}

// The handler and failed-session maps have no lock, so they belong to the thread that runs call()
// and pump(), unlike post_local_event().
void Connection::set_handler(const std::string& session_id, EventHandler handler) {
  handlers_[session_id] = std::move(handler);
}

void Connection::remove_handler(const std::string& session_id) {
  handlers_.erase(session_id);
}

void Connection::fail_session(const std::string& session_id, const std::string& reason) {
  // emplace() leaves an existing entry alone, so a session keeps its first reason.
  failed_sessions_.emplace(session_id, reason);
}

void Connection::check_session(const std::string& session_id) const {
  if (auto it = failed_sessions_.find(session_id); it != failed_sessions_.end()) {
    throw ConnectionClosed(it->second);
  }
}

void Connection::send(const std::string& method, json params, const std::string& session_id) {
  send(method, std::move(params), session_id, Clock::now() + kSendBound);
}

void Connection::send(const std::string& method, json params, const std::string& session_id,
                      Clock::time_point deadline) {
  json message = {{"id", next_id_++}, {"method", method}, {"params", std::move(params)}};
  if (!session_id.empty()) message["sessionId"] = session_id;
  if (closed()) throw ConnectionClosed(close_reason());
  // Separate from mutex_, so the reader can go on queueing messages while a write blocks on a full
  // pipe.
  std::lock_guard lock(write_mutex_);
  try {
    transport_->write(frame_message(message), deadline);
  } catch (const Error& e) {
    // The browser's end is gone, or it stopped reading and the stream now
    // ends inside a message: either way the connection is over.
    close_with(std::string("cannot send to the browser: ") + e.what());
    throw ConnectionClosed(close_reason());
  }
}

std::optional<json> Connection::next_message(Clock::time_point deadline) {
  for (;;) {
    call_idle_hook_if_due();  // outside the lock: the hook may take a while
    std::unique_lock lock(mutex_);
    // The wait may end before the deadline to let the idle hook run again. The predicate is tested
    // first, so a message already queued is returned even when the deadline has passed.
    const bool ready = arrived_.wait_until(lock, idle_wake_up(deadline),
                                           [&] { return !queue_.empty() || closed_; });
    if (ready) {
      // Ready with an empty queue means closed.
      if (queue_.empty()) return std::nullopt;
      json message = std::move(queue_.front());
      queue_.pop_front();
      return message;
    }
    if (Clock::now() >= deadline) return std::nullopt;
  }
}

void Connection::dispatch_event(const json& message) {
  const auto method = message.find("method");
  if (method == message.end() || !method->is_string()) return;  // a reply nobody waits for
  std::string session;
  if (auto s = message.find("sessionId"); s != message.end() && s->is_string()) session = *s;
  // Without a sessionId the key is "", the browser's own handler.
  const auto handler = handlers_.find(session);
  if (handler == handlers_.end()) return;
  static const json kNoParams = json::object();
  const auto params = message.find("params");
  try {
    handler->second(*method, params != message.end() ? *params : kNoParams);
  } catch (...) {
    // A handler's failure must not break the caller's wait.
  }
}

json Connection::call(const std::string& method, json params, const std::string& session_id,
                      Clock::time_point deadline) {
  std::vector<Command> one;
  one.push_back({method, std::move(params)});
  return std::move(call_all(std::move(one), session_id, deadline).front());
}

std::vector<json> Connection::call_all(std::vector<Command> commands, const std::string& session_id,
                                       Clock::time_point deadline) {
  check_session(session_id);
  // The ids of this batch are consecutive because nothing is dispatched between the sends. With
  // next_id_ at 7, three commands get 7, 8 and 9, and reply 8 fills slot 1.
  const long long first_id = next_id_;
  for (auto& command : commands) {
    // A short deadline still gives the write a moment: a full pipe drains as
    // soon as the browser reads.
    send(command.method, std::move(command.params), session_id,
         std::max(deadline, Clock::now() + kMinWriteTime));
  }
  std::vector<std::optional<json>> replies(commands.size());
  std::size_t missing = commands.size();
  while (missing > 0) {
    auto message = next_message(deadline);
    if (!message) {
      if (closed()) throw ConnectionClosed(close_reason());
      // missing > 0 guarantees an empty slot, so the search stays in range.
      std::size_t unanswered = 0;
      while (replies[unanswered]) ++unanswered;
      throw ReplyTimeout("no reply to " + commands[unanswered].method + " in time");
    }
    const auto reply_id = message->find("id");
    if (reply_id != message->end() && reply_id->is_number_integer() &&
        reply_id->get<long long>() >= first_id &&
        reply_id->get<long long>() < first_id + static_cast<long long>(commands.size())) {
      auto& slot = replies[static_cast<std::size_t>(reply_id->get<long long>() - first_id)];
      // A repeated id overwrites its slot but is counted once.
      if (!slot) --missing;
      slot = std::move(*message);
      continue;
    }
    // A reply with a foreign id has no method and is dropped here. A call() nested in a handler
    // would lose the outer call's replies this way.
    dispatch_event(*message);
    // The handler just run may have called fail_session(); checking now ends the call without
    // waiting for the deadline.
    check_session(session_id);
  }
  std::vector<json> results;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    json& reply = *replies[i];
    if (auto error = reply.find("error"); error != reply.end()) {
      std::string text = "unknown error";
      if (error->is_object() && error->contains("message") && (*error)["message"].is_string()) {
        text = (*error)["message"].get<std::string>();
      }
      throw ProtocolError(commands[i].method, text);
    }
    auto result = reply.find("result");
    // A reply with neither error nor result counts as success with an empty object.
    results.push_back(result != reply.end() ? std::move(*result) : json::object());
  }
  return results;
}

bool Connection::pump(Clock::time_point deadline, const std::function<bool()>& done) {
  while (!done()) {
    auto message = next_message(deadline);
    // With a deadline already past, this point is reached only once the queue is empty or the
    // connection has closed, so such a pump still delivers the waiting events.
    if (!message) return done();
    dispatch_event(*message);
  }
  return true;
}

}  // namespace browser::detail
