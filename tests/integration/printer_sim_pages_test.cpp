// The simulator's screens over HTTP, as the pages' own forms post them:
// changes happen only on confirmation, bad requests change nothing, and each
// scenario changes what the device serves.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "printer_sim/simulator.hpp"
#include "tests/support/printer_sim_client.hpp"

namespace {

using printer_sim::Entry;
using printer_sim::Simulator;
using test_support::Form;
using test_support::form_token;
using test_support::Reply;
using test_support::SimClient;

// Drives a simulator running inside the test process over HTTP and checks each reply against the
// simulator's own accessors, such as entries() and logins(). The PrinterSimPages fixture logs in
// and takes a form token that the changing requests post back. A folder change goes through a
// confirm request and then a save, and a deletion goes through its delete screen. The session and
// scenario tests build their own Simulator, since they need other options or several clients, and
// call start() before they read port().
constexpr char kHeader[] = "/web/guest/ko/websys/webArch/header.cgi";
constexpr char kTopPage[] = "/web/guest/ko/websys/webArch/topPage.cgi";
constexpr char kList[] = "/web/entry/ko/address/adrsList.cgi";
constexpr char kListData[] = "/web/entry/ko/address/adrsListLoadEntry.cgi";
constexpr char kEdit[] = "/web/entry/ko/address/adrsGetUser.cgi?entryIndexIn=";
constexpr char kFolder[] = "/web/entry/ko/address/adrsGetUserFolder.cgi?entryIndexIn=";
constexpr char kFolderConfirm[] = "/web/entry/ko/address/adrsSetUserFolderConfirm.cgi";
constexpr char kFolderSave[] = "/web/entry/ko/address/adrsSetUserFolder.cgi";
constexpr char kDeleteConfirm[] = "/web/entry/ko/address/adrsDeleteConfirm.cgi?entryIndexIn=";
constexpr char kDelete[] = "/web/entry/ko/address/adrsDeleteEntry.cgi";
constexpr char kLogout[] = "/web/entry/ko/websys/webArch/logout.cgi";
// Ids count from 1 while the entry vector counts from 0, so this entry sits at index kScanId - 1 =
// 2. The literal "3" in the forms below is the same id, so both must change together if the seed
// order does.
constexpr int kScanId = 3;  // "scan" in the seed

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The configuration a page hands its scripts.
nlohmann::json page_conf(const std::string& html) {
  // A page without the marker gives JSON null. Looking up a key in that gives null again, so an
  // equality check against false or an empty string fails instead of crashing.
  const std::string marker = "var gPageConf = ";
  const std::size_t start = html.find(marker);
  if (start == std::string::npos) return nullptr;
  const std::size_t from = start + marker.size();
  // The value runs up to the first semicolon directly followed by the closing script tag. If that
  // end is missing, substr takes the rest of the page and parse throws on the trailing HTML.
  return nlohmann::json::parse(html.substr(from, html.find(";</script>", from) - from));
}

// The field order matters: the bad-request cases overwrite form[1], the id, and form[3], the
// protocol, by position. The server name field is sent twice, first with the value and later
// empty, and the saved entry must take the first one.
Form folder_form(const std::string& token, int id, const std::string& server) {
  return {{"wimToken", token},
          {"entryIndexIn", std::to_string(id)},
          {"mode", "MODUSER"},
          {"folderProtocolIn", "FTP"},
          {"folderServerNameIn", server},
          {"folderPortIn", "21"},
          {"folderPathIn", "\\scan"},
          {"folderUserNameIn", ""},
          {"folderPasswordIn", ""},
          {"folderServerNameIn", ""},
          {"folderTreeIn", ""}};
}

// The simulator is declared before the client because the client's initializer reads its port. The
// client is then also destroyed first, while the simulator still exists.
class PrinterSimPages : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test goes on without a session or
  // with an empty token. This login is counted too, so every test of the fixture starts with one
  // login.
  void SetUp() override {
    ASSERT_TRUE(client_.login("admin", "pw"));
    token_ = form_token(client_.get(kFolder + std::to_string(kScanId)).body);
    ASSERT_FALSE(token_.empty());
  }
  test_support::RunningSimulator sim_{{.password = "pw"}};
  SimClient client_{sim_.port()};
  std::string token_;
};

TEST_F(PrinterSimPages, FolderChangeHappensOnlyOnConfirmation) {
  const auto folder = client_.get(kFolder + std::to_string(kScanId));
  EXPECT_TRUE(contains(folder.body, "value=\"192.168.10.20\""));  // the entry's current values
  EXPECT_TRUE(contains(folder.body, "value=\"SMB\" checked"));

  const Reply confirm =
      client_.post_form(kFolderConfirm, folder_form(token_, kScanId, "  10.0.0.1 "));
  ASSERT_EQ(confirm.status, 200) << confirm.body;
  EXPECT_TRUE(contains(confirm.body, "<input type=\"submit\" class=\"button\" value=\"확인\">"));
  EXPECT_EQ(sim_.entries(), Simulator::seed_entries()) << "nothing saved before 확인";

  // The save posts only the token and the id. The new protocol, server and path must therefore
  // come from what the simulator kept at the confirm step.
  const Reply save = client_.post_form(kFolderSave, {{"wimToken", token_}, {"entryIndexIn", "3"}});
  EXPECT_EQ(save.status, 303);
  EXPECT_EQ(save.location, kList);
  std::vector<Entry> expected = Simulator::seed_entries();
  // The name stays "scan", while protocol, server and path take the confirmed values. Comparing
  // the whole vector also shows that no other entry moved or changed.
  expected[kScanId - 1] = {"scan", "FTP", "10.0.0.1", "\\scan"};
  EXPECT_EQ(sim_.entries(), expected);

  // A second 확인 has nothing left to save.
  EXPECT_EQ(client_.post_form(kFolderSave, {{"wimToken", token_}, {"entryIndexIn", "3"}}).status,
            400);
}

TEST_F(PrinterSimPages, DeletionHappensOnlyOnConfirmation) {
  const Reply confirm = client_.get(kDeleteConfirm + std::to_string(kScanId));
  ASSERT_EQ(confirm.status, 200);
  EXPECT_TRUE(contains(confirm.body, "return false;\" class=\"buttonLink\">"));
  EXPECT_TRUE(contains(confirm.body, "&nbsp;확인</a>"));
  EXPECT_EQ(sim_.entries(), Simulator::seed_entries());

  // The token comes from the delete screen itself, not from the fixture, so this also checks that
  // the screen carries a token the delete request accepts.
  const Reply done =
      client_.post_form(kDelete, {{"wimToken", form_token(confirm.body)}, {"entryIndexIn", "3"}});
  EXPECT_EQ(done.status, 303);
  std::vector<Entry> expected = Simulator::seed_entries();
  expected.erase(expected.begin() + (kScanId - 1));
  EXPECT_EQ(sim_.entries(), expected);
}

TEST_F(PrinterSimPages, BadRequestsGetAnErrorPageAndChangeNothing) {
  SimClient guest(sim_.port());
  SimClient stale(sim_.port());
  // This client presents a session cookie without having logged in, unlike guest, which sends no
  // login and no cookie of its own.
  stale.set_session_cookie("0123456789abcdef0123456789abcdef");
  struct Case {
    const char* what;
    std::function<Reply()> send;
    int status;
  };
  const Case cases[] = {
      {"list without session", [&] { return guest.get(kList); }, 403},
      {"list data without session", [&] { return guest.get(kListData); }, 403},
      {"edit with a stale cookie", [&] { return stale.get(kEdit + std::string("3")); }, 403},
      {"confirm without session",
       [&] { return guest.post_form(kFolderConfirm, folder_form(token_, 3, "1.1.1.1")); }, 403},
      {"confirm with a wrong token",
       [&] { return client_.post_form(kFolderConfirm, folder_form("bad", 3, "1.1.1.1")); }, 403},
      {"confirm of an unknown entry",
       [&] { return client_.post_form(kFolderConfirm, folder_form(token_, 99, "1.1.1.1")); }, 404},
      {"confirm of a malformed id",
       [&] {
         // The text starts with a valid id. A parser that stopped at the first non-digit would
         // read 3 and accept the request, so the expected 404 shows that the whole field has to be
         // a number.
         Form form = folder_form(token_, 3, "1.1.1.1");
         form[1].second = "3 OR 1";
         return client_.post_form(kFolderConfirm, form);
       },
       404},
      {"confirm without a server name",
       [&] {
         // Here the server name field is absent altogether, while the next case sends it with
         // three spaces. Both must give 400, so a name that is blank after trimming counts as
         // missing.
         return client_.post_form(kFolderConfirm, {{"wimToken", token_},
                                                   {"entryIndexIn", "3"},
                                                   {"folderProtocolIn", "FTP"},
                                                   {"folderPathIn", "/"}});
       },
       400},
      {"confirm with a blank server name",
       [&] { return client_.post_form(kFolderConfirm, folder_form(token_, 3, "   ")); }, 400},
      {"confirm with another protocol",
       [&] {
         Form form = folder_form(token_, 3, "1.1.1.1");
         form[3].second = "NCP";
         return client_.post_form(kFolderConfirm, form);
       },
       400},
      {"save with nothing confirmed",
       [&] {
         // This case depends on its place in the table: each confirmation sent before it is
         // refused, so nothing is waiting to be saved. A case with a valid confirmation must come
         // after it.
         return client_.post_form(kFolderSave, {{"wimToken", token_}, {"entryIndexIn", "3"}});
       },
       400},
      {"save of another entry than confirmed",
       [&] {
         // The confirmation is for entry 2 and the save names entry 3. The save must be refused
         // rather than apply the waiting values to either entry.
         client_.post_form(kFolderConfirm, folder_form(token_, 2, "9.9.9.9"));
         return client_.post_form(kFolderSave, {{"wimToken", token_}, {"entryIndexIn", "3"}});
       },
       400},
      {"delete screen of an unknown entry",
       [&] { return client_.get(kDeleteConfirm + std::string("42")); }, 404},
      {"delete of a known and an unknown entry",
       [&] {
         // The id field is repeated to name two entries. Since 3 exists and 42 does not, the 404
         // together with the unchanged state shows that a deletion is all or nothing.
         return client_.post_form(
             kDelete, {{"wimToken", token_}, {"entryIndexIn", "3"}, {"entryIndexIn", "42"}});
       },
       404},
      {"delete naming no entry",
       [&] {
         return client_.post_form(kDelete, {{"wimToken", token_}});
       },
       404},
      {"delete with a wrong token",
       [&] {
         return client_.post_form(kDelete, {{"wimToken", "x"}, {"entryIndexIn", "3"}});
       },
       403},
      {"delete without session",
       [&] {
         // The token is the one issued to the logged-in client, so the refusal shows that a valid
         // token does not replace a session.
         return guest.post_form(kDelete, {{"wimToken", token_}, {"entryIndexIn", "3"}});
       },
       403},
      {"logout with a wrong token",
       [&] {
         return client_.post_form(kLogout, {{"wimToken", "x"}});
       },
       403},
      {"logout without session",
       [&] {
         return guest.post_form(kLogout, {{"wimToken", token_}});
       },
       403},
  };
  // Taken after the fixture's login, so the snapshot includes that login. It is compared after
  // each case, not once at the end, so a change is reported under the label of the request that
  // made it.
  const nlohmann::json before = client_.state();
  for (const Case& c : cases) {
    const Reply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.what;
    // The list data address is the one refusal not required to show the error page. The exemption
    // looks for "list data" in the case's label, so rewording that label would bring the check
    // back for it.
    if (reply.status != 403 || !contains(c.what, "list data")) {
      EXPECT_TRUE(contains(reply.body, "class=\"errorMessage\"")) << c.what;
    }
    EXPECT_EQ(client_.state(), before) << c.what;
  }
}

TEST_F(PrinterSimPages, LoginAndLogoutShowInTheHeaderAndTheCounts) {
  SimClient other(sim_.port());
  EXPECT_FALSE(other.login("admin", "wrong"));
  EXPECT_FALSE(other.login("root", "pw"));
  // Posted directly rather than through login(), because login() only tells success from failure
  // and the test needs the text of the refusal page.
  const Reply refused = other.post_form("/web/guest/ko/websys/webArch/login.cgi",
                                        {{"userid", "YWRtaW4="}, {"password", "%%%"}});
  EXPECT_TRUE(contains(refused.body, "로그인 사용자 이름 또는 로그인 암호가 올바르지 않습니다."));
  EXPECT_TRUE(contains(refused.body, "name=\"userid_work\""));
  // The one login is the fixture's own; the three refused attempts above must not be counted.
  EXPECT_EQ(sim_.logins(), 1);

  const Reply header = client_.get(kHeader);
  EXPECT_TRUE(contains(header.body, ">로그아웃</a>"));
  EXPECT_FALSE(contains(header.body, ">로그인</a>"));
  // The logout token is read from the header page's configuration, the same place for any client
  // that holds only the header.
  const std::string token = page_conf(header.body)["token"];
  EXPECT_EQ(client_.post_form(kLogout, {{"wimToken", token}}).status, 200);
  EXPECT_FALSE(sim_.admin_logged_in());
  EXPECT_EQ(sim_.logouts(), 1);
  // The header is still served after the logout, now with the login link in place of the logout
  // link.
  EXPECT_TRUE(contains(client_.get(kHeader).body, ">로그인</a>"));
}

TEST(PrinterSimSessions, SingleSessionRefusesASecondLogin) {
  Simulator sim({.scenarios = {"single-session"}, .password = "pw"});
  sim.start();
  SimClient first(sim.port()), second(sim.port());
  ASSERT_TRUE(first.login("admin", "pw"));
  EXPECT_FALSE(second.login("admin", "pw"));
  // The refusal is repeated as a plain post so that its message can be read. It must say that
  // another administrator is logged in, not that the credentials are wrong.
  const Reply refused = second.post_form("/web/guest/ko/websys/webArch/login.cgi",
                                         {{"userid", "YWRtaW4="}, {"password", "cHc="}});
  EXPECT_TRUE(contains(refused.body, "다른 관리자가 로그인되어 있어 로그인할 수 없습니다."));
  EXPECT_EQ(sim.logins(), 1);
  const std::string token = page_conf(first.get(kHeader).body)["token"];
  // Logging out the first client frees the only session, so the same login that was refused above
  // now succeeds and the count goes from 1 to 2.
  ASSERT_EQ(first.post_form(kLogout, {{"wimToken", token}}).status, 200);
  EXPECT_TRUE(second.login("admin", "pw"));
  EXPECT_EQ(sim.logins(), 2);
}

TEST(PrinterSimSessions, ByDefaultANewLoginEndsTheOld) {
  Simulator sim({.password = "pw"});
  sim.start();
  SimClient first(sim.port()), second(sim.port());
  ASSERT_TRUE(first.login("admin", "pw"));
  ASSERT_TRUE(second.login("admin", "pw"));
  // The first client still sends its old cookie, but the second login has ended that session, so
  // the list answers 403.
  EXPECT_EQ(first.get(kList).status, 403);
  EXPECT_EQ(second.get(kList).status, 200);
  EXPECT_EQ(sim.logins(), 2);
}

// What each scenario changes in what the device serves. The browser-side
// effect of each is exercised by the automation's tests.
TEST(PrinterSimScenarios, EachChangesWhatIsServed) {
  struct Probe {
    std::string list, list_data, top, header, edit, folder;
    int list_data_status = 0;
  };
  // Each call starts a fresh simulator with its own scenarios, logs in and fetches all six pages,
  // so no scenario can affect the next. The login uses EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  const auto probe = [](const std::set<std::string>& scenarios) {
    Simulator sim({.scenarios = scenarios, .password = "pw"});
    sim.start();
    SimClient client(sim.port());
    EXPECT_TRUE(client.login("admin", "pw"));
    Probe p;
    p.list = client.get(kList).body;
    const Reply data = client.get(kListData);
    p.list_data = data.body;
    p.list_data_status = data.status;
    p.top = client.get(kTopPage).body;
    p.header = client.get(kHeader).body;
    p.edit = client.get(kEdit + std::string("3")).body;
    p.folder = client.get(kFolder + std::string("3")).body;
    return p;
  };
  // The run without scenarios is the baseline: it shows that the texts and elements looked for
  // below are normally there, so their absence under a scenario means something.
  const Probe plain = probe({});
  EXPECT_EQ(plain.list_data_status, 200);
  EXPECT_EQ(nlohmann::json::parse(plain.list_data)["statusText"], "완료됨");
  EXPECT_TRUE(contains(plain.list, ">새로 고침</a>"));
  EXPECT_TRUE(contains(plain.header, ">로그아웃</a>"));
  EXPECT_TRUE(contains(plain.top, "<div class=\"subMenu\">"));
  EXPECT_FALSE(contains(plain.top, "menuShield\">"));
  EXPECT_TRUE(contains(plain.folder, "<span id=\"form_FOLDER\" class=\"protocolItem\">"));
  EXPECT_TRUE(contains(plain.folder, "<label for=\"folderProtocolSMB\">SMB</label></span>"));
  EXPECT_TRUE(contains(plain.folder, "<label for=\"folderProtocolFTP\">FTP</label>"));
  EXPECT_EQ(page_conf(plain.list)["locked"], false);
  EXPECT_EQ(page_conf(plain.list)["notice"], "");
  EXPECT_EQ(page_conf(plain.folder)["serverNamePadding"], "");
  EXPECT_EQ(page_conf(plain.folder)["serverNameSuffix"], "");

  EXPECT_TRUE(
      contains(probe({"menu-visible"}).top, "<div class=\"subMenu\" style=\"display:block\">"));
  const Probe hover = probe({"hover-broken"});
  EXPECT_TRUE(contains(hover.top, "<div class=\"menuShield\"></div>"));
  EXPECT_TRUE(contains(hover.top, "<div class=\"shortcutItem\" onclick=\"openAddressBook()\">"));

  // Only the status text differs here. The entries must still all arrive, unlike with
  // "never-completes", where the data request itself fails with 503.
  const nlohmann::json no_text = nlohmann::json::parse(probe({"no-completed-text"}).list_data);
  EXPECT_FALSE(contains(no_text["statusText"], "완료됨"));
  EXPECT_EQ(no_text["entries"].size(), Simulator::seed_entries().size());
  EXPECT_EQ(probe({"never-completes"}).list_data_status, 503);

  EXPECT_FALSE(contains(probe({"no-smb-text"}).folder, ">SMB</label>"));
  const Probe radio_only = probe({"ftp-radio-only"});
  // The search asks for FTP as the complete text of an element. The label with a further word
  // after FTP does not match it, because a space follows the letters and not the next tag.
  EXPECT_FALSE(contains(radio_only.folder, ">FTP<"));
  EXPECT_TRUE(contains(radio_only.folder, "<label for=\"folderProtocolFTP\">FTP 프로토콜</label>"));
  EXPECT_EQ(page_conf(probe({"pad-server-name"}).folder)["serverNamePadding"], "  ");
  EXPECT_EQ(page_conf(probe({"mangle-server-name"}).folder)["serverNameSuffix"], "0");
  const Probe no_dialog = probe({"no-dialog"});
  EXPECT_EQ(page_conf(no_dialog.list)["locked"], true);
  EXPECT_EQ(page_conf(no_dialog.folder)["locked"], true);
  EXPECT_FALSE(contains(probe({"no-refresh-link"}).list, "새로 고침"));
  EXPECT_FALSE(contains(probe({"no-logout-link"}).header, "로그아웃"));
  const Probe stray = probe({"stray-dialog"});
  EXPECT_NE(page_conf(stray.list)["notice"], "");
  EXPECT_NE(page_conf(stray.edit)["notice"], "");
}

TEST(PrinterSimScenarios, SlowDelaysDevicePages) {
  Simulator sim({.scenarios = {"slow"}, .delay_ms = 250});
  sim.start();
  SimClient client(sim.port());
  // The clock starts after start() and the client's construction, so only the request is timed.
  // Only a lower bound is checked, which a busy machine cannot break.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.get(kTopPage).status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

}  // namespace
