// Windows command-line quoting, checked against the splitting rules of
// CommandLineToArgvW.
#include <gtest/gtest.h>

#include "browser/win_command_line.hpp"

namespace {

using browser::detail::quote_windows_argument;

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"--headless", L"--headless"},
      {L"", L"\"\""},
      {L"C:\\Program Files\\x", L"\"C:\\Program Files\\x\""},
      {L"a\"b", L"\"a\\\"b\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
      {L"trailing\\ slash\\", L"\"trailing\\ slash\\\\\""},
      {L"no\\space\\", L"no\\space\\"},
      {L"tab\there", L"\"tab\there\""},
  };
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(quote_windows_argument(argument), expected);
  }
}

TEST(WindowsCommandLine, WidensUtf8AndReplacesInvalidBytes) {
  using browser::detail::widen_utf8;
  EXPECT_EQ(widen_utf8("프로필"), L"프로필");
  // The literal is split because \xffb would be read as one hex escape.
  EXPECT_EQ(widen_utf8("a\xff" "b"), std::wstring(L"a") + wchar_t(0xFFFD) + L"b");
  // Each of the two bytes gives its own replacement character.
  EXPECT_EQ(widen_utf8("\xc0\xaf"), std::wstring(2, wchar_t(0xFFFD)));  // overlong '/'
  EXPECT_EQ(browser::detail::windows_command_line(L"C:\\a b\\chrome.exe", {"--x=1", "y z"}),
            L"\"C:\\a b\\chrome.exe\" --x=1 \"y z\"");
}

}  // namespace
