// The Windows launch against a stand-in browser (tests/windows/fake_browser):
// the two pipe handles named on its command line carry the protocol both
// ways, the browser's exit ends every wait, its job ends everything it
// started, even when we are killed, and its profile goes with it. Under Wine
// these are smoke tests: Wine's job objects and handle lists are its own.
// BrowserLaunchWinReal does the same with the real Edge and Chrome, where a
// runner has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "browser/browser_impl.hpp"
#include "browser/launcher.hpp"
#include "browser/process/launch_args.hpp"
#include "browser/process/process.hpp"
#include "browser/protocol/connection.hpp"
#include "platform/handle.hpp"
#include "platform/process_tree.hpp"
#include "platform/processes.hpp"
#include "platform/spawn.hpp"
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
  // TMP is the first variable Windows consults for the temporary folder, so pointing it here makes
  // the launcher create its profiles inside temp_.
  BrowserLaunchWin() : temp_(L"임시 폴더 ✓"), tmp_("TMP", test_support::utf8_path(temp_.path())) {}

  // Lists whatever lies directly in the folder, not just profiles. Tests therefore put their own
  // files beside it, in parent_path(), or an "is empty" check would trip over them.
  std::vector<fs::path> profiles_left() const {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp_.path())) left.push_back(entry.path());
    return left;
  }

  // Must stay declared before tmp_: members are built in this order, and tmp_ is given the path of
  // temp_.
  TempDir temp_;
  test_support::ScopedEnv tmp_;
};

// Compares whole arguments, so one that was split or re-quoted on the way is not found.
bool has(const std::vector<std::string>& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST_F(BrowserLaunchWin, RoundTripOverThePipesThenCloseEndsTheBrowserAndRemovesItsProfile) {
  const fs::path record = temp_.path().parent_path() / "args";
  // Holds what Windows command-line quoting treats specially: spaces, quotes, a backslash before a
  // space, and a backslash right before a quote, where backslashes have to be doubled. The last
  // words are outside ASCII.
  const std::string awkward = "a b \"c\" d\\ \\\" 프로필 ✅";
  browser::Launcher launcher;
  browser::LaunchOptions options;
  options.extra_args = {"--fake-record=" + test_support::utf8_path(record), awkward};
  browser::Browser launched = launcher.launch(fake_browser(), options);
  EXPECT_EQ(launched.version(), "FakeBrowser/1.0");
  browser::Context context = launched.new_context();
  context.close();

  // Kept in a variable because the folder is looked for again after the close, when it must be
  // gone.
  const fs::path profile = launched.profile_dir();
  EXPECT_TRUE(fs::is_directory(profile)) << test_support::utf8_path(profile);
  EXPECT_EQ(profile.parent_path(), temp_.path());
  // A missing record becomes an empty list, so the checks below fail with their messages instead
  // of the test ending in an exception.
  const auto args = test_support::read_nul_terminated(record).value_or(std::vector<std::string>{});
  EXPECT_TRUE(has(args, "--user-data-dir=" + test_support::utf8_path(profile)))
      << "the profile folder did not reach the browser intact";
  EXPECT_TRUE(has(args, "--remote-debugging-pipe"));
  EXPECT_TRUE(has(args, "--headless"));
  EXPECT_TRUE(has(args, awkward)) << "an argument was split or altered on the way";
  // The handle values differ from run to run, so only the start is compared: rfind with position 0
  // matches nowhere but at the beginning. There must be exactly one, or the browser would have two
  // pairs to choose from.
  EXPECT_EQ(std::count_if(args.begin(), args.end(),
                          [](const std::string& a) {
                            return a.rfind("--remote-debugging-io-pipes=", 0) == 0;
                          }),
            1);
  // A port switch would open the protocol on a network socket beside the pipes.
  EXPECT_FALSE(std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a.rfind("--remote-debugging-port", 0) == 0;
  }));

  // Taken while the browser is open, to ask after the process once it is closed.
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
  // Both outcomes are errors to the caller, so the time-out is caught first and counted as a
  // failure: the exit has to be noticed as such, not waited out.
  try {
    launcher.launch(fake_browser(), options);
    ADD_FAILURE() << "the launch succeeded";
  } catch (const browser::TimeoutError& e) {
    ADD_FAILURE() << "a time-out, not the exit: " << e.what();
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("exited during launch with status 7"), std::string::npos)
        << e.what();
  }
  // A launch that throws hands back no Browser to close, so the launcher itself must have removed
  // the profile.
  EXPECT_TRUE(profiles_left().empty());
}

// The launcher's own layer, to reach the process and the stand-in's extra
// commands.
struct RawLaunch {
  // The profile comes first because its path goes both into the arguments and to the launch
  // itself. If the launch throws, the members already built are destroyed, so the profile object
  // does not leak.
  explicit RawLaunch(const std::vector<std::string>& extra = {}) {
    profile = std::make_unique<browser::detail::TempProfile>();
    auto launched = browser::detail::launch_browser_process(
        fake_browser(),
        browser::detail::browser_launch_args({profile->path(), true, false, extra, {}}),
        profile->path());
    // The process stays with this struct while the transport moves into the connection, so a test
    // can shut down one and still watch the other.
    process = std::move(launched.process);
    connection = std::make_shared<Connection>(std::move(launched.transport));
  }
  // The deadline is counted from each call, so a long test does not use up the time of its later
  // calls.
  json call(const std::string& method, json params = json::object()) {
    return connection->call(method, std::move(params), "", Clock::now() + kLong);
  }
  // Hands everything to a browser and closes it, as Browser::close does.
  // Returns the browser's process id.
  long close_as_a_browser() {
    // The process and the profile are moved out, so raw.process and raw.profile are null after
    // this. Tests must read the pid and the profile path before calling it. The connection is
    // shared and stays usable as a pointer.
    browser::detail::BrowserImpl impl;
    impl.connection = connection;
    impl.process = std::move(process);
    impl.profile = std::move(profile);
    const long pid = impl.process->pid();
    impl.close();
    return pid;
  }
  // Members go in reverse order: this struct's hold on the connection, then the process, then the
  // profile. The folder comes last because Windows refuses to delete files a running process holds
  // open.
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
  // The pipe can close a moment before the process has fully ended, so the status is read only
  // after this wait. It must be the 5 sent in the call.
  ASSERT_TRUE(raw.process->wait_for_exit(kLong));
  EXPECT_EQ(raw.process->exit_status(), 5);
  // A call made after the end must fail too, not wait for a reply that cannot come.
  EXPECT_THROW(raw.call("Browser.getVersion"), browser::detail::ConnectionClosed);
}

TEST_F(BrowserLaunchWin, ShutdownStopsTheReaderWhileTheBrowserStillRuns) {
  RawLaunch raw;
  // A completed call first shows that the reader works, so what follows is about stopping a live
  // one.
  EXPECT_EQ(raw.call("Browser.getVersion").at("product"), "FakeBrowser/1.0");
  // The reader is blocked in its read now; shutdown must cancel it, since
  // the browser will not close the pipe.
  raw.connection->shutdown();
  EXPECT_TRUE(raw.connection->closed());
  // With 0ms this only asks and does not wait. Had the browser ended, its closed pipe would have
  // freed the reader and shutdown would have proved nothing.
  EXPECT_FALSE(raw.process->wait_for_exit(0ms)) << "the browser ended by itself";
  EXPECT_THROW(raw.call("Browser.getVersion"), browser::detail::ConnectionClosed);
  // Shutting down the connection leaves the browser running, so the test has to end it.
  raw.process->kill_tree();
}

TEST_F(BrowserLaunchWin, KillingTheTreeEndsTheBrowserAndWhatItStarted) {
  RawLaunch raw;
  const auto child = raw.call("Fake.startChild").at("pid").get<unsigned long>();
  ASSERT_NE(child, 0u);
  // Both ids are handed over before the checks, since a failing check is just the case in which
  // processes are left behind.
  test_support::EndAtScopeExit leftovers;
  leftovers.add(static_cast<unsigned long>(raw.process->pid()));
  leftovers.add(child);
  // The child must be seen running now, or the check for its end below would hold for a child that
  // never lived.
  EXPECT_FALSE(test_support::wait_for_process_end(child, 0ms)) << "the child did not start";
  raw.process->kill_tree();
  // The browser must already have ended when kill_tree() returns, hence 0ms. The child is given
  // time.
  EXPECT_TRUE(raw.process->wait_for_exit(0ms));
  EXPECT_TRUE(test_support::wait_for_process_end(child, kLong));
  EXPECT_THROW(raw.call("Browser.getVersion"), browser::detail::ConnectionClosed);
}

TEST_F(BrowserLaunchWin, CloseKillsABrowserThatIgnoresItAndRemovesAProfileItsChildHeld) {
  // Two obstacles at once: the browser ignores the polite close, and its child keeps a file in the
  // profile open. The folder can go only if close() falls back to killing and reaches the child as
  // well.
  RawLaunch raw({"--fake-ignore-close"});
  const auto child =
      raw.call("Fake.startChild", {{"holdProfileFile", true}}).at("pid").get<unsigned long>();
  ASSERT_NE(child, 0u);
  test_support::EndAtScopeExit leftovers;
  leftovers.add(static_cast<unsigned long>(raw.process->pid()));
  leftovers.add(child);
  // Copied now, because close_as_a_browser() takes the profile away from raw.
  const fs::path profile = raw.profile->path();
  std::error_code error;
  // Uses the error_code form, so the expected refusal comes back as false and does not throw. The
  // refusal shows that the child really holds the file.
  EXPECT_FALSE(fs::remove(profile / "held-by-child", error)) << "the child holds no file";

  const long pid = raw.close_as_a_browser();
  EXPECT_TRUE(test_support::wait_for_process_end(pid, kLong));
  EXPECT_TRUE(test_support::wait_for_process_end(child, kLong));
  EXPECT_FALSE(fs::exists(profile));
}

TEST_F(BrowserLaunchWin, OnlyThePipeEndsAreInherited) {
  // An inheritable handle of ours, open while the browser starts.
  const fs::path ours = temp_.path().parent_path() / "ours-inheritable";
  // The TRUE marks the handle inheritable. A launch that simply switched inheritance on would pass
  // it to the browser; only a list naming the pipe ends keeps it out.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE handle = CreateFileW(ours.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  RawLaunch raw;
  // An inherited handle has the same value in the child, so the number is enough to ask about it
  // there. The browser may have something of its own under that number, which is why the check
  // looks at the file's name and not at whether the handle is valid.
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  const std::string seen = raw.call("Fake.filePathOfHandle", {{"handle", value}}).at("path");
  // Closed only after the answer, so the handle was open for the whole launch.
  CloseHandle(handle);
  EXPECT_EQ(seen.find("ours-inheritable"), std::string::npos) << seen;

  // The probe itself works: a file the browser opens is seen by its handle.
  const fs::path its_own = temp_.path().parent_path() / "its-own";
  // The stream is a temporary, closed at the end of this statement, so the file is written and
  // free before the browser opens it.
  std::ofstream(its_own) << "x";
  const auto own_handle =
      raw.call("Fake.openFile", {{"path", test_support::utf8_path(its_own)}}).at("handle");
  ASSERT_NE(own_handle, 0);
  // Without this positive case, a probe that answered every handle with an empty path would pass
  // the check above.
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
  // CreatePipe made both ends inheritable. Only the write end is meant for the launcher, so the
  // read end is taken back.
  SetHandleInformation(report_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = report_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = nullptr;
  const fs::path launcher = (test_support::test_bin_dir() / "orphan_launcher.exe");
  // The program's path is repeated as the first argument, quoted because it may hold spaces.
  // CreateProcessW may write into this buffer, so it has to be a string of our own and not a
  // literal.
  std::wstring command_line =
      L"\"" + launcher.wstring() + L"\" \"" + fake_browser().wstring() + L"\"";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(launcher.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info));
  // While our copy of the write end is open the pipe never ends, and a launcher that died without
  // reporting would leave the loop below reading for ever.
  CloseHandle(report_write);
  CloseHandle(info.hThread);

  std::string report;
  char buffer[256];
  DWORD got = 0;
  // A read may bring only part of the line, so the pieces are joined until a newline arrives. When
  // the last write end closes, ReadFile fails and the loop ends with whatever came.
  while (report.find('\n') == std::string::npos &&
         ReadFile(report_read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    report.append(buffer, got);
  }
  CloseHandle(report_read);
  unsigned long browser_pid = 0;
  unsigned long child_pid = 0;
  // Kept for later and not asserted here: an assertion at this point would leave the test with the
  // launcher still running.
  const bool reported = std::sscanf(report.c_str(), "%lu %lu", &browser_pid, &child_pid) == 2;
  // Termination runs none of the launcher's own clean-up, so the browser and its child can end
  // only through what the system does once the launcher is gone. The call merely starts the end,
  // hence the wait.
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

// Binary mode leaves line ends and UTF-8 bytes as they were written. A file that cannot be opened
// gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(BrowserLaunchWin, PipeHandleValuesAreReadAsChromeReadsThem) {
  // A file is no pipe: its handle, inherited, must be refused as one.
  const TempDir scratch;
  // Serves twice: its handle is the non-pipe named in the first case, and it collects what each
  // run writes to standard error.
  const fs::path errors = scratch.path() / "stderr.txt";
  const HANDLE file = test_support::inheritable_file(errors);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string file_value = std::to_string(reinterpret_cast<std::uintptr_t>(file));
  // Two kinds of refusal: 95 for a well-formed pair whose handles are not pipes, 93 for text that
  // is not two plain decimal numbers of at most 32 bits. Signs, hexadecimal, a missing comma and
  // an empty second number all belong to the latter. 4294967296 is 2 to the power of 32, the first
  // value too large.
  const struct {
    std::string value;
    DWORD status;
  } cases[] = {
      {file_value + "," + file_value, 95},
      {"4294967296,1", 93},  // more than 32 bits
      {"-1,1", 93},
      {"+1,1", 93},
      {"0x10,0x11", 93},
      {"12", 93},
      {"12,", 93},
  };
  for (const auto& c : cases) {
    // The values are pure ASCII, so widening them character by character is exact.
    const auto status =
        test_support::run_and_wait(fake_browser(),
                                   L"--remote-debugging-pipe --remote-debugging-io-pipes=" +
                                       std::wstring(c.value.begin(), c.value.end()),
                                   // No console, so no console host that could still hold the file
                                   // when the folder goes.
                                   {nullptr, nullptr, file}, DETACHED_PROCESS);
    EXPECT_EQ(status, c.status) << c.value;
  }
  // Closed before scratch goes out of scope, since an open file would keep its folder from being
  // removed.
  CloseHandle(file);
  // The runs wrote through handles to the same open file, each after the last, so the messages of
  // all of them are here.
  const std::string said = read_file(errors);
  EXPECT_TRUE(contains(said, "names no pipes")) << said;
  EXPECT_TRUE(contains(said, "4294967296,1 is not two handle values")) << said;
}

TEST_F(BrowserLaunchWin, BrowserThatNeverAnswersTimesOutWithTheEndOfItsLogAndStandardError) {
  browser::Launcher launcher;
  browser::LaunchOptions options;
  // It never answers, so the time-out is certain; long enough for a slow
  // start to have written its lines by then.
  options.launch_timeout = 3000ms;
  options.extra_args = {"--fake-log-lines=20",
                        "--fake-never-answer=원격 제어가 막혔습니다 (policy)"};
  try {
    launcher.launch(fake_browser(), options);
    ADD_FAILURE() << "the launch succeeded";
  } catch (const browser::TimeoutError& e) {
    const std::string message = e.what();
    // Only the first line is fixed and compared exactly. What follows is gathered from the browser
    // and is searched for pieces.
    EXPECT_EQ(message.substr(0, message.find('\n')),
              "Timeout 3000ms exceeded while launching " + fake_browser().string());
    // On a line of its own, indented by two spaces, with its characters outside ASCII intact.
    EXPECT_TRUE(contains(message, "\n  원격 제어가 막혔습니다 (policy)")) << message;
    // The last lines only, and a bounded number of them.
    EXPECT_TRUE(contains(message, "log line 20 of 20")) << message;
    EXPECT_TRUE(contains(message, "log line 13 of 20")) << message;
    EXPECT_FALSE(contains(message, "log line 12 of 20")) << message;
  }
  EXPECT_TRUE(profiles_left().empty());
}

TEST_F(BrowserLaunchWin, BrowserThatExitsDuringLaunchShowsTheEndOfItsLog) {
  browser::Launcher launcher;
  browser::LaunchOptions options;
  // Three lines are fewer than the eight a message shows, so the first one must appear as well as
  // the last.
  options.extra_args = {"--fake-log-lines=3", "--fake-exit-at-start=7"};
  try {
    launcher.launch(fake_browser(), options);
    ADD_FAILURE() << "the launch succeeded";
  } catch (const browser::TimeoutError& e) {
    ADD_FAILURE() << "a time-out, not the exit: " << e.what();
  } catch (const browser::Error& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.substr(0, message.find('\n')),
              "the browser " + fake_browser().string() + " exited during launch with status 7");
    EXPECT_TRUE(contains(message, "log line 1 of 3")) << message;
    EXPECT_TRUE(contains(message, "log line 3 of 3")) << message;
  }
  EXPECT_TRUE(profiles_left().empty());
}

TEST_F(BrowserLaunchWin, BrowserThatRelaunchesItselfAtStartIsLaunchedAgain) {
  // Placed beside the temporary folder, so it is not counted among the profiles left.
  const fs::path marker = temp_.path().parent_path() / "relaunched";
  browser::Launcher launcher;
  browser::LaunchOptions options;
  options.extra_args = {"--fake-exit-once=" + test_support::utf8_path(marker)};
  // The caller sees one successful launch; the failed first try must not surface as an exception.
  browser::Browser launched = launcher.launch(fake_browser(), options);
  EXPECT_EQ(launched.version(), "FakeBrowser/1.0");

  // The copy the first try left held its profile: both went with its job.
  const unsigned long copy = std::stoul("0" + read_file(marker));
  ASSERT_NE(copy, 0u) << "the first try started no copy";
  test_support::EndAtScopeExit leftovers;
  leftovers.add(copy);
  EXPECT_TRUE(test_support::wait_for_process_end(static_cast<long>(copy), kLong));
  // Exactly one folder, the second try's own. The first try's profile must be gone by the time the
  // launch returns, not merely at the close.
  EXPECT_EQ(profiles_left(), std::vector<fs::path>{launched.profile_dir()});

  launched.close();
  EXPECT_TRUE(profiles_left().empty());
}

TEST_F(BrowserLaunchWin, BrowserGetsOurEnvironmentWithItsLogFileInTheProfile) {
  const test_support::ScopedEnv ours("TAVEMIR_TEST_VALUE", "값 ✓");
  // Windows' names ignore letter case: this one must be replaced, not doubled.
  const test_support::ScopedEnv stale("chrome_log_file", "C:\\elsewhere.log");
  RawLaunch raw;
  // The lambda returns a copy of the value. That matters because the reply it is taken from is a
  // temporary.
  const auto value = [&](const std::string& name) {
    return raw.call("Fake.environment", {{"name", name}}).at("value");
  };
  EXPECT_EQ(value("TAVEMIR_TEST_VALUE"), "값 ✓");
  EXPECT_EQ(value("CHROME_LOG_FILE"), test_support::utf8_path(raw.profile->path() / "browser.log"));
  // A variable the test did not set: the browser gets the whole environment, not just the
  // additions.
  EXPECT_FALSE(value("SystemRoot").is_null());
  raw.process->kill_tree();
}

// Sets a folder's time of last change `age` back (the C runtime's call
// cannot open a folder for that).
void age_folder(const fs::path& path, std::chrono::minutes age) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. Sharing everything
  // keeps this from clashing with files already open below it.
  const HANDLE folder = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE) << test_support::utf8_path(path);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // A FILETIME is two 32-bit halves; joining them here lets the subtraction borrow across the
  // halves.
  ULARGE_INTEGER time{};
  time.LowPart = now.dwLowDateTime;
  time.HighPart = now.dwHighDateTime;
  // File times count units of 100 nanoseconds, 10,000,000 to the second. An age of 120 minutes is
  // 7,200 seconds, or 72,000,000,000 units.
  time.QuadPart -=
      static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::seconds>(age).count()) *
      10'000'000ull;
  const FILETIME then{time.LowPart, time.HighPart};
  // Only the time of last write is changed; the null arguments leave creation and last access
  // alone.
  EXPECT_TRUE(SetFileTime(folder, nullptr, nullptr, &then));
  CloseHandle(folder);
}

TEST_F(BrowserLaunchWin, LaunchSweepsOnlyStaleProfileFoldersNothingUses) {
  const auto folder = [&](const std::string& name, std::chrono::minutes age) {
    const fs::path path = temp_.path() / name;
    fs::create_directories(path / "Default");
    std::ofstream(path / "Default" / "Preferences") << "{}";
    // The age is set last, because creating "Default" inside the folder has just renewed its time
    // of change.
    age_folder(path, age);
    return path;
  };
  const fs::path in_use = folder("tavemir-profile-in-use", 120min);
  // A running browser holds its lock file open without sharing.
  const HANDLE lock = CreateFileW((in_use / "lockfile").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // Creating the lock file made the folder look new again. Without ageing it a second time it
  // would be kept for its youth, and the lock would not be tested.
  age_folder(in_use, 120min);
  const fs::path old = folder("tavemir-profile-old", 120min);
  // Each of the remaining folders differs in one respect: 120 minutes is stale, 50 is not yet, and
  // the last is stale but bears another prefix. Only the first may go.
  const fs::path young = folder("tavemir-profile-young", 50min);
  const fs::path not_ours = folder("chromium-profile-old", 120min);

  {
    // The sweep is part of the launch, so its results are checked while the new browser still
    // runs.
    browser::Launcher launcher;
    browser::Browser launched = launcher.launch(fake_browser());
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(not_ours));
    EXPECT_TRUE(fs::exists(in_use));
    launched.close();
    EXPECT_FALSE(fs::exists(launched.profile_dir()));
  }
  // Released before the fixture removes its folder, which a file open without sharing would
  // prevent.
  CloseHandle(lock);
}

// The owner file decides before the age: a profile whose owner has ended
// goes at the next launch however young, one whose owner runs stays however
// old, and an id another process has taken since (another creation time)
// is an ended owner.
TEST_F(BrowserLaunchWin, LaunchSweepsProfilesOfEndedOwnersAtOnceAndKeepsLiveOnes) {
  browser::Launcher launcher;
  // This browser lends its process id and creation time to the folders made below, as an owner
  // that is certain to be running.
  browser::Browser owner = launcher.launch(fake_browser());
  const long pid = owner.pid();
  // The id alone does not name a process for good, as Windows reuses ids. Together with the
  // creation time it does.
  const std::optional<std::uint64_t> created = platform::process_start_time(pid);
  ASSERT_TRUE(created.has_value());
  const auto folder = [&](const std::string& name, long owner_pid, std::uint64_t owner_created,
                          std::chrono::minutes age) {
    const fs::path path = temp_.path() / name;
    fs::create_directories(path / "Default");
    // The stream closes at the end of the statement, so the file is complete before the age is
    // set. The age has to come after it, since a new file renews the folder's time.
    std::ofstream(path / browser::detail::kOwnerFileName)
        << "pid=" << owner_pid << "\nstart=" << owner_created << "\nhost=" << platform::host_name()
        << "\n";
    age_folder(path, age);
    return path;
  };
  // No process has an id this high.
  const fs::path gone = folder("tavemir-profile-owner-gone", 0x7FFFFFF0, 1, 0min);
  const fs::path alive = folder("tavemir-profile-owner-alive", pid, *created, 120min);
  // The id of a running process with a creation time one unit off, as if its first holder had
  // ended.
  const fs::path reused = folder("tavemir-profile-pid-reused", pid, *created + 1, 0min);

  // The folders did not exist at the first launch, so it takes a second one to sweep them.
  browser::Browser second = launcher.launch(fake_browser());
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_FALSE(fs::exists(reused));
  second.close();
  owner.close();
}

// Whether a child of ours may leave the job we run in, if any.
bool breakaway_allowed() {
  BOOL in_job = FALSE;
  // Outside any job nothing stands in the way of a child. A failed query is taken the same way.
  if (!IsProcessInJob(GetCurrentProcess(), nullptr, &in_job) || !in_job) return true;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // A null job handle asks about the job the calling process is in. If its limits cannot be read,
  // the answer is no.
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits,
                                 nullptr)) {
    return false;
  }
  return (limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_BREAKAWAY_OK) != 0;
}

TEST_F(BrowserLaunchWin, EachJobFallbackLevelEndsTheChildAndWhatItStarted) {
  // Each refused assignment moves the launch one level down: a job, then a job after breaking away
  // from ours, then none. One refusal leads to the middle level only where our own job allows
  // breaking away.
  const struct {
    int refusals;
    platform::JobLevel level;
  } cases[] = {
      {0, platform::JobLevel::kJob},
      // Inside a job that forbids it, breaking away fails for real too.
      {1, breakaway_allowed() ? platform::JobLevel::kBreakaway : platform::JobLevel::kNone},
      {2, platform::JobLevel::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("refused assignments: " + std::to_string(c.refusals));
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE report_read = nullptr;
    HANDLE report_write = nullptr;
    ASSERT_TRUE(CreatePipe(&report_read, &report_write, &inheritable, 0));
    // Handle objects close both ends however the row is left, including by a failed assertion.
    const platform::Handle read_end(report_read);
    platform::Handle write_end(report_write);
    SetHandleInformation(report_read, HANDLE_FLAG_INHERIT, 0);
    platform::LaunchOptions options;
    // The write end has to be in the list as well as being named as standard output, or the child
    // would get a handle value that means nothing to it.
    options.handles_to_inherit = {report_write};
    options.stdout_handle = report_write;
    platform::simulate_job_assignment_failures(c.refusals);
    platform::SpawnedProcess spawned =
        platform::spawn(fake_browser(), {"--fake-report-child"}, options);
    // Reset at once, so the simulated refusals cannot reach a later launch.
    platform::simulate_job_assignment_failures(0);
    // Our copy has to go before the reading starts, or a child that ended without reporting would
    // leave the pipe open and the loop stuck.
    write_end.reset();
    ASSERT_TRUE(spawned.started()) << "error " << spawned.error;
    test_support::EndAtScopeExit leftovers;
    leftovers.add(spawned.pid);
    EXPECT_EQ(spawned.job_level, c.level);
    // The job handle and the level must agree, since callers can tell from the handle whether
    // there is a job to end.
    EXPECT_EQ(spawned.job.valid(), c.level != platform::JobLevel::kNone);

    std::string report;
    char buffer[64];
    DWORD got = 0;
    while (report.find('\n') == std::string::npos &&
           ReadFile(report_read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      report.append(buffer, got);
    }
    // Gives 0 for an empty or unreadable report, which the next line refuses.
    const unsigned long child = std::strtoul(report.c_str(), nullptr, 10);
    ASSERT_NE(child, 0u) << "the stand-in reported '" << report << "'";
    leftovers.add(child);
    // Among them, under Wine as on Windows, the console host of each.
    const auto descendants = platform::descendant_processes(spawned.process.get());
    EXPECT_NE(std::find(descendants.begin(), descendants.end(), child), descendants.end());
    // A valid handle is not enough: the child must really be a member of this very job.
    if (spawned.job.valid()) {
      BOOL in_job = FALSE;
      EXPECT_TRUE(IsProcessInJob(spawned.process.get(), spawned.job.get(), &in_job) && in_job);
    }

    // At the level without a job the first handle is null, and the tree has to be found from the
    // process instead. The result must be the same at all three levels.
    EXPECT_TRUE(platform::kill_process_tree(spawned.job.get(), spawned.process.get(), 30000));
    EXPECT_EQ(WaitForSingleObject(spawned.process.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(test_support::wait_for_process_end(static_cast<long>(child), kLong));
  }
}

TEST_F(BrowserLaunchWin, WithoutAJobCloseStillEndsTheTreeAndRemovesTheProfile) {
  // Two refusals bring the launch down to no job at all, as the table in the test above shows.
  platform::simulate_job_assignment_failures(2);
  RawLaunch raw({"--fake-ignore-close"});
  platform::simulate_job_assignment_failures(0);
  const auto child =
      raw.call("Fake.startChild", {{"holdProfileFile", true}}).at("pid").get<unsigned long>();
  ASSERT_NE(child, 0u);
  test_support::EndAtScopeExit leftovers;
  leftovers.add(static_cast<unsigned long>(raw.process->pid()));
  leftovers.add(child);
  const fs::path profile = raw.profile->path();

  // The child holds a file in the profile and no job can end it, so the folder goes only if
  // close() finds the child through the process tree.
  const long pid = raw.close_as_a_browser();
  EXPECT_TRUE(test_support::wait_for_process_end(pid, kLong));
  EXPECT_TRUE(test_support::wait_for_process_end(static_cast<long>(child), kLong));
  EXPECT_FALSE(fs::exists(profile));
}

// The real Edge and Chrome at their standard paths, on a runner that has
// them (TAVEMIR_REAL_BROWSERS=1): launched, asked for their version (the
// launch does), closed; their whole tree ends and their profile goes.
TEST(BrowserLaunchWinReal, EachInstalledBrowserAnswersClosesAndLeavesNothing) {
  // Runs only when asked for, since it starts the browsers installed on the machine.
  const char* wanted = std::getenv("TAVEMIR_REAL_BROWSERS");
  if (wanted == nullptr || std::string(wanted) != "1") {
    GTEST_SKIP() << "set TAVEMIR_REAL_BROWSERS=1 to launch the Edge and Chrome installed here";
  }
  const fs::path standard[] = {
      L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
      L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
      L"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
      L"C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe",
  };
  // Every process the browser's job holds is in a job of ours around this
  // process too (jobs nest), where it can be counted: this process, and
  // what the browser has left.
  const platform::Handle around(CreateJobObjectW(nullptr, nullptr));
  ASSERT_TRUE(around.valid());
  // This process stays in the job after the test. No limit is set on it, so closing the handle
  // ends nobody.
  ASSERT_TRUE(AssignProcessToJobObject(around.get(), GetCurrentProcess()));
  const auto processes_in_job = [&]() -> DWORD {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(around.get(), JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr)) {
      // A failed query counts as 0, which fails both checks below: they want more than 1 before
      // the close and exactly 1 after it.
      return 0;
    }
    return accounting.ActiveProcesses;
  };
  int launched_count = 0;
  for (const auto& executable : standard) {
    // The list covers both program folders, so missing paths are normal. The count at the end
    // makes sure at least one was found.
    if (!fs::is_regular_file(executable)) continue;
    SCOPED_TRACE(test_support::utf8_path(executable));
    ++launched_count;
    browser::Launcher launcher;
    browser::Browser launched = launcher.launch(executable);
    EXPECT_FALSE(launched.version().empty());
    const fs::path profile = launched.profile_dir();
    EXPECT_TRUE(fs::is_directory(profile));

    // Held open, so that no id is taken by another process before we look.
    std::vector<platform::Handle> tree;
    // The browser's own process goes first, as tree.front() is what the later questions about
    // descendants start from.
    tree.emplace_back(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, launched.pid()));
    ASSERT_TRUE(tree.front().valid());
    // The descendants are listed before the close, while the tree is still there to be walked.
    for (const unsigned long pid : platform::descendant_processes(tree.front().get())) {
      tree.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, pid));
    }
    // Proves that the outer job sees the browser, without which the count of 1 after the close
    // would mean nothing.
    EXPECT_GT(processes_in_job(), 1u) << "the browser is not counted";
    launched.close();
    EXPECT_EQ(processes_in_job(), 1u) << "the browser's job still holds processes";
    for (const auto& process : tree) {
      if (!process.valid()) continue;  // ended before it could be opened
      // A process handle is signalled once the process has ended. A wait of 0 only looks, so the
      // whole tree must be gone when close() returns.
      EXPECT_EQ(WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0)
          << "process " << GetProcessId(process.get()) << " outlived the close";
    }
    // Asked again after the close, to catch descendants started since the list was taken.
    EXPECT_TRUE(platform::descendant_processes(tree.front().get()).empty());
    EXPECT_FALSE(fs::exists(profile)) << test_support::utf8_path(profile);
  }
  // Once the variable is set, finding no browser is a failure, so a runner that lost its browsers
  // does not pass unnoticed.
  EXPECT_GT(launched_count, 0) << "neither Edge nor Chrome is at a standard path";
}

}  // namespace
