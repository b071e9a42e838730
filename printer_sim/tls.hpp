#pragma once
// The simulator's TLS: a self-signed certificate made at start, in memory,
// with a fresh key, as a printer makes its own; and servers that present it,
// with the protocol versions of a current printer or of an old one.
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace printer_sim {

class SelfSignedCertificate {
 public:
  // For `host` (an IPv4 address, named in the certificate as its IP).
  // Throws std::runtime_error when OpenSSL cannot make one.
  explicit SelfSignedCertificate(const std::string& host);
  ~SelfSignedCertificate();
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  // "AA:BB:..." over the DER, as `openssl x509 -fingerprint -sha256` prints.
  std::string fingerprint() const;

  // A server presenting this certificate: TLS 1.2 and later, or (`legacy`)
  // only TLS 1.0 and 1.1, as printers of a certain age offer. The
  // certificate must outlive the server. Throws std::runtime_error.
  std::unique_ptr<httplib::Server> make_server(bool legacy) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace printer_sim
