/*
 * Recognises a certificate refusal by the browser's error code, checks a fingerprint against a
 * given list, and words the exception that carries an unverified one.
 */
#include "automation/printer_certificate.hpp"

#include <algorithm>

namespace automation {

UntrustedCertificate::UntrustedCertificate(const std::string& host, const std::string& fingerprint,
                                           const std::string& detail)
    : std::runtime_error(untrusted_certificate_text(fingerprint) + " [" + detail + "]"),
      host_(host),
      fingerprint_(fingerprint) {}

std::string untrusted_certificate_text(const std::string& fingerprint) {
  return "프린터의 HTTPS 인증서를 확인할 수 없습니다. 인증서 지문(SHA-256): " + fingerprint;
}

bool is_certificate_error(const std::string& net_error) {
  // The second code needs its own test because it has no underscore after "CERT".
  return net_error.rfind("net::ERR_CERT_", 0) == 0 ||
         net_error == "net::ERR_CERTIFICATE_TRANSPARENCY_REQUIRED";
}

// The match is exact, letter case and colons included; an empty fingerprint fails even if the list
// holds an empty string.
bool is_trusted(const std::string& fingerprint, const std::vector<std::string>& trusted) {
  return !fingerprint.empty() &&
         std::find(trusted.begin(), trusted.end(), fingerprint) != trusted.end();
}

}  // namespace automation
