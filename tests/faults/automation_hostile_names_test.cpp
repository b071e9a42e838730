// Names that break naive quoting, escaping, matching or buffers: each is put
// into the book beside decoys that contain it (listed before it, so that the
// first row holding the name is a decoy), then updated and deleted by name.
// Only that entry may change.
#include <gtest/gtest.h>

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

}  // namespace
