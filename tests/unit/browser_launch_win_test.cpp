// The Windows launch against a stand-in browser (tests/windows/fake_browser):
// the two pipe handles named on its command line carry the protocol both
// ways, the browser's exit ends every wait, its job ends everything it
// started, even when we are killed, and its profile goes with it. Under Wine
// these are smoke tests: Wine's job objects and handle lists are its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/browser_impl.hpp"
#include "browser/connection.hpp"
#include "browser/launch_args.hpp"
#include "browser/launcher.hpp"
#include "browser/process.hpp"
#include "tests/windows/windows_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using browser::detail::Clock;
using browser::detail::Connection;
using browser::detail::json;
using test_support::TempDir;

fs::path fake_browser() {
  return (test_support::test_bin_dir() / "fake_browser.exe");
}

constexpr auto kLong = 60s;  // only ever reached when something is broken

// Each test's profiles land in a folder of its own, whose name needs more
// than any narrow code page can hold.
class BrowserLaunchWin : public ::testing::Test {
 protected:
  BrowserLaunchWin() : temp_(L"임시 폴더 ✓"), tmp_("TMP", test_support::utf8_path(temp_.path())) {}

  std::vector<fs::path> profiles_left() const {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp_.path())) left.push_back(entry.path());
    return left;
  }

  TempDir temp_;
  test_support::ScopedEnv tmp_;
};

bool has(const std::vector<std::string>& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST_F(BrowserLaunchWin, RoundTripOverThePipesThenCloseEndsTheBrowserAndRemovesItsProfile) {
  const fs::path record = temp_.path().parent_path() / "args";
  const std::string awkward = "a b \"c\" d\\ \\\" 프로필 ✅";
  browser::Launcher launcher;
  browser::LaunchOptions options;
  options.extra_args = {"--fake-record=" + test_support::utf8_path(record), awkward};
  browser::Browser launched = launcher.launch(fake_browser(), options);
  EXPECT_EQ(launched.version(), "FakeBrowser/1.0");
  browser::Context context = launched.new_context();
  context.close();

  const fs::path profile = launched.profile_dir();
  EXPECT_TRUE(fs::is_directory(profile)) << test_support::utf8_path(profile);
  EXPECT_EQ(profile.parent_path(), temp_.path());
  const auto args = test_support::read_nul_terminated(record).value_or(std::vector<std::string>{});
  EXPECT_TRUE(has(args, "--user-data-dir=" + test_support::utf8_path(profile)))
      << "the profile folder did not reach the browser intact";
  EXPECT_TRUE(has(args, "--remote-debugging-pipe"));
  EXPECT_TRUE(has(args, "--headless"));
  EXPECT_TRUE(has(args, awkward)) << "an argument was split or altered on the way";
  EXPECT_EQ(std::count_if(args.begin(), args.end(),
                          [](const std::string& a) {
                            return a.rfind("--remote-debugging-io-pipes=", 0) == 0;
                          }),
            1);
  EXPECT_FALSE(std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a.rfind("--remote-debugging-port", 0) == 0;
  }));

  const long pid = launched.pid();
  launched.close();
  EXPECT_FALSE(launched.is_connected());
  EXPECT_TRUE(test_support::wait_for_process_end(pid, kLong));
  EXPECT_FALSE(fs::exists(profile));
  EXPECT_TRUE(profiles_left().empty());
}

TEST_F(BrowserLaunchWin, BrowserThatExitsDuringLaunchIsReportedAndLeavesNothing) {
  browser::Launcher launcher;
  browser::LaunchOptions options;
  options.extra_args = {"--fake-exit-at-start=7"};
  try {
    launcher.launch(fake_browser(), options);
    ADD_FAILURE() << "the launch succeeded";
  } catch (const browser::TimeoutError& e) {
    ADD_FAILURE() << "a time-out, not the exit: " << e.what();
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("exited during launch with status 7"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(profiles_left().empty());
}

// The launcher's own layer, to reach the process and the stand-in's extra
// commands.
struct RawLaunch {
  explicit RawLaunch(const std::vector<std::string>& extra = {}) {
    profile = std::make_unique<browser::detail::TempProfile>();
    auto launched = browser::detail::launch_browser_process(
        fake_browser(), browser::detail::browser_launch_args({profile->path(), true, false, extra}),
        profile->path());
    process = std::move(launched.process);
    connection = std::make_shared<Connection>(std::move(launched.transport));
  }
  json call(const std::string& method, json params = json::object()) {
    return connection->call(method, std::move(params), "", Clock::now() + kLong);
  }
  std::unique_ptr<browser::detail::TempProfile> profile;
  std::unique_ptr<browser::detail::BrowserProcess> process;
  std::shared_ptr<Connection> connection;
};

TEST_F(BrowserLaunchWin, BrowserExitFailsTheWaitingCallAtOnceAndGivesItsStatus) {
  RawLaunch raw;
  try {
    raw.call("Fake.exit", {{"status", 5}});
    ADD_FAILURE() << "the call returned";
  } catch (const browser::detail::ReplyTimeout&) {
    ADD_FAILURE() << "the call waited for its deadline";
  } catch (const browser::detail::ConnectionClosed&) {
  }
  ASSERT_TRUE(raw.process->wait_for_exit(kLong));
  EXPECT_EQ(raw.process->exit_status(), 5);
  EXPECT_THROW(raw.call("Browser.getVersion"), browser::detail::ConnectionClosed);
}

TEST_F(BrowserLaunchWin, ShutdownStopsTheReaderWhileTheBrowserStillRuns) {
  RawLaunch raw;
  EXPECT_EQ(raw.call("Browser.getVersion").at("product"), "FakeBrowser/1.0");
  // The reader is blocked in its read now; shutdown must cancel it, since
  // the browser will not close the pipe.
  raw.connection->shutdown();
  EXPECT_TRUE(raw.connection->closed());
  EXPECT_FALSE(raw.process->wait_for_exit(0ms)) << "the browser ended by itself";
  EXPECT_THROW(raw.call("Browser.getVersion"), browser::detail::ConnectionClosed);
  raw.process->kill_tree();
}

TEST_F(BrowserLaunchWin, KillingTheTreeEndsTheBrowserAndWhatItStarted) {
  RawLaunch raw;
  const auto child = raw.call("Fake.startChild").at("pid").get<unsigned long>();
  ASSERT_NE(child, 0u);
  test_support::EndAtScopeExit leftovers;
  leftovers.add(static_cast<unsigned long>(raw.process->pid()));
  leftovers.add(child);
  EXPECT_FALSE(test_support::wait_for_process_end(child, 0ms)) << "the child did not start";
  raw.process->kill_tree();
  EXPECT_TRUE(raw.process->wait_for_exit(0ms));
  EXPECT_TRUE(test_support::wait_for_process_end(child, kLong));
  EXPECT_THROW(raw.call("Browser.getVersion"), browser::detail::ConnectionClosed);
}

TEST_F(BrowserLaunchWin, CloseKillsABrowserThatIgnoresItAndRemovesAProfileItsChildHeld) {
  RawLaunch raw({"--fake-ignore-close"});
  const auto child =
      raw.call("Fake.startChild", {{"holdProfileFile", true}}).at("pid").get<unsigned long>();
  ASSERT_NE(child, 0u);
  test_support::EndAtScopeExit leftovers;
  leftovers.add(static_cast<unsigned long>(raw.process->pid()));
  leftovers.add(child);
  const fs::path profile = raw.profile->path();
  std::error_code error;
  EXPECT_FALSE(fs::remove(profile / "held-by-child", error)) << "the child holds no file";

  browser::detail::BrowserImpl impl;
  impl.connection = raw.connection;
  impl.process = std::move(raw.process);
  impl.profile = std::move(raw.profile);
  const long pid = impl.process->pid();
  impl.close();
  EXPECT_TRUE(test_support::wait_for_process_end(pid, kLong));
  EXPECT_TRUE(test_support::wait_for_process_end(child, kLong));
  EXPECT_FALSE(fs::exists(profile));
}

TEST_F(BrowserLaunchWin, OnlyThePipeEndsAreInherited) {
  // An inheritable handle of ours, open while the browser starts.
  const fs::path ours = temp_.path().parent_path() / "ours-inheritable";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE handle = CreateFileW(ours.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  RawLaunch raw;
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  const std::string seen = raw.call("Fake.filePathOfHandle", {{"handle", value}}).at("path");
  CloseHandle(handle);
  EXPECT_EQ(seen.find("ours-inheritable"), std::string::npos) << seen;

  // The probe itself works: a file the browser opens is seen by its handle.
  const fs::path its_own = temp_.path().parent_path() / "its-own";
  std::ofstream(its_own) << "x";
  const auto own_handle =
      raw.call("Fake.openFile", {{"path", test_support::utf8_path(its_own)}}).at("handle");
  ASSERT_NE(own_handle, 0);
  const std::string own_seen =
      raw.call("Fake.filePathOfHandle", {{"handle", own_handle}}).at("path");
  EXPECT_NE(own_seen.find("its-own"), std::string::npos) << own_seen;
  raw.process->kill_tree();
}

TEST_F(BrowserLaunchWin, BrowserTreeEndsWhenItsLauncherIsKilled) {
  // The launcher reports on a pipe, so the test waits on its line, not on time.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE report_read = nullptr;
  HANDLE report_write = nullptr;
  ASSERT_TRUE(CreatePipe(&report_read, &report_write, &inheritable, 0));
  SetHandleInformation(report_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = report_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = nullptr;
  const fs::path launcher = (test_support::test_bin_dir() / "orphan_launcher.exe");
  std::wstring command_line =
      L"\"" + launcher.wstring() + L"\" \"" + fake_browser().wstring() + L"\"";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(launcher.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info));
  CloseHandle(report_write);
  CloseHandle(info.hThread);

  std::string report;
  char buffer[256];
  DWORD got = 0;
  while (report.find('\n') == std::string::npos &&
         ReadFile(report_read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    report.append(buffer, got);
  }
  CloseHandle(report_read);
  unsigned long browser_pid = 0;
  unsigned long child_pid = 0;
  const bool reported = std::sscanf(report.c_str(), "%lu %lu", &browser_pid, &child_pid) == 2;
  TerminateProcess(info.hProcess, 1);
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  ASSERT_TRUE(reported) << "the launcher reported '" << report << "'";
  test_support::EndAtScopeExit leftovers;
  leftovers.add(browser_pid);
  leftovers.add(child_pid);

  EXPECT_TRUE(test_support::wait_for_process_end(browser_pid, kLong));
  EXPECT_TRUE(test_support::wait_for_process_end(child_pid, kLong));
}

}  // namespace
