// Windows command lines: every argument must reach the child unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_command_line.hpp"

namespace {

// Splits a command line by the documented rules of CommandLineToArgvW:
// argv[0] runs to the next space or tab, quotes toggling and no escapes; in
// the other arguments 2n backslashes before a quote give n and the quote
// toggles, 2n+1 give n and a literal quote, other backslashes are literal.
std::vector<std::string> split_like_command_line_to_argv(const std::string& line) {
  std::vector<std::string> argv;
  // Shared by both phases: the scan for argv[0] leaves it on the blank or end that stopped it, and
  // the loop for the other arguments goes on from there.
  std::size_t at = 0;
  std::string first;
  bool quoted = false;
  for (; at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t')); ++at) {
    if (line[at] == '"') {
      quoted = !quoted;
    } else {
      first += line[at];
    }
  }
  argv.push_back(first);
  while (true) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // Tested after the blanks are skipped, so blanks at the end of the line add no empty argument.
    // An empty argument comes only from a pair of quotes, which toggles twice and leaves arg
    // empty.
    if (at == line.size()) break;
    std::string arg;
    quoted = false;
    while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == '\\') {
        ++backslashes;
        ++at;
      }
      if (at < line.size() && line[at] == '"') {
        // Five backslashes before a quote give 5 / 2 = 2 and a literal quote; four also give two,
        // but the quote then toggles.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        arg.append(backslashes, '\\');
        // The run of backslashes may have ended at the end of the line or at a blank outside
        // quotes, so both are tested again before a character is taken.
        if (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
          arg += line[at++];
        }
      }
    }
    argv.push_back(arg);
  }
  return argv;
}

TEST(WindowsCommandLine, QuotesOnlyWhereNeededAndEscapesBackslashesBeforeQuotes) {
  const struct {
    std::string arg;
    std::string quoted;
  } cases[] = {
      {"-NoProfile", "-NoProfile"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"C:\\dir\\file", "C:\\dir\\file"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"tab\there", "\"tab\there\""},
      {"--headless", "--headless"},
      {"C:\\Program Files\\x", "\"C:\\Program Files\\x\""},
      {"a\"b", "\"a\\\"b\""},
      {"trailing\\ slash\\", "\"trailing\\ slash\\\\\""},
      {"no\\space\\", "no\\space\\"},
      {"\uD504\uB85C \uD544", "\"\uD504\uB85C \uD544\""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::quote_windows_argument(c.arg), c.quoted) << c.arg;
}

TEST(WindowsCommandLine, EveryArgumentSurvivesTheChildsSplitting) {
  const std::string program = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
  const std::vector<std::string> args = {
      "-NoProfile",
      "-ExecutionPolicy",
      "Bypass",
      "-Command",
      "Get-PrinterPort | Where-Object { $_.PrinterHostAddress -match "
      "'^(\\d{1,3}\\.){3}\\d{1,3}$' } | Select-Object -ExpandProperty PrinterHostAddress",
      "",
      "two  spaces",
      "\\\\server\\share\\",
      "trailing\\\\",
      "\"",
      "\\\"",
      "a\\\\\"b c",
      "\uC7A5\uCE58 \uC774\uB984",  // Hangul with a space
  };
  const std::string line = platform::windows_command_line(program, args);
  // The program comes back as argv[0], so it stands before the arguments in the expected list.
  std::vector<std::string> expected = {program};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(split_like_command_line_to_argv(line), expected) << line;
}

TEST(WindowsCommandLine, ProgramIsQuotedWholeAndArgumentsOnlyWhereNeeded) {
  EXPECT_EQ(platform::windows_command_line("C:\\a b\\chrome.exe", {"--x=1", "y z"}),
            "\"C:\\a b\\chrome.exe\" --x=1 \"y z\"");
}

// Without quotes the splitter would end argv[0] at the first space, giving C:\Program and pushing
// the rest into further arguments.
TEST(WindowsCommandLine, ProgramPathWithSpacesStaysOneArgument) {
  const std::string program = "C:\\Program Files\\Tool\\tool.exe";
  EXPECT_EQ(split_like_command_line_to_argv(platform::windows_command_line(program, {"x"})),
            (std::vector<std::string>{program, "x"}));
}

}  // namespace
