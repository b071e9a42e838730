/*
 * Fixes the time zone, builds known instants and compares the whole line that format_log_line
 * returns. The zone belongs to the process, so each test sets it before formatting and the fixture
 * clears it afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "automation/log.hpp"

namespace {

using namespace std::chrono;

// A fixed time zone for the test; the line shows local time.
class LogLineTest : public ::testing::Test {
 protected:
  // Changing the variable is not enough: tzset makes the C library read it again before the next
  // conversion to local time.
  void use_time_zone(const char* tz) {
#ifdef _WIN32
    _putenv_s("TZ", tz);
    _tzset();
#else
    ::setenv("TZ", tz, 1);
    ::tzset();
#endif
  }
  // Later tests in the same process would otherwise inherit the zone. On Windows, an empty value
  // removes the variable.
  void TearDown() override {
#ifdef _WIN32
    _putenv_s("TZ", "");
    _tzset();
#else
    ::unsetenv("TZ");
    ::tzset();
#endif
  }
  static system_clock::time_point utc(int h, int m, int s, int ms = 0) {
    // 2024-03-01 00:00:00 UTC
    return system_clock::time_point(seconds(1709251200) + hours(h) + minutes(m) + seconds(s) +
                                    milliseconds(ms));
  }
};

struct StampCase {
  const char* tz;
  int h, m, s;
  const char* expected;
};

// Zone strings count hours west of UTC, so "KST-9" lies ahead: 00:05:07 becomes 09:05:07.
TEST_F(LogLineTest, StampIsLocalWallClockTimeWithTwoDigitFields) {
  const StampCase cases[] = {
      {"UTC0", 9, 5, 7, "[09:05:07] 메시지"},    {"UTC0", 0, 0, 0, "[00:00:00] 메시지"},
      {"UTC0", 23, 59, 59, "[23:59:59] 메시지"}, {"KST-9", 0, 5, 7, "[09:05:07] 메시지"},  // UTC+9
      {"XYZ5", 3, 30, 0, "[22:30:00] 메시지"},  // UTC-5, the day before
  };
  for (const auto& c : cases) {
    use_time_zone(c.tz);
    EXPECT_EQ(automation::format_log_line(utc(c.h, c.m, c.s), "메시지"), c.expected)
        << c.tz << " " << c.h << ":" << c.m << ":" << c.s;
  }
}

// Percent signs and braces must not act as format codes. The explicit length 10 keeps the text
// after the null byte.
TEST_F(LogLineTest, MessageIsKeptUnchanged) {
  use_time_zone("UTC0");
  const std::string messages[] = {
      "",
      "  앞뒤 공백  ",
      "첫 줄\n둘째 줄\r\n셋째",
      "✅ 수정 완료(로그아웃 포함)",
      "❌ [오류] {label} %s %H",
      std::string("nul\0inside", 10),
  };
  for (const auto& message : messages) {
    EXPECT_EQ(automation::format_log_line(utc(12, 0, 1), message), "[12:00:01] " + message);
  }
}

TEST_F(LogLineTest, NoMillisecondsSoLinesOfOneSecondShareTheStamp) {
  use_time_zone("UTC0");
  // Milliseconds are cut off, not rounded: 999 still shows second 00.
  EXPECT_EQ(automation::format_log_line(utc(8, 0, 0, 1), "a"), "[08:00:00] a");
  EXPECT_EQ(automation::format_log_line(utc(8, 0, 0, 999), "b"), "[08:00:00] b");
}

}  // namespace
