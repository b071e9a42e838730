#pragma once
// What identifies a server's certificate to a person and to the browser:
// its SHA-256 fingerprint over the DER (as `openssl x509 -fingerprint
// -sha256` prints it), and the public-key pin that the browser's switch
// --ignore-certificate-errors-spki-list takes (base64 of the SHA-256 of the
// certificate's SubjectPublicKeyInfo). Pure functions; certificates are
// whatever a server sent, so the DER is read with every length checked.
#include <optional>
#include <string>
#include <string_view>

namespace browser {

// "AA:BB:..." (32 upper-case hex pairs) of `der`'s SHA-256.
std::string certificate_fingerprint(std::string_view der);

// The pin of the certificate's public key. Throws Error when `der` is no
// X.509 certificate as far as the walk to its public key goes.
std::string public_key_pin(std::string_view der);

// A fingerprint as a person types it (64 hex digits, colons anywhere or
// none, either letter case) in the form certificate_fingerprint() writes;
// nothing when it is not one.
std::optional<std::string> normalized_fingerprint(std::string_view text);

}  // namespace browser
