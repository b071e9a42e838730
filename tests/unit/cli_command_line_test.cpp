// The command line's parser: one table of argument cases, and one of printer
// addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.hpp"

namespace {

using cli::Command;
using cli::ParsedCommandLine;
using Outcome = ParsedCommandLine::Outcome;

// One command line and what must come of it. The rows fill the fields by position, so a new field
// belongs at the end, and a row that sets a late field must spell out all those before it.
struct Case {
  const char* label;
  std::vector<std::string> args;
  Outcome outcome;
  // For kRun: what the request must hold; for kUsageError: a part of the text.
  const char* error = "";
  // The values from here on are compared only for kRun, so the help, version and error rows leave
  // them out.
  Command command = Command::kPrinters;
  std::vector<std::string> printers = {};
  std::string target = "";
  std::string server_ip = "";
  // The administrator a request holds when --admin is not given.
  std::string admin = "admin";
  // Five flags in a fixed order: the --all-printers row has to write four false values to reach
  // the last one.
  bool json = false, headful = false, yes = false, stdin_password = false, all = false;
  int jobs = 1;
};

// Each row parses on its own, with no state carried over. The accepted rows come first, with all
// that the request must hold; the refused ones follow, each with a telling part of its message.
TEST(CliCommandLine, ArgumentCases) {
  const Case cases[] = {
      {"update, two printers",
       {"update", "--target", "scan", "--server-ip", "10.0.0.7", "--printer", "192.168.0.5",
        "--printer", "printer-2.corp.local:8080"},
       Outcome::kRun,
       "",
       Command::kUpdate,
       {"192.168.0.5", "printer-2.corp.local:8080"},
       "scan",
       "10.0.0.7"},
      {"update without a server address takes this PC's later",
       {"update", "--target", "scan", "--printer", "10.0.0.5"},
       Outcome::kRun,
       "",
       Command::kUpdate,
       {"10.0.0.5"},
       "scan",
       ""},
      {"inputs trimmed as the window trims, the same printer once",
       {"update", "--target", "\u3000 김민 \t", "--server-ip", " 999.1.1.1 ", "--printer",
        " 10.0.0.5 ", "--printer", "10.0.0.5", "--admin", " root "},
       Outcome::kRun,
       "",
       Command::kUpdate,
       {"10.0.0.5"},
       "김민",
       "999.1.1.1",
       "root"},
      {"addresses in one canonical form: decimal octets and port, each printer once",
       {"update", "--target", "scan", "--server-ip", "192.168.000.021", "--printer",
        "127.000.000.010", "--printer", "127.0.0.10", "--printer", "010.0.0.5:080", "--printer",
        "10.0.0.5:80", "--printer", "Printer-01.local:08080"},
       Outcome::kRun,
       "",
       Command::kUpdate,
       {"127.0.0.10", "10.0.0.5:80", "Printer-01.local:8080"},
       "scan",
       "192.168.0.21"},
      {"a server address above 255 passes as the window lets it, canonical",
       {"update", "--target", "scan", "--server-ip", "999.001.1.1", "--printer", "10.0.0.5"},
       Outcome::kRun,
       "",
       Command::kUpdate,
       {"10.0.0.5"},
       "scan",
       "999.1.1.1"},
      {"common options before and after the command",
       {"--json", "--headful", "delete", "--target", "scan", "--printer", "10.0.0.5", "--yes",
        "--password-stdin"},
       Outcome::kRun,
       "",
       Command::kDelete,
       {"10.0.0.5"},
       "scan",
       "",
       "admin",
       true,
       true,
       true,
       true},
      {"--all-printers",
       {"update", "--target", "scan", "--all-printers"},
       Outcome::kRun,
       "",
       Command::kUpdate,
       {},
       "scan",
       "",
       "admin",
       false,
       false,
       false,
       false,
       true},
      {"entries needs no target",
       {"entries", "--printer", "10.0.0.5", "--json"},
       Outcome::kRun,
       "",
       Command::kEntries,
       {"10.0.0.5"},
       "",
       "",
       "admin",
       true},
      {"--jobs",
       {"delete", "--target", "scan", "--jobs", "04", "--printer", "10.0.0.5", "--yes"},
       Outcome::kRun,
       "",
       Command::kDelete,
       {"10.0.0.5"},
       "scan",
       "",
       "admin",
       false,
       false,
       true,
       false,
       false,
       4},
      {"printers", {"printers"}, Outcome::kRun, "", Command::kPrinters},
      {"help", {"--help"}, Outcome::kHelp},
      {"a command's help", {"delete", "--help"}, Outcome::kHelp},
      {"version", {"--version"}, Outcome::kVersion},

      {"no command", {}, Outcome::kUsageError, "명령이 없습니다"},
      {"unknown command",
       {"--admin", "root", "remove", "--printer", "10.0.0.5"},
       Outcome::kUsageError,
       "알 수 없는 명령: 'remove'"},
      {"two commands",
       {"entries", "--printer", "10.0.0.5", "printers"},
       Outcome::kUsageError,
       "printers"},
      {"unknown option",
       {"entries", "--printer", "10.0.0.5", "--fast"},
       Outcome::kUsageError,
       "--fast"},
      {"a stray word is not a second printer",
       {"delete", "--target", "a", "--printer", "10.0.0.5", "scan", "--yes"},
       Outcome::kUsageError,
       "scan"},
      {"--password does not exist",
       {"entries", "--printer", "10.0.0.5", "--password", "pw"},
       Outcome::kUsageError,
       "--password 옵션은 없습니다"},
      {"--password= does not exist either",
       {"entries", "--password=pw", "--printer", "x"},
       Outcome::kUsageError,
       "--password 옵션은 없습니다"},
      {"no printer", {"entries"}, Outcome::kUsageError, "프린터 IP를 선택하세요."},
      {"--printer and --all-printers",
       {"update", "--target", "a", "--printer", "10.0.0.5", "--all-printers"},
       Outcome::kUsageError,
       "excludes"},
      {"--all-printers only for update",
       {"delete", "--target", "a", "--all-printers"},
       Outcome::kUsageError,
       "--all-printers"},
      {"bad printer",
       {"entries", "--printer", "10.0.0.5/web"},
       Outcome::kUsageError,
       "프린터 주소 형식이 올바르지 않습니다: '10.0.0.5/web'"},
      {"empty administrator",
       {"entries", "--printer", "10.0.0.5", "--admin", " "},
       Outcome::kUsageError,
       "관리자 ID를 입력하세요."},
      {"administrator checked before target",
       {"delete", "--printer", "10.0.0.5", "--admin", ""},
       Outcome::kUsageError,
       "관리자 ID를 입력하세요."},
      {"no target",
       {"delete", "--printer", "10.0.0.5", "--yes"},
       Outcome::kUsageError,
       "대상 이름을 입력하세요."},
      {"server address too short",
       {"update", "--target", "a", "--printer", "10.0.0.5", "--server-ip", "10.0.0"},
       Outcome::kUsageError,
       "서버 IP 형식이 올바르지 않습니다."},
      {"server address too long",
       {"update", "--target", "a", "--printer", "10.0.0.5", "--server-ip", "10.0.0.1.5"},
       Outcome::kUsageError,
       "서버 IP 형식이 올바르지 않습니다."},
      {"server address given empty",
       {"update", "--target", "a", "--printer", "10.0.0.5", "--server-ip", ""},
       Outcome::kUsageError,
       "서버 IP 형식이 올바르지 않습니다."},
      {"--jobs 0", {"entries", "--printer", "x", "--jobs", "0"}, Outcome::kUsageError, "--jobs"},
      {"--jobs above the most",
       {"entries", "--printer", "x", "--jobs", "33"},
       Outcome::kUsageError,
       "--jobs: 1에서 32 사이"},
      {"--jobs not a number",
       {"entries", "--printer", "x", "--jobs", "2x"},
       Outcome::kUsageError,
       "--jobs"},
      {"--jobs only where printers run",
       {"printers", "--jobs", "2"},
       Outcome::kUsageError,
       "--jobs"},
      {"target given twice",
       {"delete", "--target", "a", "--target", "b", "--printer", "x"},
       Outcome::kUsageError,
       "--target"},
  };
  for (const Case& c : cases) {
    // Names the row in any failure below, since all rows share the same checks.
    SCOPED_TRACE(c.label);
    const ParsedCommandLine parsed = cli::parse_command_line(c.args);
    EXPECT_EQ(parsed.outcome, c.outcome) << parsed.text;
    // With the wrong outcome the text and request belong to another case, and comparing them would
    // only bury the real failure.
    if (parsed.outcome != c.outcome) continue;
    // Only a part of the message is compared, so its wording around that part may change.
    if (c.outcome == Outcome::kUsageError) {
      EXPECT_NE(parsed.text.find(c.error), std::string::npos) << parsed.text;
      // Whatever followed --password is never repeated.
      EXPECT_EQ(parsed.text.find("pw"), std::string::npos) << parsed.text;
    }
    // Help and version are settled by the outcome alone; only a run has a request to compare.
    if (c.outcome != Outcome::kRun) continue;
    const cli::Request& r = parsed.request;
    EXPECT_EQ(r.command, c.command);
    // The whole list is compared, so order, canonical form and the dropping of repeats are all
    // checked here.
    EXPECT_EQ(r.printers, c.printers);
    EXPECT_EQ(r.target_name, c.target);
    EXPECT_EQ(r.server_ip, c.server_ip);
    EXPECT_EQ(r.admin_id, c.admin);
    EXPECT_EQ(r.json, c.json);
    EXPECT_EQ(r.headful, c.headful);
    EXPECT_EQ(r.yes, c.yes);
    EXPECT_EQ(r.password_stdin, c.stdin_password);
    // With --all-printers the list above stays empty: the parser only sets this flag and does not
    // fill in printers itself.
    EXPECT_EQ(r.all_printers, c.all);
    EXPECT_EQ(r.jobs, c.jobs);
  }
}

// What follows a mistyped option is most likely the password: the message
// names the option and repeats nothing else.
TEST(CliCommandLine, UnknownOptionIsNamedWithoutWhatFollowsIt) {
  // The expected name includes its quotes, which fixes where it ends: --pasword=abc is cut at the
  // equals sign and -pabc after its first letter. In the rows that have no command, the unknown
  // option must be reported rather than the missing command or an unknown command abc, which would
  // repeat the value.
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"entries", "--printer", "10.0.0.5", "--pass", "abc"}, "'--pass'"},
      {{"entries", "--printer", "10.0.0.5", "-p", "abc"}, "'-p'"},
      {{"entries", "--printer", "10.0.0.5", "--pasword=abc"}, "'--pasword'"},
      {{"entries", "--printer", "10.0.0.5", "-pabc"}, "'-p'"},
      {{"--pass", "abc", "entries", "--printer", "10.0.0.5"}, "'--pass'"},
      {{"--pass", "abc"}, "'--pass'"},
      {{"-p", "abc"}, "'-p'"},
      {{"--pasword=abc"}, "'--pasword'"},
      {{"update", "--target", "scan", "--printer", "10.0.0.5", "--pw", "abc", "--json"}, "'--pw'"},
  };
  // The value is abc in each row and occurs in no option or other argument there, so finding it in
  // the text can only mean that it was repeated.
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = cli::parse_command_line(c.args);
    EXPECT_EQ(parsed.outcome, Outcome::kUsageError) << c.named;
    EXPECT_NE(parsed.text.find(c.named), std::string::npos) << parsed.text;
    EXPECT_EQ(parsed.text.find("abc"), std::string::npos) << parsed.text;
  }
}

// Help must also name the two ways to hand over a password without putting it on the command line,
// the --password-stdin option and the environment variable.
TEST(CliCommandLine, HelpNamesEveryCommandAndNoPasswordOption) {
  const ParsedCommandLine help = cli::parse_command_line({"--help"});
  for (const char* word :
       {"update", "delete", "entries", "printers", "--password-stdin", "TAVEMIR_PASSWORD"}) {
    EXPECT_NE(help.text.find(word), std::string::npos) << word;
  }
  // The space after the name matters: without it the search would find --password-stdin, which the
  // help has to mention.
  EXPECT_EQ(help.text.find("--password "), std::string::npos);
}

TEST(CliCommandLine, PrinterAddresses) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"192.168.0.5", true},
      {"192.168.0.5:8080", true},
      {"0.0.0.0:1", true},
      {"255.255.255.255:65535", true},
      {"printer", true},
      {"printer-2.corp.local", true},
      {"PRN01.local:80", true},
      {"256.1.1.1", false},
      {"300.1.1.1", false},
      {"10.0.0", false},
      {"10.0.0.1.5", false},
      {"1.2.3.4:0", false},
      {"1.2.3.4:080", true},
      {"1.2.3.4:00000080", true},
      {"1.2.3.4:065536", false},
      {"1.2.3.4:000", false},
      {"1.2.3.4:65536", false},
      {"1.2.3.4:", false},
      {"1.2.3.4:80:81", false},
      {"1.2.3.4:+80", false},
      {"http://1.2.3.4", false},
      {"https://1.2.3.4", true},
      {"https://printer.local:8443", true},
      {"https://", false},
      {"https://1.2.3.4/web", false},
      {"https://https://1.2.3.4", false},
      {"1.2.3.4/web", false},
      {"user@1.2.3.4", false},
      {"[::1]:80", false},
      {"-printer", false},
      {"printer-", false},
      {"a..b", false},
      {".local", false},
      {"프린터", false},
      {"10.0.0.5 ", false},
      {"", false},
      {"１.２.３.４", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cli::is_printer_address(c.text), c.ok) << c.text;
  }
}

TEST(CliCommandLine, TrustedCertificatesAndHttpsPrinters) {
  // The form the parser stores: 32 bytes as upper-case hex pairs with colons between them.
  const std::string fingerprint =
      "49:1C:30:19:5C:A7:56:59:BC:3C:A2:31:44:A0:88:A4:B9:26:9B:91:DE:38:6B:6C:FA:11:EA:A4:3E:E4:"
      "CC:"
      "75";
  // The same 32 bytes as 64 lower-case digits without colons, the other spelling that is accepted.
  const std::string bare_lower = "491c30195ca75659bc3ca23144a088a4b9269b91de386b6cfa11eaa43ee4cc75";
  const ParsedCommandLine parsed = cli::parse_command_line(
      {"update", "--target", "scan", "--printer", "https://010.0.0.5:08443", "--trust-cert",
       bare_lower, "--trust-cert", fingerprint, "--trust-cert", "AA" + fingerprint.substr(2)});
  // The request is only worth reading after a run outcome, so the test stops here otherwise.
  ASSERT_EQ(parsed.outcome, Outcome::kRun) << parsed.text;
  EXPECT_EQ(parsed.request.printers, std::vector<std::string>{"https://10.0.0.5:8443"});
  // Two entries remain of three: repeats are found after conversion to the stored form, and the
  // order of first mention is kept.
  EXPECT_EQ(parsed.request.trusted_certificates,
            (std::vector<std::string>{fingerprint, "AA" + fingerprint.substr(2)}));

  // The bad values are one byte short at 62 digits, two characters too long with letters that are
  // not hex, and a word that is no fingerprint.
  for (const std::string& bad : {bare_lower.substr(2), bare_lower + "zz", std::string("sha256")}) {
    const ParsedCommandLine refused = cli::parse_command_line(
        {"update", "--target", "scan", "--printer", "10.0.0.5", "--trust-cert", bad});
    // One bad fingerprint refuses the whole command line, though the rest of it is valid, and the
    // message names the option to correct.
    EXPECT_EQ(refused.outcome, Outcome::kUsageError) << bad;
    EXPECT_NE(refused.text.find("--trust-cert"), std::string::npos) << refused.text;
  }
}

}  // namespace
