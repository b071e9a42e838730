// --printers-file: the parser of its lines as a table, and the file as the
// command line takes it beside --printer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/printers_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Outcome = cli::ParsedCommandLine::Outcome;

TEST(CliPrintersFile, Lines) {
  const struct {
    const char* label;
    std::string content;
    std::vector<std::string> printers;
    const char* error;  // part of the error; "" when there is none
  } cases[] = {
      {"one a line", "10.0.0.5\nprinter-2.local:8080\n", {"10.0.0.5", "printer-2.local:8080"}, ""},
      {"the last line without a line break", "10.0.0.5", {"10.0.0.5"}, ""},
      {"comments, blank lines, CRLF, a byte-order mark, Unicode white space",
       "\xEF\xBB\xBF# 본사 3층\r\n\r\n  10.0.0.5   # 로비\r\n\u3000010.0.0.6:080\t\n#10.0.0.9\n \n",
       {"10.0.0.5", "010.0.0.6:080"},
       ""},
      {"nothing but comments", "# none yet\n\n", {}, ""},
      {"a bad line is named by its number",
       "10.0.0.5\n\n# x\nhttp://10.0.0.6\n",
       {},
       "4번째 줄: 프린터 주소 형식이 올바르지 않습니다: 'http://10.0.0.6'"},
      {"two on one line", "10.0.0.5 10.0.0.6\n", {}, "1번째 줄"},
      {"port 0", "10.0.0.5\n10.0.0.6:0\n", {}, "2번째 줄"},
      {"a control sequence is quoted escaped",
       "\x1b[2J10.0.0.5\n",
       {},
       "1번째 줄: 프린터 주소 형식이 올바르지 않습니다: '\\x1b[2J10.0.0.5'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const cli::PrintersFile file = cli::parse_printers_file(c.content);
    // A bad line empties the whole list: the port 0 case expects no printers although its first
    // line is good, so a run cannot start on part of a file.
    EXPECT_EQ(file.printers, c.printers);
    // find("") matches in any text, so a case without an error has to compare the whole string.
    if (*c.error == '\0') {
      EXPECT_EQ(file.error, "");
    } else {
      EXPECT_NE(file.error.find(c.error), std::string::npos) << file.error;
    }
  }
}

// After --printer, in the file's order, each printer once in one form; a
// file that cannot be read, or a bad line, is a usage error naming it.
TEST(CliPrintersFile, CombinedWithPrinterOptions) {
  test_support::TempDir dir;
  const std::string path = (dir.path() / "printers.txt").string();
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the parser opens the file.
  std::ofstream(path) << "10.0.0.9\n010.0.0.5\n10.0.0.6 # 2층\n";
  const cli::ParsedCommandLine parsed = cli::parse_command_line(
      {"entries", "--printer", "10.0.0.5", "--printers-file", path, "--printer", "10.0.0.7"});
  ASSERT_EQ(parsed.outcome, Outcome::kRun) << parsed.text;
  EXPECT_EQ(parsed.request.printers,
            (std::vector<std::string>{"10.0.0.5", "10.0.0.7", "10.0.0.9", "10.0.0.6"}));

  const cli::ParsedCommandLine missing =
      cli::parse_command_line({"entries", "--printers-file", (dir.path() / "none.txt").string()});
  EXPECT_EQ(missing.outcome, Outcome::kUsageError);
  EXPECT_NE(missing.text.find("none.txt"), std::string::npos) << missing.text;

  std::ofstream(path) << "10.0.0.9\n10.0.0.300\n";
  const cli::ParsedCommandLine bad =
      cli::parse_command_line({"update", "--target", "scan", "--printers-file", path});
  EXPECT_EQ(bad.outcome, Outcome::kUsageError);
  // The closing quote in the searched text shows that the file's path is quoted in full, directly
  // before the line number.
  EXPECT_NE(bad.text.find("printers.txt', 2번째 줄"), std::string::npos) << bad.text;

  const cli::ParsedCommandLine both = cli::parse_command_line(
      {"update", "--target", "scan", "--printers-file", path, "--all-printers"});
  EXPECT_EQ(both.outcome, Outcome::kUsageError);
}

}  // namespace
