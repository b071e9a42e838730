#pragma once
// An HTTP client for tests that talk to a printer_sim::Simulator the way its
// pages do: it keeps the session cookie, encodes the login form like the
// login page's script, and reads the form token out of a page. Blocking;
// throws std::runtime_error when the server cannot be reached.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "printer_sim/simulator.hpp"

namespace test_support {

// A simulator that is serving from construction on, so that members built
// after it (clients) can take its port.
struct RunningSimulator : printer_sim::Simulator {
  explicit RunningSimulator(printer_sim::Options options = {}) : Simulator(std::move(options)) {
    start();
  }
};

struct Reply {
  int status = 0;
  std::string body;
  std::string location;  // the Location header, if any
};

using Form = std::vector<std::pair<std::string, std::string>>;

class SimClient {
 public:
  explicit SimClient(int port);

  Reply get(const std::string& path);
  Reply post_form(const std::string& path, const Form& fields);
  Reply post_json(const std::string& path, const std::string& body);

  // Posts the login form; true when the device accepted it (a redirect to the
  // entry page that sets the session cookie).
  bool login(const std::string& admin_id, const std::string& password);
  const std::string& session_cookie() const { return cookie_; }
  void set_session_cookie(std::string cookie) { cookie_ = std::move(cookie); }

  nlohmann::json state();

 private:
  int port_;
  std::string cookie_;
};

// The value of the first hidden input named wimToken in a page; empty if none.
std::string form_token(const std::string& html);

}  // namespace test_support
