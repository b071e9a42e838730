#pragma once
// The administrator's web session: at most one at a time, named by a random
// cookie value, with a form token that every change must carry. Counts logins
// and logouts. Not thread-safe; the simulator guards it with its state mutex.
// Times are passed in so expiry can be tested without waiting.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace printer_sim {

// A folder change the administrator has entered but not yet confirmed.
struct PendingFolderChange {
  int entry_id = 0;
  std::string protocol;
  std::string server;
  std::string path;
};

class AdminSession {
 public:
  using Clock = std::chrono::steady_clock;

  // single_session: a login while another session is active is refused.
  // idle_timeout: a session unused this long has ended; zero = never.
  AdminSession(bool single_session, std::chrono::seconds idle_timeout);

  struct LoginResult {
    bool accepted = false;
    std::string session_id;  // the cookie value, when accepted
  };
  // Starts a new session (ending any other, unless single-session refuses).
  // `presented` is the caller's current cookie: the active session itself may
  // always log in again.
  LoginResult login(std::string_view presented, Clock::time_point now);

  // True when `session_id` names the active, unexpired session; refreshes its
  // idle timer.
  bool touch(std::string_view session_id, Clock::time_point now);
  // True when a session is active and unexpired.
  bool active(Clock::time_point now) const;
  // Ends the session when `session_id` names it; counts a logout. False
  // otherwise, and nothing changes.
  bool logout(std::string_view session_id, Clock::time_point now);
  // The active session's form token; empty when none.
  const std::string& token() const { return token_; }

  void set_pending(PendingFolderChange change) { pending_ = std::move(change); }
  // Removes and returns the pending change.
  std::optional<PendingFolderChange> take_pending();

  int logins() const { return logins_; }
  int logouts() const { return logouts_; }

 private:
  void end();

  bool single_session_;
  std::chrono::seconds idle_timeout_;
  std::string session_id_;  // empty: no session
  std::string token_;
  Clock::time_point last_used_{};
  std::optional<PendingFolderChange> pending_;
  int logins_ = 0;
  int logouts_ = 0;
};

// 128 random bits as 32 hex digits.
std::string random_hex_token();

}  // namespace printer_sim
