// The simulator over real HTTP on loopback: entry page, state, reset, added
// entries, and requests that must change nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "printer_sim/simulator.hpp"
#include "tests/support/printer_sim_client.hpp"

namespace {

using printer_sim::Entry;
using printer_sim::Simulator;
using test_support::SimClient;

// Checks that the simulator tells the same story through its control addresses, its device pages
// and its in-process accessors. seed_json() puts the seed entries into the JSON shape that the
// state reply uses, so the two can be compared whole. The PrinterSimSmoke fixture gives each test
// a fresh running simulator and a client that has not logged in, while the PrinterSimStart tests
// build simulators directly to check refused options and stopping.
nlohmann::json seed_json() {
  nlohmann::json out = nlohmann::json::array();
  for (const Entry& e : Simulator::seed_entries()) {
    out.push_back(
        {{"name", e.name}, {"protocol", e.protocol}, {"server", e.server}, {"path", e.path}});
  }
  return out;
}

class PrinterSimSmoke : public ::testing::Test {
 protected:
  test_support::RunningSimulator sim_{{.password = "pw"}};
  SimClient client_{sim_.port()};
};

TEST_F(PrinterSimSmoke, ServesTheEntryFramesetAndTheSeed) {
  ASSERT_GT(sim_.port(), 0);
  EXPECT_EQ(sim_.address(), "127.0.0.1:" + std::to_string(sim_.port()));
  EXPECT_EQ(sim_.base_url(), "http://" + sim_.address());

  const auto entry = client_.get("/web/guest/ko/websys/webArch/mainFrame.cgi");
  EXPECT_EQ(entry.status, 200);
  EXPECT_NE(entry.body.find("<frameset"), std::string::npos);
  // A page with no body element passes too, because find then returns npos, the largest possible
  // position.
  EXPECT_LT(entry.body.find("<frameset"), entry.body.find("<body")) << "no body before the frames";
  EXPECT_NE(entry.body.find("title=\"머리글 영역\""), std::string::npos);
  EXPECT_NE(
      entry.body.find("<frame src=\"/web/guest/ko/websys/webArch/topPage.cgi\" name=\"work\""),
      std::string::npos);

  const nlohmann::json state = client_.state();
  EXPECT_EQ(state["entries"], seed_json());
  EXPECT_EQ(state["admin_logged_in"], false);
  EXPECT_EQ(state["logins"], 0);
  EXPECT_EQ(state["logouts"], 0);
  EXPECT_EQ(state, sim_.state());
  EXPECT_EQ(sim_.entries(), Simulator::seed_entries());
}

TEST_F(PrinterSimSmoke, AddedEntriesRoundTripAndResetRestoresTheSeed) {
  // Each name is one that careless quoting, escaping, trimming or shortening would alter. The
  // third one is also looked up by its position further down, so keep it third.
  const std::string names[] = {
      "quote \" and ' both",
      "back\\slash",
      "</script><script>alert(1)</script>",
      "*[]()^$.+?{}|",
      std::string(10000, 'x'),
      "\u3000전각\u3000",
      "😀 emoji",
      "  two  spaces  ",
  };
  for (const std::string& name : names) {
    const nlohmann::json body = {
        {"name", name}, {"protocol", "FTP"}, {"server", "h"}, {"path", "/p"}};
    ASSERT_EQ(client_.post_json("/__sim/entries", body.dump()).status, 201) << name;
  }
  const nlohmann::json entries = client_.state()["entries"];
  ASSERT_EQ(entries.size(), Simulator::seed_entries().size() + std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // Added entries go behind the seed in the order they were posted, so names[i] is found at the
    // seed's size plus i.
    EXPECT_EQ(entries[Simulator::seed_entries().size() + i]["name"], names[i]);
  }

  // The list the page fills shows every name exactly, by id.
  ASSERT_TRUE(client_.login("admin", "pw"));
  const auto list = client_.get("/web/entry/ko/address/adrsListLoadEntry.cgi");
  ASSERT_EQ(list.status, 200);
  const nlohmann::json rows = nlohmann::json::parse(list.body)["entries"];
  ASSERT_EQ(rows.size(), entries.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["name"], entries[i]["name"]);
    EXPECT_EQ(rows[i]["id"], i + 1);
  }
  // Server-rendered screens escape it.
  const auto edit = client_.get("/web/entry/ko/address/adrsGetUser.cgi?entryIndexIn=" +
                                std::to_string(Simulator::seed_entries().size() + 3));
  // The id asked for is the seed's size plus 3. Ids count from 1, so that is the third added name,
  // the one with the script tags.
  EXPECT_NE(edit.body.find("&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  EXPECT_EQ(edit.body.find("<script>alert(1)"), std::string::npos);

  sim_.add_entry({"in-process", "SMB", "s", "p"});
  EXPECT_EQ(sim_.entries().back().name, "in-process");

  // The reset has to undo more than the entries: the login made above must be gone from the count
  // and its session ended.
  ASSERT_EQ(client_.post_json("/__sim/reset", "").status, 200);
  const nlohmann::json state = client_.state();
  EXPECT_EQ(state["entries"], seed_json());
  EXPECT_EQ(state["logins"], 0);
  EXPECT_EQ(state["admin_logged_in"], false);
}

TEST_F(PrinterSimSmoke, BadControlRequestsChangeNothing) {
  const nlohmann::json before = client_.state();
  // The bodies cover text that is not JSON, JSON that is not an object, a missing field, an
  // unknown protocol, an empty name and a name that is not a string.
  const char* bodies[] = {
      "",
      "not json",
      "[]",
      R"({"protocol":"SMB","server":"s","path":"p"})",
      R"({"name":"n","protocol":"SMB","server":"s"})",
      R"({"name":"n","protocol":"NCP","server":"s","path":"p"})",
      R"({"name":"","protocol":"SMB","server":"s","path":"p"})",
      R"({"name":5,"protocol":"SMB","server":"s","path":"p"})",
  };
  for (const char* body : bodies) {
    const auto reply = client_.post_json("/__sim/entries", body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_TRUE(nlohmann::json::parse(reply.body).contains("error")) << body;
  }
  // The in-process call refuses bad entries as well, with an exception. Protocol names are
  // case-sensitive: "ftp" is refused although "FTP" is valid.
  EXPECT_THROW(sim_.add_entry({"n", "ftp", "s", "p"}), std::invalid_argument);
  EXPECT_EQ(client_.state(), before);
}

TEST(PrinterSimStart, RefusesUnknownScenariosAndOtherHosts) {
  // One unknown name is enough to refuse the whole set, and the constructor already throws. A
  // refused host, by contrast, only shows when start() is called.
  EXPECT_THROW(Simulator({.scenarios = {"menu-visible", "no-such-scenario"}}),
               std::invalid_argument);
  Simulator outside({.host = "0.0.0.0"});
  EXPECT_THROW(outside.start(), std::runtime_error);
  Simulator first;
  first.start();
  // The first simulator is still in scope and holds its port, so the second cannot listen there.
  Simulator same_port({.port = first.port()});
  EXPECT_THROW(same_port.start(), std::runtime_error);
}

TEST(PrinterSimStart, StopsAtOnceAndTwice) {
  Simulator sim;
  sim.start();
  SimClient client(sim.port());
  // The answered request proves that the server was up, so the failure after stop() is due to the
  // stop. The second stop() must do no harm.
  EXPECT_EQ(client.get("/").status, 302);
  sim.stop();
  sim.stop();
  EXPECT_THROW(client.get("/"), std::runtime_error);
}

}  // namespace
