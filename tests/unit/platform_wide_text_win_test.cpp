// Our UTF-8 as the UTF-16 of Windows' wide APIs.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <string>

#include "platform/wide_text.hpp"
#include "platform/windows_command_line.hpp"

namespace {

TEST(WideText, WidensUtf8AndReplacesInvalidBytes) {
  using platform::widen_utf8;
  EXPECT_EQ(widen_utf8("프로필"), L"프로필");
  EXPECT_EQ(widen_utf8("a\U0001F5A8z"), L"a\U0001F5A8z");  // a surrogate pair
  // The literal is split after \xff because a hex escape takes in every hex digit that follows,
  // and b is one.
  EXPECT_EQ(widen_utf8("a\xff"
                       "b"),
            std::wstring(L"a") + wchar_t(0xFFFD) + L"b");
  // C0 cannot begin a valid sequence and AF is only a continuation byte, so each becomes its own
  // U+FFFD.
  EXPECT_EQ(widen_utf8("\xc0\xaf"), std::wstring(2, wchar_t(0xFFFD)));  // overlong '/'
  EXPECT_EQ(widen_utf8(""), L"");
  EXPECT_EQ(widen_utf8(platform::windows_command_line("C:\\a b\\chrome.exe", {"--x=1", "y z"})),
            L"\"C:\\a b\\chrome.exe\" --x=1 \"y z\"");
}

}  // namespace
#endif
