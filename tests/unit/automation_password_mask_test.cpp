// The refused-login hint quotes the login page; the password must not show in
// it in any form the page's text rule can give it.
#include <gtest/gtest.h>

#include <string>

#include "automation/login_refusal.hpp"

namespace {

TEST(PasswordMask, MasksThePasswordAsTypedAndAsThePageTextShowsIt) {
  const struct {
    const char* what;
    std::string password;
    std::string page_text;
    std::string masked;
  } cases[] = {
      {"as typed", "s3cret", "입력한 값 s3cret 이(가) 틀립니다", "입력한 값 *** 이(가) 틀립니다"},
      {"collapsed and trimmed", "  pa  ss  word ", "암호 pa ss word 확인", "암호 *** 확인"},
      {"trimmed only", " pw9 ", "값: pw9.", "값: ***."},
      {"no-break and ideographic spaces collapse too", "pa\u00A0\u3000ss", "x pa ss y", "x *** y"},
      {"every occurrence", "ab", "ab-ab", "***-***"},
      {"a password of stars", "*", "a*b", "a***b"},
      {"the mask is never masked again", " * ", "a * b*", "a***b***"},
      {"empty masks nothing", "", "아무 문구", "아무 문구"},
      {"only white space masks nothing visible", "   ", "a b", "a b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automation::mask_password(c.page_text, c.password), c.masked) << c.what;
  }
}

}  // namespace
