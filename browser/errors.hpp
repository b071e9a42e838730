#pragma once
// Errors of the browser layer. Every failure is an exception; callers tell a
// time-out apart from every other failure by its type.
#include <chrono>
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
// operation, the element and the time-out; timeout() is that time-out once
// the operation that owns it has named it (zero before).
class TimeoutError : public Error {
 public:
  explicit TimeoutError(const std::string& message,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(0))
      : Error(message), timeout_(timeout) {}
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  std::chrono::milliseconds timeout_;
};

// The browser failed a navigation of the main frame at the network level:
// "{net error} at {url}". net_error() is the browser's code as it gives it
// ("net::ERR_CONNECTION_REFUSED"), url() the address asked for.
class NavigationError : public Error {
 public:
  NavigationError(const std::string& net_error, const std::string& url)
      : Error(net_error + " at " + url), net_error_(net_error), url_(url) {}
  const std::string& net_error() const { return net_error_; }
  const std::string& url() const { return url_; }

 private:
  std::string net_error_;
  std::string url_;
};

// A document that an operation waited in was answered with an HTTP error
// status (400 or more) and does not reload itself (Page::fail_on_error_documents).
class ErrorDocument : public Error {
 public:
  ErrorDocument(int status, const std::string& url)
      : Error("the document at " + url + " was answered with HTTP " + std::to_string(status)),
        status_(status),
        url_(url) {}
  int status() const { return status_; }
  const std::string& url() const { return url_; }

 private:
  int status_;
  std::string url_;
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
