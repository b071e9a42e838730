#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "text/base64.hpp"

namespace {

using text_rule::decode_base64;
using text_rule::encode_base64;

TEST(Base64Test, EncodesAsTheStandardsExamples) {
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_base64(bytes), text) << text;
    EXPECT_EQ(decode_base64(text), bytes) << text;
  }
}

TEST(Base64Test, DecodesWhatBrowsersEncode) {
  struct Case {
    const char* encoded;
    const char* decoded;
  };
  // btoa(unescape(encodeURIComponent(...))) of "", "a", "ab", "abc", "관리자".
  for (const Case& c : {Case{"", ""}, Case{"YQ==", "a"}, Case{"YWI=", "ab"}, Case{"YWJj", "abc"},
                        Case{"6rSA66as7J6Q", "관리자"}}) {
    EXPECT_EQ(decode_base64(c.encoded), std::optional<std::string>(c.decoded)) << c.encoded;
  }
}

TEST(Base64Test, RefusesWhatIsNotBase64) {
  // Short, padding in the wrong place or too much of it, data after the
  // padding, a character outside the alphabet, a line break.
  for (const char* bad : {"Y", "YQ=", "Y===", "YQ==YQ==", "Y*==", "=YQ=", "YW\nj"}) {
    EXPECT_EQ(decode_base64(bad), std::nullopt) << bad;
  }
}

TEST(Base64Test, EveryByteComesBackAsItWent) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  // Every length modulo three, so every padding.
  for (std::size_t size : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
    const std::string part = bytes.substr(0, size);
    EXPECT_EQ(decode_base64(encode_base64(part)), part) << size << " bytes";
  }
}

}  // namespace
