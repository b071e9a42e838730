// The address form the window, the command line and the port look-up accept.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/dotted_quad.hpp"

namespace {

TEST(DottedQuad, MatchesFourGroupsOfOneToThreeDigitsAndNothingElse) {
  const char* matching[] = {"192.168.0.5", "0.0.0.0",         "1.2.3.4",
                            "300.1.1.1",   "999.999.999.999", "010.001.000.1",
                            "10.0.0.1",    "192.168.100.254", "999.1.1.1"};
  // In the last rows the ASCII zero is written \x30, because a plain 0 would be taken into the hex
  // escape before it.
  const char* other[] = {
      "",
      "1.2.3",
      "1.2.3.4.5",
      "1234.1.1.1",
      "1.2.3.4 ",
      " 1.2.3.4",
      "1.2.3.4\n",
      "1..3.4",
      ".1.2.3",
      "1.2.3.",
      "a.b.c.d",
      "1.2.3.4a",
      "1,2,3,4",
      "printer.example",
      "::1",
      "-1.2.3.4",
      "10.0.0",
      "10.0.0.1.5",
      "10..0.1",
      "10.0.0.",
      ".10.0.0.1",
      "10.0.0.1:8080",
      "printer.local",
      "\t10.0.0.1",
      "10.0.0.1\r\n",
      "\uFF11.2.3.4" /* full-width digit one */,
      "\xef\xbc\x91\x30.0.0.1" /* a full-width digit one before an ASCII zero */,
      "\xd9\xa1\x30.0.0.1" /* an Arabic-Indic digit one */,
  };
  for (const char* text : matching) EXPECT_TRUE(text_rule::is_dotted_quad(text)) << text;
  for (const char* text : other)
    EXPECT_FALSE(text_rule::is_dotted_quad(text)) << '"' << text << '"';
}

}  // namespace

namespace {

// Every spelling of an address comes out in one form: decimal, no padding.
TEST(DottedQuad, CanonicalFormReadsEveryOctetAsDecimal) {
  // A leading zero does not mean octal: 010 is ten, and 008, which is no octal number, gives 8.
  // Values above 255 stay as they are, and a group of four digits is refused even if it is only
  // padding, as in 0001.2.3.4.
  const struct {
    const char* text;
    const char* canonical;  // nullptr: not a dotted quad
  } cases[] = {
      {"192.168.0.21", "192.168.0.21"},
      {"127.000.000.010", "127.0.0.10"},
      {"192.168.000.021", "192.168.0.21"},
      {"010.001.000.1", "10.1.0.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"000.000.000.000", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"999.001.1.1", "999.1.1.1"},
      {"300.1.1.1", "300.1.1.1"},
      {"008.009.010.011", "8.9.10.11"},
      {"", nullptr},
      {"1.2.3", nullptr},
      {"1.2.3.4.5", nullptr},
      {"0001.2.3.4", nullptr},
      {" 1.2.3.4", nullptr},
      {"1.2.3.4 ", nullptr},
      {"0x7f.0.0.1", nullptr},
      {"1.2.3.4:80", nullptr},
      {"printer.local", nullptr},
      {"\xef\xbc\x91.2.3.4", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> canonical = text_rule::canonical_dotted_quad(c.text);
    // Null is tested first because a std::string must not be built from a null pointer.
    if (c.canonical == nullptr) {
      EXPECT_EQ(canonical, std::nullopt) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(canonical, std::optional<std::string>(c.canonical)) << c.text;
    }
  }
}

// Unlike an octet, the number may have more than three digits, so 00080 gives 80. One zero is left
// of 000, and empty text, signs, blanks and letters give no value.
TEST(DottedQuad, CanonicalDecimalDropsLeadingZerosOnly) {
  const struct {
    const char* digits;
    const char* canonical;
  } cases[] = {{"80", "80"},     {"080", "80"},    {"00080", "80"}, {"0", "0"},
               {"000", "0"},     {"8080", "8080"}, {"", nullptr},   {"8a", nullptr},
               {"-80", nullptr}, {" 80", nullptr}, {"+80", nullptr}};
  for (const auto& c : cases) {
    const std::optional<std::string> canonical = text_rule::canonical_decimal(c.digits);
    if (c.canonical == nullptr) {
      EXPECT_EQ(canonical, std::nullopt) << '"' << c.digits << '"';
    } else {
      // Wrapped in an optional so that a missing result fails the comparison instead of being
      // dereferenced.
      EXPECT_EQ(canonical, std::optional<std::string>(c.canonical)) << c.digits;
    }
  }
}

}  // namespace
