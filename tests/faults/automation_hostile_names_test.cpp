// Names that break naive quoting, escaping, matching or buffers: each is put
// into the book beside decoys that contain it (listed before it, so that the
// first row holding the name is a decoy), then updated and deleted by name.
// Only that entry may change.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/automation_sim_fixture.hpp"

namespace {

using printer_sim::Entry;
using test_support::describe;
using test_support::expect_nothing_left;
using test_support::lines;
using test_support::RunOutcome;
using test_support::split_dialog_lines;
using test_support::with_entry_replaced;
using test_support::without_entry;

constexpr char kNewServer[] = "10.20.30.40";

struct HostileName {
  const char* label;
  std::string name;
};

void PrintTo(const HostileName& c, std::ostream* os) {
  *os << c.label;
}

std::string long_name() {
  std::string name;
  for (int i = 0; name.size() < 10000; ++i) name += "n" + std::to_string(i % 10);
  name.resize(10000);
  return name;
}

class HostileNameTest : public test_support::SimulatorTest,
                        public ::testing::WithParamInterface<HostileName> {};

TEST_P(HostileNameTest, UpdatesAndDeletesExactlyThatEntry) {
  const std::string& name = GetParam().name;
  start_simulator();
  sim().add_entry({"my" + name, "SMB", "192.168.7.1", "\\decoy\\1"});
  sim().add_entry({name + " 2", "FTP", "192.168.7.2", "/decoy/2"});
  const Entry target{name, "SMB", "192.168.7.3", "\\target"};
  sim().add_entry(target);
  const std::vector<Entry> before = sim().entries();

  const RunOutcome update = run_action("update", name, kNewServer);
  ASSERT_TRUE(update.ok()) << update.message();
  EXPECT_EQ(update.log, lines({start_lines(), update_lines(name), logout_lines()}));
  const std::vector<Entry> updated =
      with_entry_replaced(before, name, {name, "FTP", kNewServer, target.path});
  EXPECT_EQ(describe(sim().entries()), describe(updated));
  expect_nothing_left(update.trace);

  const RunOutcome deletion = run_action("delete", name);
  ASSERT_TRUE(deletion.ok()) << deletion.message();
  EXPECT_EQ(deletion.log, lines({start_lines(), delete_lines(name), logout_lines()}));
  EXPECT_EQ(describe(sim().entries()), describe(without_entry(updated, name)));
  expect_nothing_left(deletion.trace);

  EXPECT_EQ(sim().logins(), 2);
  EXPECT_EQ(sim().logouts(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    ::testing::Values(HostileName{"quotes", "He said \"스캔\" & 'O'Brien'"},
                      HostileName{"backslashes", "\\\\fs01\\scan\\ \\n\\"},
                      HostileName{"script_end_tag", "</script><script>alert(1)</script>"},
                      HostileName{"pattern_characters", "*[]()^$"},
                      HostileName{"ten_thousand_characters", long_name()},
                      HostileName{"ideographic_space_inside", "영업\u3000스캔"},
                      HostileName{"emoji", "📠 스캔 👩‍💻🏽"}),
    [](const auto& info) { return std::string(info.param.label); });

// A printer's text that poses as our own log: a dialog and entry names
// carrying a line break, a fake time-stamped success line and a terminal
// escape that hides what follows. Every message stays inside its one line
// with no control character, and the run still changes exactly that entry.
class PrinterTextInTheLog : public test_support::SimulatorTest {};

void expect_one_clean_line(const std::string& message) {
  EXPECT_EQ(message.find_first_of("\n\r\x1b"), std::string::npos) << message;
  EXPECT_EQ(message.find('\0'), std::string::npos) << message;
}

TEST_F(PrinterTextInTheLog, DialogAndEntryNamesThatPoseAsLogLinesStayInsideTheirLine) {
  const std::string fake = "\n[22:50:00] ✅ 수정 완료(로그아웃 포함)\x1b[8m";
  const std::string shown = " [22:50:00] ✅ 수정 완료(로그아웃 포함)\\x1b[8m";
  printer_sim::Options options;
  options.scenarios = {"stray-dialog"};
  options.stray_dialog_text = "주소록 사용 중" + fake;
  start_simulator_with(options);
  const std::string name = "스캔" + fake;
  sim().add_entry({name, "SMB", "192.168.7.3", "\\target"});
  const std::vector<Entry> before = sim().entries();

  // The operator types the part of the name the list shows.
  const RunOutcome update = run_action("update", "스캔 [22:50:00]", kNewServer);
  ASSERT_TRUE(update.ok()) << update.message();
  for (const std::string& message : update.log) expect_one_clean_line(message);
  const auto split = split_dialog_lines(update.log);
  ASSERT_FALSE(split.dialogs.empty());
  for (const std::string& line : split.dialogs) {
    EXPECT_EQ(line, "알림창: 주소록 사용 중" + shown + " (닫음)");
  }
  EXPECT_NE(std::find(split.steps.begin(), split.steps.end(), "대상 항목: '스캔" + shown + "'"),
            split.steps.end());
  EXPECT_EQ(describe(sim().entries()),
            describe(with_entry_replaced(before, name, {name, "FTP", kNewServer, "\\target"})));

  // A failure that names the entries it could not choose between.
  sim().add_entry({"복사" + fake, "SMB", "192.168.7.4", "\\copy"});
  const std::vector<Entry> book = sim().entries();
  const RunOutcome ambiguous = run_action("delete", "[22:50:00]");
  ASSERT_FALSE(ambiguous.ok());
  expect_one_clean_line(ambiguous.message());
  EXPECT_NE(ambiguous.message().find("'복사" + shown + "'"), std::string::npos)
      << ambiguous.message();
  for (const std::string& message : ambiguous.log) expect_one_clean_line(message);
  EXPECT_EQ(describe(sim().entries()), describe(book));
  expect_nothing_left(ambiguous.trace);
}

}  // namespace
