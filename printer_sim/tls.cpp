/*
 * Makes a self-signed certificate with OpenSSL and hands out HTTPS servers that present it. The
 * constructor does all the making: key, then certificate fields, then extensions, then the
 * signature. Afterwards fingerprint() and make_server() only read the finished pair, which lives
 * as long as the object.
 */
#include "printer_sim/tls.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <httplib.h>

#include <stdexcept>

namespace printer_sim {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("cannot make the simulator's certificate: " + what);
}

// The context names `cert` as both issuer and subject, as fits a self-signed certificate.
// X509_add_ext stores a copy, at the end for -1, so the extension made here is still ours to free.
void add_extension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) fail("extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

// Owns both OpenSSL objects. When the constructor throws halfway, this destructor still runs and
// frees what exists so far; both free functions accept null.
struct SelfSignedCertificate::Impl {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Impl() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

SelfSignedCertificate::SelfSignedCertificate(const std::string& host)
    : impl_(std::make_unique<Impl>()) {
  impl_->key = EVP_EC_gen("P-256");
  if (impl_->key == nullptr) fail("key");
  impl_->cert = X509_new();
  X509* cert = impl_->cert;
  if (cert == nullptr) fail("certificate");
  X509_set_version(cert, 2);  // v3
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) fail("serial");
  // A first byte of 0xff becomes 0x7f, which keeps the number below 2^127, so its DER form fits in
  // 16 bytes with no leading zero byte.
  serial[0] &= 0x7f;  // positive
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
  BN_free(number);
  // Valid from a day ago, so that a client whose clock runs somewhat behind still accepts it; the
  // whole span is 366 days.
  X509_gmtime_adj(X509_getm_notBefore(cert), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Tavemir printer simulator"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, impl_->key);
  add_extension(cert, NID_subject_alt_name, "IP:" + host);
  add_extension(cert, NID_basic_constraints, "critical,CA:FALSE");
  // Signing comes last because the signature covers every field and extension set above; a later
  // change would invalidate it. X509_sign returns the signature's size, hence 0 for failure.
  if (X509_sign(cert, impl_->key, EVP_sha256()) == 0) fail("signature");
}

SelfSignedCertificate::~SelfSignedCertificate() = default;

std::string SelfSignedCertificate::fingerprint() const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(impl_->cert, EVP_sha256(), digest, &size) != 1) fail("fingerprint");
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // High half of the byte first: 0xAB gives "AB". The 32 bytes of SHA-256 make 64 digits and 31
  // colons, 95 characters.
  for (unsigned int i = 0; i < size; ++i) {
    if (i > 0) out.push_back(':');
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xf]);
  }
  return out;
}

std::unique_ptr<httplib::Server> SelfSignedCertificate::make_server(bool legacy) const {
  auto server = std::make_unique<httplib::SSLServer>(impl_->cert, impl_->key);
  if (!server->is_valid()) throw std::runtime_error("cannot start the simulator's TLS server");
  SSL_CTX* context = server->ssl_context();
  if (legacy) {
    // What a printer of ten years ago speaks, and today's OpenSSL refuses
    // unless told that security does not matter here.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    // The upper bound matters as much as the lower: without it a current client would settle on a
    // newer version.
    SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
  } else {
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  }
  return server;
}

}  // namespace printer_sim
