// Fingerprints and public-key pins of certificates, against values that
// OpenSSL printed for the same certificates (`openssl x509 -fingerprint
// -sha256`; `openssl x509 -pubkey | openssl pkey -pubin -outform der |
// openssl dgst -sha256 -binary | base64`), and the digest under them against
// the standard's own examples.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "browser/certificate.hpp"
#include "browser/errors.hpp"
#include "browser/sha256.hpp"
#include "text/base64.hpp"

namespace {

using browser::certificate_fingerprint;
using browser::normalized_fingerprint;
using browser::public_key_pin;

std::string hex(const browser::detail::Sha256Digest& digest) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const auto b : digest) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
  return out;
}

TEST(Sha256Test, MatchesTheStandardsExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Two blocks once padded.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // Long enough to go through many blocks.
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Padding that just fits its block, one that just does not, a whole
      // block (values from Python's hashlib).
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(browser::detail::sha256(c.message)), c.digest) << c.message.size() << " bytes";
  }
}

// Made with `openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256`
// (a v3 certificate, as printers make them) and with `openssl x509 -req
// -signkey` on an RSA key (v1: no version field before the serial number).
struct KnownCertificate {
  const char* name;
  const char* der_base64;
  const char* fingerprint;
  const char* pin;
};

const KnownCertificate kCertificates[] = {
    {"ec_v3",
     "MIIBjjCCATSgAwIBAgIUE/PwwgZ/TXkjaalMyi6zQaE/uIAwCgYIKoZIzj0EAwIwFDESMBAGA1UEAwwJMTI3LjAuMC4x"
     "MB4XDTI2MTIxNjAzMDUzMFoXDTI2MTIxODAzMDUzMFowFDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYI"
     "KoZIzj0DAQcDQgAEZDrN7oJAzzYCTvTCqqMt5BMJ6WEY7iYQeNXsI5XoNbSpHC7BDovQ4Y4hKTxFIkw4a3fy2K1Oe1Vp"
     "tLS17aYhxaNkMGIwHQYDVR0OBBYEFAmYxKldH3YXDyzclR37j0t0QidTMB8GA1UdIwQYMBaAFAmYxKldH3YXDyzclR37"
     "j0t0QidTMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNIADBFAiEAwRlGzAmQgYGz"
     "DV030tMbtjbSXOcU+DuWn85eu8CXjZoCICqsE29LhhYsatu2wqNYZJ24ut6U18G3WGDYFUbRgIf1",
     "49:1C:30:19:5C:A7:56:59:BC:3C:A2:31:44:A0:88:A4:B9:26:9B:91:DE:38:6B:6C:FA:11:EA:A4:3E:E4:CC:"
     "75",
     "L4AZAuhku/YblWDivWTG/MLDMypq+z5K1lVWCcSVfdw="},
    {"rsa_v1",
     "MIICtzCCAZ8CFHHzr/KGnNCdnC+GdZT3DLGBW/+GMA0GCSqGSIb3DQEBCwUAMBgxFjAUBgNVBAMMDXByaW50ZXIubG9j"
     "YWwwHhcNMjYxMjE2MDMwODQ5WhcNMzYxMjEzMDMwODQ5WjAYMRYwFAYDVQQDDA1wcmludGVyLmxvY2FsMIIBIjANBgkq"
     "hkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA27fl6i9NkTcznqD/fmLRcCFCDJJJAsSHZdFdosHuEYzMDylnAfgMM0veiVkL"
     "J4E0emKy6rhCDZ38O9fIkVDGNj2l8aWisTRN8FziUU18xbf/Ycne5Wq6wZYCck+OLj5+aODixbpiAUbmavRr0Eh02JhM"
     "9IsQiuTslGf73w4b9F+RwPP/QQ2e8la9+2A2F0tMbPBplFmx1i6TKv2pvoBfMcuhKqSpBhV65pDEP98rfC4cI4wpfR5C"
     "vU1B0SBi6SEj3XGHLu9snrCCo5xbvx7V+zS5m2f0GTr0P7QRhfBP7p3nrMPKlsI21q7/Ljo3i74/nnLqY7dWtilyRKuv"
     "r0L0ZwIDAQABMA0GCSqGSIb3DQEBCwUAA4IBAQDbITKvB3eLJlZcMU/TFcCyQLSoJlXubVYeh3FI/rdPx6aftmZWC8kX"
     "ZP+gRcXeR1cJAXLzmTzskewAMSo2ACjolaMQOgyy41i5jqFiSpMQ/QIvmYxhF1SNculR99CjZ4XTsjHXDeI9z5SWafl4"
     "VxmoNOrZjg48JOp2bx1nce9iNv2stgO8fkesx85Vrz0lIqjX39QrnWfJFuy1V/ZnAoec1sgHspPMhZRsEyK3sYw47+mB"
     "SWxIHCfb2Ao+LOVw0BfIujPfYlEgjgvDiFW62pMY/naJucmWvSuO06m+eXibrUNaevjVD4uxkcR8KVftvfs4esSrbte6"
     "i9DwVUqD5ex0",
     "E1:D7:10:5B:A9:1F:C9:58:3B:D7:60:9F:53:73:62:10:3F:E5:D6:C6:0A:4F:10:09:0D:77:C6:41:25:6B:D4:"
     "E6",
     "cb/I7X4uWwXvZ5dHAVdyelS04icdeOYiw1QjdikuBaw="},
};

TEST(CertificateTest, FingerprintAndPinAreOpenSslsValues) {
  for (const auto& known : kCertificates) {
    const std::string der = text_rule::decode_base64(known.der_base64).value();
    EXPECT_EQ(certificate_fingerprint(der), known.fingerprint) << known.name;
    EXPECT_EQ(public_key_pin(der), known.pin) << known.name;
  }
}

TEST(CertificateTest, DerThatEndsEarlyOrIsNoCertificateIsRefused) {
  const std::string der = text_rule::decode_base64(kCertificates[0].der_base64).value();
  // Cut inside the public key, inside the header, and a wrong outer tag.
  std::string set_tag = der;
  set_tag[0] = '\x31';
  for (const std::string& bad : {der.substr(0, 150), der.substr(0, 3), std::string(), set_tag}) {
    EXPECT_THROW(public_key_pin(bad), browser::Error) << bad.size() << " bytes";
  }
  // An inner length that claims more than its element holds.
  std::string overlong = der;
  overlong[5] = static_cast<char>(0x7f);
  EXPECT_THROW(public_key_pin(overlong), browser::Error);
}

TEST(CertificateTest, FingerprintsAreTakenAsPeopleTypeThem) {
  const std::string expected = kCertificates[0].fingerprint;
  std::string bare;
  for (const char c : expected) {
    if (c != ':') bare.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  EXPECT_EQ(normalized_fingerprint(expected), expected);
  EXPECT_EQ(normalized_fingerprint(bare), expected);
  EXPECT_EQ(normalized_fingerprint("49:1c" + expected.substr(5)), expected);
  for (const std::string& bad : {std::string(), bare.substr(2), bare + "00", bare.substr(1) + "g",
                                 bare.substr(0, 10) + " " + bare.substr(10)}) {
    EXPECT_FALSE(normalized_fingerprint(bad).has_value()) << bad;
  }
}

}  // namespace
