/*
 * Keeps the one administrator session: its cookie value, form token, idle timer and pending folder
 * change. login creates the two random values, touch checks a request's cookie and renews the
 * timer, and end clears all that belongs to the session, so a pending change does not outlive it.
 */
#include "printer_sim/admin_session.hpp"

#include <cstdint>
#include <random>

namespace printer_sim {

std::string random_hex_token() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int half = 0; half < 2; ++half) {
    std::uint64_t bits = engine();
    for (int i = 0; i < 16; ++i) {
      // Lowest four bits first: a number ending in hex 1a starts the text with "a1".
      out += kDigits[bits & 0xF];
      bits >>= 4;
    }
  }
  return out;
}

AdminSession::AdminSession(bool single_session, std::chrono::seconds idle_timeout)
    : single_session_(single_session), idle_timeout_(idle_timeout) {}

bool AdminSession::active(Clock::time_point now) const {
  if (session_id_.empty()) return false;
  // With a timeout of 60 seconds, 59 idle seconds are still active and exactly 60 are not.
  return idle_timeout_.count() <= 0 || now - last_used_ < idle_timeout_;
}

AdminSession::LoginResult AdminSession::login(std::string_view presented, Clock::time_point now) {
  // The holder of the active session passes and gets new values; a caller without a cookie is
  // refused.
  if (single_session_ && active(now) && presented != session_id_) return {};
  end();
  session_id_ = random_hex_token();
  token_ = random_hex_token();
  last_used_ = now;
  ++logins_;
  return {true, session_id_};
}

bool AdminSession::touch(std::string_view session_id, Clock::time_point now) {
  if (!active(now)) {
    end();
    return false;
  }
  // A wrong cookie leaves the running session and its timer alone.
  if (session_id.empty() || session_id != session_id_) return false;
  last_used_ = now;
  return true;
}

bool AdminSession::logout(std::string_view session_id, Clock::time_point now) {
  if (!touch(session_id, now)) return false;
  end();
  ++logouts_;
  return true;
}

std::optional<PendingFolderChange> AdminSession::take_pending() {
  std::optional<PendingFolderChange> out = std::move(pending_);
  // A moved-from optional still holds a value, so without the reset a second call would return a
  // hollow change.
  pending_.reset();
  return out;
}

void AdminSession::end() {
  session_id_.clear();
  token_.clear();
  pending_.reset();
}

}  // namespace printer_sim
