#pragma once
// A printer's HTTPS certificate that the browser cannot verify (most
// printers make their own) is trusted only by its SHA-256 fingerprint, which
// a person has compared and given for this run.
#include <stdexcept>
#include <string>
#include <vector>

namespace automation {

// The run stopped before its login: the printer's certificate could not be
// verified and its fingerprint is not among those the run was given.
class UntrustedCertificate : public std::runtime_error {
 public:
  // `detail`: what the browser said, in brackets after the message.
  UntrustedCertificate(const std::string& host, const std::string& fingerprint,
                       const std::string& detail);
  // The printer's host as the run's origin names it ("192.168.0.21").
  const std::string& host() const { return host_; }
  // "AA:BB:..." (browser::certificate_fingerprint).
  const std::string& fingerprint() const { return fingerprint_; }

 private:
  std::string host_;
  std::string fingerprint_;
};

// "프린터의 HTTPS 인증서를 확인할 수 없습니다. 인증서 지문(SHA-256): {fingerprint}"
std::string untrusted_certificate_text(const std::string& fingerprint);

// Whether the browser refused a navigation for its certificate
// ("net::ERR_CERT_AUTHORITY_INVALID" and its kin).
bool is_certificate_error(const std::string& net_error);

// Whether `fingerprint` ("AA:BB:...") is one of `trusted` (each in that form).
bool is_trusted(const std::string& fingerprint, const std::vector<std::string>& trusted);

}  // namespace automation
