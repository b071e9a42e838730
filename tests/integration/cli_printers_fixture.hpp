#pragma once
// What the tests of tavemir-cli against simulated printers share: a
// temporary folder of the program's own (every browser profile lands there,
// so an empty folder afterwards proves none was left behind), the printers,
// the program started with the password in its environment as a scheduled
// task would give it, and the checks every run must pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "printer_sim/simulator.hpp"
#include "tests/support/automation_processes.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/cli_program.hpp"
#include "tests/support/waiter.hpp"

namespace cli_test {

inline constexpr char kNewServer[] = "10.77.0.9";

class CliPrintersTest : public ::testing::Test {
 protected:
  // `prefix` names the folder; short, as under a long one the profiles would
  // go to /tmp (the browser's socket path below the profile has a length
  // limit).
  explicit CliPrintersTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    tmp_ = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
    std::filesystem::remove_all(tmp_);
    std::filesystem::create_directories(tmp_);
  }
  void TearDown() override {
    // After a failed test a killed program's browsers may still be ending
    // (they end with their pipe): their profiles are removed once they have.
    using namespace std::chrono_literals;
    test_support::Waiter().wait_for(
        [this] { return automation_test::processes_mentioning(tmp_.string()).empty(); }, 30s);
    std::error_code ignored;
    std::filesystem::remove_all(tmp_, ignored);
  }

  printer_sim::Simulator& add_printer(const std::set<std::string>& scenarios = {}) {
    printer_sim::Options options;
    options.scenarios = scenarios;
    options.password = test_support::kAdminPassword;
    sims_.push_back(std::make_unique<printer_sim::Simulator>(options));
    sims_.back()->start();
    return *sims_.back();
  }

  test_support::ProgramLaunch spawn(std::vector<std::string> args) const {
    test_support::ProgramLaunch spawn = test_support::tavemir_cli(std::move(args));
    spawn.env = {{"TAVEMIR_PASSWORD", test_support::kAdminPassword}, {"TMPDIR", tmp_.string()}};
    return spawn;
  }

  // What every run must leave: no password in any output, no browser, no
  // profile, no process of its own.
  void expect_clean(const test_support::ProgramResult& result) const {
    EXPECT_EQ(result.out.find(test_support::kAdminPassword), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(test_support::kAdminPassword), std::string::npos) << result.err;
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_)) {
      left += entry.path().string() + " ";
    }
    EXPECT_TRUE(left.empty()) << "left behind: " << left;
    EXPECT_TRUE(automation_test::processes_mentioning(tmp_.string()).empty());
  }

  // The seed book with `name` pointed at kNewServer over FTP.
  static std::vector<printer_sim::Entry> updated(const std::string& name) {
    const auto seed = printer_sim::Simulator::seed_entries();
    printer_sim::Entry changed = test_support::entry_named(seed, name);
    changed.protocol = "FTP";
    changed.server = kNewServer;
    return test_support::with_entry_replaced(seed, name, changed);
  }

  std::filesystem::path tmp_;
  std::vector<std::unique_ptr<printer_sim::Simulator>> sims_;

 private:
  std::string prefix_;
};

}  // namespace cli_test
