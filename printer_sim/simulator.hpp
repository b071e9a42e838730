#pragma once
// A simulated printer web interface (Korean pages) served over HTTP, for
// tests, benchmarks and the demo. Thread-safe: the server runs on its own
// threads; the accessors may be called from any thread.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace printer_sim {

struct Entry {
  std::string name;
  std::string protocol;  // "SMB" or "FTP"
  std::string server;    // folder destination's server name
  std::string path;
  bool operator==(const Entry&) const = default;
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::set<std::string> scenarios{};
  std::string admin_id = "admin";
  std::string password{};     // the factory default of these printers is empty
  int delay_ms = 300;         // scenario "slow"
  int session_timeout_s = 0;  // idle expiry of the admin session; 0 = never
  // At least this many entries: generated ones ("scan user 0001", ...) come
  // before the seed entries, so that those are last in a long list.
  int book_size = 0;
  // Where the scenarios that lead elsewhere lead: another printer's base
  // address ("http://127.0.0.1:PORT"). Empty: 127.0.0.2 on this port.
  std::string away_url{};
  // The message of the scenario "stray-dialog"'s alert(); empty: the notice
  // these printers show. Tests give it text a page could hold.
  std::string stray_dialog_text{};
  // HTTPS with a certificate of its own, made at start: kOn with the
  // protocol versions of a current printer, kLegacy with only TLS 1.0 and
  // 1.1. With the scenario "https-redirect", plain http stays at `port` and
  // the https site listens on a port of its own, where the entry page leads.
  enum class Tls { kOff, kOn, kLegacy };
  Tls tls = Tls::kOff;
};

class Simulator {
 public:
  // Throws std::invalid_argument for a scenario not in known_scenarios().
  explicit Simulator(Options options = {});
  ~Simulator();  // stop()
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds and starts serving on background threads; returns once serving.
  // Throws std::runtime_error for a host other than loopback (127.x.x.x,
  // "localhost") or when the address cannot be bound (a port in use included).
  void start();
  // Blocks until the server's threads have ended: up to about two seconds
  // while a browser still holds connections. Idempotent.
  void stop() noexcept;
  int port() const;
  // "127.0.0.1:PORT": what the tool takes as the printer's address.
  std::string address() const;
  // "http://127.0.0.1:PORT", or "https://..." when this port serves TLS.
  std::string base_url() const;
  // Where the https site listens ("https://127.0.0.1:PORT"): base_url()'s
  // port, or with "https-redirect" the port of its own. Without TLS: this
  // port over https, where nothing answers TLS.
  std::string https_url() const;
  // The SHA-256 fingerprint of the certificate the https site presents
  // ("AA:BB:..."); empty without TLS.
  std::string certificate_fingerprint() const;

  std::vector<Entry> entries() const;
  bool admin_logged_in() const;
  int logins() const;
  int logouts() const;
  // Every request served since the start (or reset()), the simulator's own
  // control requests left out.
  int requests() const;
  // {"entries":[...], "admin_logged_in":..., "logins":..., "logouts":...}
  nlohmann::json state() const;
  // Back to initial_entries(), no session, no logins or logouts.
  void reset();
  // Appends to the end of the list. Throws std::invalid_argument for an empty
  // name or a protocol other than "SMB"/"FTP".
  void add_entry(const Entry& entry);

  static std::vector<Entry> seed_entries();
  // The book a simulator with `options` starts with (and returns to on
  // reset()). Throws std::invalid_argument for an unknown scenario.
  static std::vector<Entry> initial_entries(const Options& options);
  static const std::set<std::string>& known_scenarios();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace printer_sim
