/*
 * Checks the simulator's state without a server: the address book, the administrator's session,
 * the initial entries and the scenario names. The session tests pass the time into each call,
 * counted from a fixed t0, so timeouts of a minute are checked without waiting. The book tests
 * rely on ids that stay with their entries through removals. The initial entries are searched by
 * name, and their order matters as much as their content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

#include "printer_sim/address_book.hpp"
#include "printer_sim/admin_session.hpp"
#include "printer_sim/scenarios.hpp"
#include "printer_sim/simulator.hpp"

namespace printer_sim {
namespace {

using std::chrono::seconds;
using Clock = AdminSession::Clock;

// Gives the position of the first entry with exactly this name, or -1 if there is none. The result
// is signed so that -1 stays below every real position.
std::ptrdiff_t index_of(const std::vector<Entry>& entries, const std::string& name) {
  auto it =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  return it == entries.end() ? -1 : it - entries.begin();
}

TEST(PrinterSimSeed, ContainedNamesComeFirst) {
  const std::vector<Entry> seed = Simulator::seed_entries();
  EXPECT_GE(seed.size(), 8u);
  EXPECT_LE(seed.size(), 12u);
  const auto scan = index_of(seed, "scan");
  // These three must be asserted first: a missing name has index -1, which would pass the "comes
  // before scan" comparisons below.
  ASSERT_GE(scan, 0);
  ASSERT_GE(index_of(seed, "myscan"), 0);
  ASSERT_GE(index_of(seed, "scan2"), 0);
  EXPECT_LT(index_of(seed, "myscan"), scan);
  EXPECT_LT(index_of(seed, "scan2"), scan);
  EXPECT_GE(index_of(seed, "김민수"), 0);
  // An empty string from check means that the entry is valid.
  for (const Entry& e : seed) EXPECT_EQ(AddressBook::check(e), "") << e.name;
}

TEST(PrinterSimAddressBook, IdsStayWithTheirEntries) {
  AddressBook book({{"a", "SMB", "s1", "p1"}, {"b", "FTP", "s2", "p2"}, {"c", "SMB", "s3", "p3"}});
  ASSERT_TRUE(book.remove(2));
  EXPECT_FALSE(book.remove(2));
  // The three initial entries have ids 1 to 3. Id 2 is free again, yet the new entry gets 4, so an
  // old id cannot come to mean another entry.
  const int d = book.add({"d", "FTP", "s4", "p4"});
  EXPECT_EQ(d, 4);  // ids are never reused
  // Asserted because the next line dereferences the pointer.
  ASSERT_NE(book.find(3), nullptr);
  EXPECT_EQ(book.find(3)->entry.name, "c");
  EXPECT_EQ(book.find(2), nullptr);
  EXPECT_TRUE(book.set_folder(3, "FTP", "10.0.0.1", "/x"));
  EXPECT_FALSE(book.set_folder(2, "FTP", "10.0.0.1", "/x"));
  const std::vector<Entry> expected = {
      {"a", "SMB", "s1", "p1"}, {"c", "FTP", "10.0.0.1", "/x"}, {"d", "FTP", "s4", "p4"}};
  EXPECT_EQ(book.entries(), expected);
}

TEST(PrinterSimAddressBook, RefusesInvalidEntries) {
  AddressBook book;
  EXPECT_THROW(book.add({"", "SMB", "s", "p"}), std::invalid_argument);
  EXPECT_THROW(book.add({"n", "NCP", "s", "p"}), std::invalid_argument);
  EXPECT_THROW(book.add({"n", "smb", "s", "p"}), std::invalid_argument);
  EXPECT_TRUE(book.entries().empty());
}

TEST(PrinterSimSession, NewLoginReplacesTheOldByDefault) {
  AdminSession session(false, seconds(0));
  const Clock::time_point t0{};
  const auto first = session.login("", t0);
  ASSERT_TRUE(first.accepted);
  const auto second = session.login("", t0);
  ASSERT_TRUE(second.accepted);
  EXPECT_NE(first.session_id, second.session_id);
  EXPECT_FALSE(session.touch(first.session_id, t0));
  // A timeout of zero means no expiry: the session is still alive after 100000 seconds.
  EXPECT_TRUE(session.touch(second.session_id, t0 + seconds(100000)));
  EXPECT_EQ(session.logins(), 2);
}

TEST(PrinterSimSession, SingleSessionRefusesOthersUntilIdleExpiry) {
  AdminSession session(true, seconds(60));
  const Clock::time_point t0{};
  const auto first = session.login("", t0);
  ASSERT_TRUE(first.accepted);
  EXPECT_FALSE(session.login("", t0 + seconds(30)).accepted);
  EXPECT_FALSE(session.login("someone-else", t0 + seconds(30)).accepted);
  EXPECT_TRUE(session.touch(first.session_id, t0 + seconds(59)));  // use keeps it alive
  // The use at 59 moved the end to 59 + 60 = 119, so the session lives at 118 and is gone at 119.
  // Neither this query nor the refused login at 100 counts as use; either would have moved the end
  // further.
  EXPECT_TRUE(session.active(t0 + seconds(118)));
  EXPECT_FALSE(session.login("", t0 + seconds(100)).accepted);
  EXPECT_FALSE(session.active(t0 + seconds(119)));
  const auto second = session.login("", t0 + seconds(119));
  EXPECT_TRUE(second.accepted);
  EXPECT_EQ(session.logins(), 2);
  // A session that ran out is not counted as a logout.
  EXPECT_EQ(session.logouts(), 0);
  // The active session itself may log in again.
  EXPECT_TRUE(session.login(second.session_id, t0 + seconds(120)).accepted);
}

TEST(PrinterSimSession, LogoutNeedsTheActiveSession) {
  AdminSession session(false, seconds(10));
  const Clock::time_point t0{};
  EXPECT_FALSE(session.logout("", t0));
  const auto login = session.login("", t0);
  EXPECT_FALSE(session.logout("wrong", t0));
  // With a timeout of 10 seconds the login at t0 is over by 11, so even the right id cannot log
  // out, and the counter stays at zero.
  EXPECT_FALSE(session.logout(login.session_id, t0 + seconds(11)));  // expired
  EXPECT_EQ(session.logouts(), 0);
  const auto again = session.login("", t0 + seconds(20));
  session.set_pending({1, "FTP", "h", "p"});
  EXPECT_FALSE(session.token().empty());
  EXPECT_TRUE(session.logout(again.session_id, t0 + seconds(21)));
  EXPECT_EQ(session.logouts(), 1);
  EXPECT_FALSE(session.active(t0 + seconds(21)));
  EXPECT_TRUE(session.token().empty());
  EXPECT_FALSE(session.take_pending().has_value());  // a logout drops an unconfirmed change
}

TEST(PrinterSimSeed, LargeBookAndCaseTwin) {
  const std::vector<Entry> seed = Simulator::seed_entries();
  EXPECT_EQ(Simulator::initial_entries({}), seed);

  Options large;
  large.book_size = 2000;
  const std::vector<Entry> book = Simulator::initial_entries(large);
  ASSERT_EQ(book.size(), 2000u);
  // The generated entries fill the front, 2000 less the size of the seed, and the seed keeps its
  // own order at the end.
  EXPECT_TRUE(std::equal(seed.begin(), seed.end(), book.end() - seed.size()));  // seed last
  EXPECT_EQ(book.front().name, "scan user 0001");
  // Whole names are compared, so "scan user 0001" does not count; only the seed's own entry does.
  EXPECT_EQ(
      std::count_if(book.begin(), book.end(), [](const Entry& e) { return e.name == "scan"; }), 1);

  Options twin;
  twin.scenarios = {"case-twin"};
  for (const Entry& e : Simulator::initial_entries(twin)) {
    std::string lower = e.name;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // and the bytes of Korean names are negative where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // With the twin scenario, the only name that contains "scan" in any case is "Scan" itself, so
    // myscan and scan2 must be gone too.
    if (lower.find("scan") != std::string::npos) {
      EXPECT_EQ(e.name, "Scan");
    }
  }
  EXPECT_GE(index_of(Simulator::initial_entries(twin), "Scan"), 0);
}

TEST(PrinterSimScenarios, ParsesKnownNamesAndRefusesOthers) {
  // 28 switches, and six faults on each of ten pages.
  EXPECT_EQ(scenario_names().size(), 88u);
  // Compares addresses: both functions must return a reference to the same set, not equal copies.
  EXPECT_EQ(&Simulator::known_scenarios(), &scenario_names());
  const Scenarios s = Scenarios::parse({"hover-broken", "no-dialog"});
  EXPECT_TRUE(s.hover_broken);
  EXPECT_TRUE(s.no_dialog);
  EXPECT_FALSE(s.menu_visible);
  EXPECT_TRUE(s.page_faults.empty());
  const Scenarios faults = Scenarios::parse({"error-500-list", "drip-menu"});
  // A fault name joins a kind of fault and a page, and parsing turns it into the path of that page
  // mapped to the fault.
  EXPECT_EQ(faults.page_faults,
            (std::map<std::string, PageFault>{
                {"/web/entry/ko/address/adrsList.cgi", PageFault::Error500},
                {"/web/guest/ko/websys/webArch/topPage.cgi", PageFault::Drip}}));
  EXPECT_THROW(Scenarios::parse({"error-500-nowhere"}), std::invalid_argument);
  for (const std::string& name : scenario_names()) EXPECT_NO_THROW(Scenarios::parse({name}));
  try {
    Scenarios::parse({"menu-visible", "hover_broken"});
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    // The underscore makes the name unknown. The message must quote that name, although a valid
    // one was given with it.
    EXPECT_NE(std::string(error.what()).find("'hover_broken'"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace printer_sim
