#pragma once
// Errors of the browser layer. Every failure is an exception; callers tell a
// time-out apart from every other failure by its type.
#include <stdexcept>
#include <string>

#include "text/printer_text.hpp"

namespace browser {

// Any failure of the browser layer: a closed browser, a protocol error, an
// element that is not what the operation needs, a failed navigation. Messages
// may quote a page (URLs, the element in the way, a script's exception), so
// they are kept without control or bidirectional characters
// (text_rule::without_controls); their own line breaks stay, nothing is cut.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message)
      : std::runtime_error(text_rule::without_controls(message)) {}
};

// An operation did not finish within its time-out. The message names the
// operation, the element and the time-out.
class TimeoutError : public Error {
 public:
  explicit TimeoutError(const std::string& message) : Error(message) {}
};

// A page or frame that an operation works in was led to another origin than
// the one its browser is kept to (LaunchOptions::only_origin). Nothing was
// typed or clicked there, and every later operation of the page fails the
// same way: a page that tried to lead elsewhere is not worked in again.
class ForeignOriginError : public Error {
 public:
  explicit ForeignOriginError(const std::string& origin)
      : Error("the page was led away to another origin: " + origin), origin_(origin) {}
  // As origin_of() writes it; for an address without one, its scheme
  // ("data:").
  const std::string& origin() const { return origin_; }

 private:
  std::string origin_;
};

// Input (a click, a key press) was sent to the page, but the browser did not
// confirm it in time. It may well have taken effect, so it is not a time-out
// and must not simply be repeated: a second click could submit twice.
class InputNotAcknowledged : public Error {
 public:
  explicit InputNotAcknowledged(const std::string& message) : Error(message) {}
};

}  // namespace browser
