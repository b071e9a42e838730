// What a fleet's parent makes of its members' output: a member's line stays
// that member's one line, whatever its printer put in it, and only a whole
// result line counts as its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/member_output.hpp"

namespace {

using namespace std::string_literals;

// Only a leading stamp of exactly two digits per field is stripped: "[1:02:03] x" keeps its
// prefix, and so does a second stamp further into the line. A carriage return at the very end is
// dropped, while one inside the line is written out as \x0d, because a terminal would otherwise go
// back and print over the printer's name.
TEST(CliMemberOutput, LogLinesNameTheirPrinterAndStayOneHarmlessLine) {
  const struct {
    const char* label;
    std::string line;
    std::string message;
  } cases[] = {
      {"the member's time stamp goes", "[12:34:56] 클릭: 변경 (force)",
       "10.0.0.5 | 클릭: 변경 (force)"},
      {"a line without a stamp is kept whole", "계속되는 줄", "10.0.0.5 | 계속되는 줄"},
      {"a CRLF's CR goes", "[01:02:03] 끝\r", "10.0.0.5 | 끝"},
      {"another printer's line cannot be forged", "[01:02:03] 10.0.0.6 | ✅ 수정 완료",
       "10.0.0.5 | 10.0.0.6 | ✅ 수정 완료"},
      {"no carriage return to overwrite the line, no terminal control",
       "[01:02:03] a\r[01:02:04] 10.0.0.6 | b\x1b[2K\u202e",
       "10.0.0.5 | a\\x0d[01:02:04] 10.0.0.6 | b\\x1b[2K\\u202e"},
      {"a stamp-like prefix that is not one stays", "[1:02:03] x", "10.0.0.5 | [1:02:03] x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cli::member_log_message("10.0.0.5", c.line), c.message);
  }
}

TEST(CliMemberOutput, LinesAreSplitAsTheyArriveAndLongOnesCut) {
  // A limit of 8 characters, so that the 12 characters of the last piece below go past it.
  cli::LineSplitter lines(8);
  EXPECT_EQ(lines.add("ab"), std::vector<std::string>{});
  // The held "ab" is joined to "c". Two breaks in a row give an empty line. "fghijklmnopq" is cut
  // at 8 as soon as it arrives, without waiting for its line break, and "nopq" stays held.
  EXPECT_EQ(lines.add("c\nde\n\nfghijklmnopq"),
            (std::vector<std::string>{"abc", "de", "", "fghijklm"}));
  EXPECT_EQ(lines.finish(), "nopq");
  // The held rest is handed over once. After that the answer is nullopt and not "", which would be
  // a real empty line.
  EXPECT_EQ(lines.finish(), std::nullopt);
}

TEST(CliMemberOutput, OnlyAWholeResultLineIsAResult) {
  const std::optional<cli::PrinterOutcome> ok = cli::read_member_record(
      "10.0.0.5",
      R"({"printer":"10.0.0.6","action":"entries","ok":true,"error":null,"elapsed_ms":812,)"
      R"("names":["a","b\u001b"],"timed_out":false})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->printer, "10.0.0.5");  // ours, not what the line says
  EXPECT_TRUE(ok->ok);
  EXPECT_EQ(ok->elapsed.count(), 812);
  EXPECT_EQ(ok->names, (std::vector<std::string>{"a", "b\x1b"}));
  EXPECT_FALSE(ok->entry.has_value());

  // No printer, action or names here: a record is whole without them.
  const std::optional<cli::PrinterOutcome> timed_out = cli::read_member_record(
      "10.0.0.5",
      R"({"ok":false,"error":"대기 시간 초과","elapsed_ms":5,"entry":"scan","timed_out":true})");
  ASSERT_TRUE(timed_out.has_value());
  EXPECT_TRUE(timed_out->timed_out);
  EXPECT_EQ(timed_out->error, "대기 시간 초과");
  EXPECT_EQ(timed_out->entry, "scan");

  // In turn: an empty line, a log line, no elapsed_ms, "ok" as text, a number among the names, an
  // object that is never closed, and JSON that is not an object.
  for (const char* line : {"", "[12:00:00] ✅ 수정 완료", R"({"ok":true,"error":null})",
                           R"({"ok":"yes","error":null,"elapsed_ms":1})",
                           R"({"ok":true,"error":null,"elapsed_ms":1,"names":[1]})",
                           R"({"ok":true,"error":null,"elapsed_ms":1)", "[true]"}) {
    EXPECT_FALSE(cli::read_member_record("10.0.0.5", line).has_value()) << line;
  }
}

}  // namespace
