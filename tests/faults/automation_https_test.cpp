// Printers that serve their pages over HTTPS with a certificate of their
// own. The browser accepts such a certificate only when the run was given
// its fingerprint, and then only by its key; otherwise the run stops before
// the login, naming the fingerprint the simulator printed. Trusted, the run
// works as over http and still stays in the printer's origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation/printer_certificate.hpp"
#include "tests/support/automation_sim_fixture.hpp"

namespace {

using test_support::describe;
using test_support::expect_nothing_left;
using test_support::RunOutcome;
using Tls = printer_sim::Options::Tls;

constexpr char kTarget[] = "영업팀 공유";
constexpr char kNewServer[] = "10.20.30.40";
// A certificate that is not the simulator's.
constexpr char kOtherFingerprint[] =
    "49:1C:30:19:5C:A7:56:59:BC:3C:A2:31:44:A0:88:A4:B9:26:9B:91:DE:38:6B:6C:FA:11:EA:A4:3E:E4:CC:"
    "75";

class HttpsTest : public test_support::SimulatorTest {
 protected:
  void start_tls(std::set<std::string> scenarios = {}, Tls tls = Tls::kOn) {
    printer_sim::Options options;
    options.tls = tls;
    options.scenarios = std::move(scenarios);
    start_simulator_with(options);
  }
  RunOutcome run_update(const std::vector<std::string>& trusted) {
    auto request = this->request("update", kTarget, kNewServer);
    request.trusted_certificates = trusted;
    return test_support::run(request);
  }
  std::vector<std::string> updated_book() {
    auto entry = test_support::entry_named(sim().entries(), kTarget);
    entry.protocol = "FTP";
    entry.server = kNewServer;
    return describe(test_support::with_entry_replaced(sim().entries(), kTarget, entry));
  }
};

// The run's refusal: the certificate's fingerprint, as the simulator has it.
void expect_untrusted(const RunOutcome& outcome, const std::string& fingerprint) {
  ASSERT_FALSE(outcome.ok());
  try {
    std::rethrow_exception(outcome.error);
  } catch (const automation::UntrustedCertificate& e) {
    EXPECT_EQ(e.fingerprint(), fingerprint);
    EXPECT_EQ(e.host(), "127.0.0.1");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not an untrusted certificate: " << e.what();
  }
  EXPECT_EQ(outcome.message().rfind(automation::untrusted_certificate_text(fingerprint) + " [", 0),
            0u)
      << outcome.message();
}

TEST_F(HttpsTest, UntrustedCertificateStopsBeforeTheLoginNamingItsFingerprint) {
  start_tls();
  const auto book = describe(sim().entries());
  const RunOutcome outcome = run_update({});
  expect_untrusted(outcome, sim().certificate_fingerprint());
  EXPECT_EQ(sim().logins(), 0);
  // Nothing of the printer's pages was served: the entry page's request
  // ended at the certificate.
  EXPECT_EQ(sim().requests(), 0);
  EXPECT_EQ(describe(sim().entries()), book);
  EXPECT_EQ(outcome.trace.launches.size(), 1u);
  expect_nothing_left(outcome.trace);
}

TEST_F(HttpsTest, AnotherFingerprintIsNoTrust) {
  start_tls();
  const auto book = describe(sim().entries());
  const RunOutcome outcome = run_update({kOtherFingerprint});
  expect_untrusted(outcome, sim().certificate_fingerprint());
  EXPECT_EQ(sim().logins(), 0);
  EXPECT_EQ(describe(sim().entries()), book);
  expect_nothing_left(outcome.trace);
}

TEST_F(HttpsTest, TrustedFingerprintUpdatesExactlyTheNamedEntry) {
  start_tls();
  const auto expected = updated_book();
  const RunOutcome outcome = run_update({kOtherFingerprint, sim().certificate_fingerprint()});
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_EQ(describe(sim().entries()), expected);
  EXPECT_EQ(sim().logins(), 1);
  EXPECT_EQ(sim().logouts(), 1);
  EXPECT_FALSE(sim().admin_logged_in());
  // Started over once, with the certificate's key pinned; checks stay on
  // for every other certificate.
  ASSERT_EQ(outcome.trace.launches.size(), 2u);
  EXPECT_NE(outcome.trace.command_line.find("--ignore-certificate-errors-spki-list="),
            std::string::npos);
  EXPECT_EQ(outcome.trace.command_line.find("--ignore-certificate-errors "), std::string::npos);
  expect_nothing_left(outcome.trace);
}

// The entry page of the http address leads to https on the same host: the
// run moves there, and trusted, it works there.
TEST_F(HttpsTest, EntryRedirectToHttpsOnTheSameHostMovesTheRunThere) {
  start_tls({"https-redirect"});
  ASSERT_EQ(sim().base_url().rfind("http://", 0), 0u);
  const auto expected = updated_book();
  const RunOutcome outcome = run_update({sim().certificate_fingerprint()});
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_TRUE(outcome.mentions("프린터가 HTTPS로 안내합니다: " + sim().https_url()));
  EXPECT_TRUE(outcome.mentions("접속: " + sim().https_url() + "/web/guest/"));
  EXPECT_EQ(describe(sim().entries()), expected);
  EXPECT_EQ(sim().logins(), 1);
  EXPECT_EQ(sim().logouts(), 1);
  EXPECT_EQ(outcome.trace.launches.size(), 3u);
  expect_nothing_left(outcome.trace);
}

// Trusted and moved to https, the run is still kept to that one origin: a
// login page that leads to another address stops it there.
TEST_F(HttpsTest, ALaterChangeOfOriginStillStopsTheRun) {
  printer_sim::Options away_options;
  away_options.password = test_support::kAdminPassword;
  printer_sim::Simulator away(away_options);
  away.start();
  printer_sim::Options options;
  options.tls = Tls::kOn;
  options.scenarios = {"auth-redirect-away"};
  options.away_url = away.base_url();
  start_simulator_with(options);
  const auto book = describe(sim().entries());

  const RunOutcome outcome = run_update({sim().certificate_fingerprint()});

  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message().rfind(
                "프린터 페이지가 다른 주소로 이동하려 했습니다: " + away.base_url(), 0),
            0u)
      << outcome.message();
  EXPECT_EQ(away.requests(), 0);
  EXPECT_EQ(sim().logins(), 0);
  EXPECT_EQ(describe(sim().entries()), book);
  expect_nothing_left(outcome.trace);
}

// Browsers of today speak no TLS 1.0 or 1.1, whatever the run trusts.
TEST_F(HttpsTest, APrinterOfferingOnlyOldTlsIsNamedAsSuch) {
  start_tls({}, Tls::kLegacy);
  const RunOutcome outcome = run_update({sim().certificate_fingerprint()});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message().rfind("프린터가 오래된 암호화(TLS 1.0/1.1)만 지원합니다. [", 0), 0u)
      << outcome.message();
  EXPECT_EQ(sim().logins(), 0);
  expect_nothing_left(outcome.trace);
}

}  // namespace
