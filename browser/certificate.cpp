/*
 * Works out a certificate's fingerprint and public-key pin, and brings a typed fingerprint into
 * the same form so that the two compare as plain strings. The pin needs a walk through the DER:
 * element_at() reads one header at a time, bounded by the parent's end, and public_key_pin() steps
 * from sibling to sibling until it reaches the key. Offsets count from the start of the whole
 * certificate throughout.
 */
#include "browser/certificate.hpp"

#include <cstdint>

#include "browser/errors.hpp"
#include "browser/sha256.hpp"
#include "text/base64.hpp"

namespace browser {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// One DER element: where its content starts and how long it is.
struct Element {
  std::uint8_t tag = 0;
  std::size_t start = 0;    // of the whole element
  std::size_t content = 0;  // of its content
  std::size_t length = 0;   // of its content
  std::size_t end() const { return content + length; }
};

// Reads the header of the element at `at`; the element must end by `limit`, or Error is thrown.
Element element_at(std::string_view der, std::size_t at, std::size_t limit) {
  const auto bad = [] { return Error("the certificate is not valid DER"); };
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(der[i]); };
  if (limit > der.size() || at + 2 > limit) throw bad();
  Element e;
  e.tag = byte(at);
  e.start = at;
  // Multi-byte tags do not occur on the way to the public key.
  if ((e.tag & 0x1f) == 0x1f) throw bad();
  std::size_t length = byte(at + 1);
  std::size_t next = at + 2;
  // Long form: the low seven bits count the big-endian length bytes that follow, so 82 01 0A means
  // 266. A count of zero is the indefinite form, which DER forbids.
  if (length & 0x80) {
    const std::size_t count = length & 0x7f;
    if (count == 0 || count > 4 || next + count > limit) throw bad();
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | byte(next + i);
    next += count;
  }
  // `next` is at most `limit` here, so the subtraction cannot wrap, as adding a huge length to
  // `next` could.
  if (length > limit - next) throw bad();
  e.content = next;
  e.length = length;
  return e;
}

}  // namespace

std::string certificate_fingerprint(std::string_view der) {
  const auto digest = detail::sha256(der);
  std::string out;
  for (const std::uint8_t b : digest) {
    if (!out.empty()) out.push_back(':');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
  return out;
}

std::string public_key_pin(std::string_view der) {
  constexpr std::uint8_t kSequence = 0x30;
  constexpr std::uint8_t kExplicitVersion = 0xa0;
  const Element certificate = element_at(der, 0, der.size());
  if (certificate.tag != kSequence) throw Error("the certificate is not an X.509 certificate");
  const Element tbs = element_at(der, certificate.content, certificate.end());
  if (tbs.tag != kSequence) throw Error("the certificate is not an X.509 certificate");
  // version (optional), serialNumber, signature, issuer, validity, subject,
  // then subjectPublicKeyInfo.
  Element field = element_at(der, tbs.content, tbs.end());
  // Version 1 certificates leave the version out, so it is stepped over only when present.
  if (field.tag == kExplicitVersion) field = element_at(der, field.end(), tbs.end());
  for (int skip = 0; skip < 5; ++skip) field = element_at(der, field.end(), tbs.end());
  if (field.tag != kSequence) throw Error("the certificate has no public key where one belongs");
  // From `start`, not `content`: the pin covers the element's tag and length bytes too.
  const auto digest = detail::sha256(der.substr(field.start, field.end() - field.start));
  return text_rule::encode_base64(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::optional<std::string> normalized_fingerprint(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c == ':') continue;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return std::nullopt;
    digits.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // Counted without the colons: 32 bytes make 64 digits.
  if (digits.size() != 64) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (!out.empty()) out.push_back(':');
    out.append(digits, i, 2);
  }
  return out;
}

}  // namespace browser
