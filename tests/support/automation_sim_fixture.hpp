#pragma once
// A test fixture with a fresh printer simulator per test (any free port) and
// the expected log lines of the parts every run shares.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer_sim/simulator.hpp"
#include "tests/support/automation_run.hpp"

namespace test_support {

// Not the factory default, so that a test can see it is never shown.
inline constexpr char kAdminPassword[] = "pw-Q7x!secret";

class SimulatorTest : public ::testing::Test {
 protected:
  printer_sim::Simulator& start_simulator(const std::set<std::string>& scenarios = {},
                                          int book_size = 0);
  // The same with any options; the password is always kAdminPassword.
  printer_sim::Simulator& start_simulator_with(printer_sim::Options options);
  printer_sim::Simulator& sim() { return *sim_; }
  const printer_sim::Simulator& sim() const { return *sim_; }

  // A run of `action` against the simulator with the right credentials.
  RunOutcome run_action(const std::string& action, const std::string& target_name,
                        const std::string& new_server_ip = "");
  RunRequest request(const std::string& action, const std::string& target_name,
                     const std::string& new_server_ip = "") const;

  // From the browser line to the loaded address book, for a menu that opens
  // on hover.
  std::vector<std::string> start_lines() const;
  // The same without the browser line: what ricoh_login logs.
  std::vector<std::string> login_lines() const;
  // The row choice's lines. `partial_match`, when given, is the entry taken
  // as the only one that contains the name.
  static std::vector<std::string> select_lines(const std::string& target_name,
                                               const std::string& partial_match = {});
  static std::vector<std::string> completion_lines();
  // A whole flow that succeeds on a page offering every element.
  static std::vector<std::string> update_lines(const std::string& target_name,
                                               const std::string& partial_match = {});
  static std::vector<std::string> delete_lines(const std::string& target_name,
                                               const std::string& partial_match = {});
  static std::vector<std::string> logout_lines();

 private:
  std::unique_ptr<printer_sim::Simulator> sim_;
};

// Entries as comparable, printable text: "name|protocol|server|path".
std::vector<std::string> describe(const std::vector<printer_sim::Entry>& entries);

// `entries` with the one named `name` replaced by `replacement`.
std::vector<printer_sim::Entry> with_entry_replaced(std::vector<printer_sim::Entry> entries,
                                                    const std::string& name,
                                                    const printer_sim::Entry& replacement);
// `entries` without the one named `name`.
std::vector<printer_sim::Entry> without_entry(std::vector<printer_sim::Entry> entries,
                                              const std::string& name);
// The entry named `name`; fails the test if absent.
printer_sim::Entry entry_named(const std::vector<printer_sim::Entry>& entries,
                               const std::string& name);

// The log split in two: the lines of dialogs the run dismissed
// ("알림창: ... (닫음)"), which come whenever the page raises them, and the
// rest, in order.
struct SplitLog {
  std::vector<std::string> steps;
  std::vector<std::string> dialogs;
};
SplitLog split_dialog_lines(const std::vector<std::string>& log);
// The line the simulator's stray dialog (scenario "stray-dialog") leaves.
std::string stray_dialog_line();

// Concatenates lists of log lines.
std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> parts);

}  // namespace test_support
