#pragma once
// The frame that every public operation of the browser layer runs in: one
// place that turns the protocol's failures into the errors callers see, and
// one retry loop for work that a navigation interrupts.
#include <algorithm>
#include <array>
#include <string>

#include "browser/idle_hook.hpp"
#include "browser/page_types.hpp"
#include "browser/protocol/connection.hpp"
#include "browser/tab/page_session.hpp"

namespace browser::detail {

inline std::string timeout_message(const std::string& doing, Ms timeout, const std::string& cause) {
  return "Timeout " + std::to_string(timeout.count()) + "ms exceeded while " + doing + " (" +
         cause + ")";
}

// Runs `body`, whose failures leave as TimeoutError naming `doing` and the
// time-out, as InputNotAcknowledged, or as Error naming `doing`; never
// naming a protocol method, which is ours to know, not the reader's.
template <class F>
auto translate_failures(const std::string& doing, Ms timeout, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const ReplyTimeout&) {
    throw TimeoutError(timeout_message(doing, timeout, "the browser did not answer"), timeout);
  } catch (const TimeoutError& e) {
    throw TimeoutError(timeout_message(doing, timeout, e.what()), timeout);
  } catch (const InputNotAcknowledged& e) {
    throw InputNotAcknowledged(doing + ": " + e.what());
  } catch (const ConnectionClosed& e) {
    throw Error(doing + " failed: the browser is gone (" + e.what() + ")");
  } catch (const ProtocolError& e) {
    throw Error(doing + " failed: " + e.protocol_message());
  }
}

// Pauses between attempts, as Playwright's: a document on its way is
// usually there at once, and one that keeps changing is not polled hard.
inline constexpr std::array<Ms, 6> kRetryBackoff = {Ms(0),   Ms(20),  Ms(50),
                                                    Ms(100), Ms(100), Ms(500)};

// Starts `attempt` over whenever the document it worked in goes away (a
// navigation), while time remains. Every other failure is final at once.
template <class F>
auto retrying(Clock::time_point deadline, F&& attempt) -> decltype(attempt()) {
  for (std::size_t round = 0;; ++round) {
    try {
      return attempt();
    } catch (const ContextLost& e) {
      const auto pause = kRetryBackoff[std::min(round, kRetryBackoff.size() - 1)];
      if (Clock::now() + pause >= deadline) {
        throw TimeoutError(std::string("the document kept changing: ") + e.what());
      }
      // Events meanwhile (a dialog) wait in the queue for the next attempt.
      idle_sleep(pause);
    }
  }
}

}  // namespace browser::detail
