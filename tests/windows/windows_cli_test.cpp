// tavemir-cli.exe as Windows runs it: a console program whose usage cases and
// `printers` answer with the right status, UTF-8 on redirected output, and
// whose password variable never reaches a child.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/windows/windows_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Runs the command-line program as a child process and checks what a calling script would see: its
// exit status and the text on its two output streams. The cases go through run_cli, which sends
// both streams to files in a temporary folder, waits for the child to end and reads the files back
// into one value. A status without a value means the child did not start or had to be ended, and
// it then equals no expected number.
struct Result {
  std::optional<DWORD> status;
  std::string out;
  std::string err;
};

// Runs tavemir-cli.exe with `arguments`, standard input from NUL and both
// outputs to files.
Result run_cli(const std::wstring& arguments) {
  TempDir dir(L"tavemir-cli-test");
  const test_support::ChildHandles handles{
      test_support::inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING),
      test_support::inheritable_file(dir.path() / "out"),
      test_support::inheritable_file(dir.path() / "err")};
  Result result;
  result.status = test_support::run_and_wait(test_support::test_bin_dir() / "tavemir-cli.exe",
                                             arguments, handles, CREATE_NO_WINDOW);
  // The child has ended and used its own inherited copies; these are the caller's, which
  // run_and_wait leaves open.
  for (HANDLE h : {handles.in, handles.out, handles.err}) CloseHandle(h);
  // An unreadable file becomes empty text, so a failed start shows in the status rather than here.
  result.out = test_support::read_file(dir.path() / "out").value_or("");
  result.err = test_support::read_file(dir.path() / "err").value_or("");
  return result;
}

TEST(WindowsCli, HelpAndVersionSucceedOnStandardOutput) {
  const Result help = run_cli(L"--help");
  EXPECT_EQ(help.status, 0u) << help.err;
  EXPECT_NE(help.out.find("printers"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("TAVEMIR_PASSWORD"), std::string::npos) << help.out;
  const Result version = run_cli(L"--version");
  EXPECT_EQ(version.status, 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(version.out.rfind("tavemir-cli ", 0), 0u) << version.out;
}

TEST(WindowsCli, BadUsageExitsTwoWithTheWindowsTextsInUtf8) {
  // The second case's server address has three groups instead of four; the third's target is
  // nothing but an ideographic space and an ordinary one.
  const struct {
    const wchar_t* arguments;
    const char* message;
  } cases[] = {
      {L"", "명령이 없습니다"},
      {L"update --target scan --printer 10.0.0.5 --server-ip 10.0.0",
       "서버 IP 형식이 올바르지 않습니다."},
      {L"delete --target \"\u3000 \" --yes --printer 10.0.0.5", "대상 이름을 입력하세요."},
      {L"entries --printer http://10.0.0.5", "프린터 주소 형식이 올바르지 않습니다"},
      {L"entries --printer 10.0.0.5 --password Secret-77", "--password 옵션은 없습니다"},
      // No terminal for the question: refused before any browser.
      {L"delete --target \uC2A4\uCE94 --printer 10.0.0.5", "--yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result result = run_cli(c.arguments);
    EXPECT_EQ(result.status, 2u);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("tavemir-cli {update|delete|entries|printers}"), std::string::npos);
    // Only the --password case carries this text: a refused option's value must not be echoed in
    // the error.
    EXPECT_EQ(result.err.find("Secret-77"), std::string::npos);
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

TEST(WindowsCli, PrintersAnswersAsTheWindowWould) {
  // Under Wine there is no PowerShell: no ports, and the list says so.
  test_support::ScopedEnv password("TAVEMIR_PASSWORD", "Secret-88");
  const Result text = run_cli(L"printers");
  EXPECT_EQ(text.status, 0u) << text.err;
  EXPECT_EQ(text.out.rfind("프린터 IP 목록: ", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("\n내 PC IP 자동 감지: "), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("Secret-88"), std::string::npos);

  const Result json = run_cli(L"printers --json");
  EXPECT_EQ(json.status, 0u) << json.err;
  // Malformed JSON makes parse throw, which fails the test as well.
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_TRUE(parsed.at("printers").is_array());
  EXPECT_TRUE(parsed.at("local_ip").is_string());
}

TEST(WindowsCli, AllPrintersWithoutInstalledPortsExitsTwo) {
  if (!test_support::running_under_wine()) {
    GTEST_SKIP() << "a real PC may have printer ports installed";
  }
  const Result result = run_cli(L"update --target scan --server-ip 10.0.0.1 --all-printers");
  EXPECT_EQ(result.status, 2u);
  EXPECT_NE(result.err.find("프린터 포트"), std::string::npos) << result.err;
}

}  // namespace
