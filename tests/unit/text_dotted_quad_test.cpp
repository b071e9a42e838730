// The address form the window, the command line and the port look-up accept.
#include <gtest/gtest.h>

#include "text/dotted_quad.hpp"

namespace {

TEST(DottedQuad, MatchesFourGroupsOfOneToThreeDigitsAndNothingElse) {
  const char* matching[] = {"192.168.0.5", "0.0.0.0",         "1.2.3.4",
                            "300.1.1.1",   "999.999.999.999", "010.001.000.1",
                            "10.0.0.1",    "192.168.100.254", "999.1.1.1"};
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
