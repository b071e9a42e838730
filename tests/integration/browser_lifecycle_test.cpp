// Launch, navigation failures and the end of a browser: nothing may outlive
// the instance, and a browser that dies fails every wait at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "browser/idle_hook.hpp"
#include "browser/process/temp_profile.hpp"
#include "platform/processes.hpp"
#include "tests/support/browser_session.hpp"
#include "tests/support/files.hpp"
#include "tests/support/scoped_env.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;

namespace {

// Our children that have exited but were never reaped, browser ones only.
std::vector<long> unreaped_browser_children() {
  std::vector<long> out;
  for (const auto& p : platform::list_processes()) {
    if (p.state == 'Z' && p.parent == ::getpid() && p.name.find("chrom") != std::string::npos) {
      out.push_back(p.pid);
    }
  }
  return out;
}

// Inodes of the TCP sockets listening on this machine (IPv4 and IPv6).
std::set<std::string> listening_socket_inodes() {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string sl, local, remote, state, queues, timer, retr, uid, timeout, inode;
      fields >> sl >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >>
          inode;
      if (state == "0A") inodes.insert(inode);
    }
  }
  return inodes;
}

// Socket inodes held open by the processes.
std::set<std::string> socket_inodes_of(const std::vector<long>& pids) {
  std::set<std::string> inodes;
  for (const long pid : pids) {
    std::error_code ec;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      const auto target = std::filesystem::read_symlink(fd.path(), ec).string();
      if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  return inodes;
}

TEST(BrowserLifecycle, StopLeavesNoProcessNoProfileAndTheBrowserNeverListened) {
  test_support::PageServer server;
  server.add("/p", "<button>확인</button>");
  std::filesystem::path profile;
  long pid = 0;
  {
    browser::Launcher launcher;
    auto b = launcher.launch(test_support::test_browser_path());
    profile = b.profile_dir();
    pid = b.pid();
    EXPECT_TRUE(std::filesystem::is_directory(profile));
    auto page = b.new_context().new_page();
    page.navigate(server.url("/p"));
    page.get_by_role(Role::Button, "확인").click({.timeout = kSucceedsWithin});

    const auto processes = test_support::live_processes_mentioning(profile.string());
    EXPECT_GE(processes.size(), 1u);
    const auto listening = listening_socket_inodes();
    for (const auto& inode : socket_inodes_of(processes)) {
      EXPECT_EQ(listening.count(inode), 0u) << "the browser listens on a TCP socket";
    }
    launcher.stop();
  }
  EXPECT_FALSE(test_support::process_alive(pid));
  EXPECT_TRUE(test_support::live_processes_mentioning(profile.string()).empty());
  EXPECT_TRUE(unreaped_browser_children().empty());  // crash handler included
  EXPECT_FALSE(std::filesystem::exists(profile));
}

TEST(BrowserLifecycle, ExplicitCloseOfContextAndBrowserThenStop) {
  browser::Launcher launcher;
  auto b = launcher.launch(test_support::test_browser_path());
  const auto profile = b.profile_dir();
  auto context = b.new_context();
  auto page = context.new_page();
  context.close();
  b.close();
  EXPECT_FALSE(b.is_connected());
  EXPECT_FALSE(std::filesystem::exists(profile));
  EXPECT_TRUE(test_support::live_processes_mentioning(profile.string()).empty());
  EXPECT_THROW(page.locator("p").count(), browser::Error);  // a clear error, no crash
  launcher.stop();
}

TEST(BrowserLifecycle, NavigationToARefusedPortNamesTheNetworkError) {
  browser::Launcher launcher;
  auto page = launcher.launch(test_support::test_browser_path()).new_context().new_page();
  const auto url =
      "http://127.0.0.1:" + std::to_string(test_support::unused_tcp_port()) + "/web/x.cgi";
  try {
    page.navigate(url);
    FAIL() << "expected a navigation error";
  } catch (const browser::TimeoutError& e) {
    FAIL() << "not a time-out: " << e.what();
  } catch (const browser::Error& e) {
    EXPECT_EQ(std::string(e.what()), "net::ERR_CONNECTION_REFUSED at " + url);
  }
}

TEST(BrowserLifecycle, BrowserKilledDuringAWaitFailsTheWaitAtOnce) {
  test_support::PageServer server;
  server.add("/p", "<p>no button</p>");
  browser::Launcher launcher;
  auto b = launcher.launch(test_support::test_browser_path());
  auto page = b.new_context().new_page();
  page.navigate(server.url("/p"));
  const long pid = b.pid();
  // The kill is the event under test, and it must come while the wait is
  // under way: the layer calls this thread's idle hook only while the thread
  // waits on the browser, so the hook fires it, once.
  std::optional<std::chrono::steady_clock::time_point> killed_at;
  std::chrono::steady_clock::time_point failed_at;
  {
    const browser::IdleHookScope kill_during_the_wait([&] {
      if (killed_at) return;
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      killed_at = std::chrono::steady_clock::now();
    });
    try {
      page.get_by_role(Role::Button, "확인").wait_for(browser::WaitState::Visible, 25000ms);
      ADD_FAILURE() << "expected an error";
    } catch (const browser::TimeoutError& e) {
      ADD_FAILURE() << "a dead browser is not a time-out: " << e.what();
    } catch (const browser::Error& e) {
      EXPECT_NE(std::string(e.what()).find("the browser is gone"), std::string::npos) << e.what();
    }
    failed_at = std::chrono::steady_clock::now();
  }
  ASSERT_TRUE(killed_at) << "the wait ended before the browser was killed";
  // At once: far inside the wait's 25 s.
  EXPECT_LT(failed_at - *killed_at, 2500ms);
  launcher.stop();
  EXPECT_TRUE(test_support::live_processes_mentioning(b.profile_dir().string()).empty());
}

TEST(BrowserLifecycle, LaunchFailuresAreClearAndLeaveNothing) {
  browser::Launcher launcher;
  EXPECT_THROW(launcher.launch("/nonexistent/chromium"), browser::Error);

  // A "browser" that notes its command line and exits at once.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tavemir-test-" + std::to_string(::getpid()) + "-launch");
  std::filesystem::create_directories(dir);
  const auto script = dir / "fake-browser";
  const auto args_file = dir / "args";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args_file.string() << "'\nexit 3\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  try {
    launcher.launch(script);
    ADD_FAILURE() << "expected an error";
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("exited during launch with status 3"), std::string::npos)
        << e.what();
  }
  std::ifstream in(args_file);
  std::string line;
  std::string profile;
  bool pipe_switch = false;
  while (std::getline(in, line)) {
    if (line.rfind("--user-data-dir=", 0) == 0) profile = line.substr(16);
    pipe_switch = pipe_switch || line == "--remote-debugging-pipe";
    EXPECT_EQ(line.find("--remote-debugging-port"), std::string::npos);
  }
  EXPECT_TRUE(pipe_switch);
  ASSERT_FALSE(profile.empty());
  EXPECT_FALSE(std::filesystem::exists(profile));
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The browser's environment as NAME=value strings.
std::vector<std::string> environment_of(long pid) {
  const std::string raw = platform::read_proc_file("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> out;
  std::istringstream in(raw);
  for (std::string item; std::getline(in, item, '\0');) out.push_back(item);
  return out;
}

// Chromium's single-instance folders: where the profile's SingletonSocket
// link points, read while the browser runs.
std::filesystem::path singleton_folder(const std::filesystem::path& profile) {
  std::error_code ec;
  const auto target = std::filesystem::read_symlink(profile / "SingletonSocket", ec);
  return ec ? std::filesystem::path() : target.parent_path();
}

// Only the browser's own processes are ours to reap: the application does not
// adopt the orphans of its other children.
TEST(BrowserLifecycle, TheApplicationAdoptsNoUnrelatedOrphans) {
  browser::Launcher launcher;
  auto b = launcher.launch(test_support::test_browser_path());
  int subreaper = -1;
  ASSERT_EQ(::prctl(PR_GET_CHILD_SUBREAPER, &subreaper), 0);
  EXPECT_EQ(subreaper, 0);
  // A child that leaves a grandchild behind as it exits.
  FILE* shell = ::popen("sleep 30 </dev/null >/dev/null 2>&1 & echo $!", "r");
  ASSERT_NE(shell, nullptr);
  long orphan = 0;
  ASSERT_EQ(std::fscanf(shell, "%ld", &orphan), 1);
  ::pclose(shell);
  const auto processes = platform::list_processes();
  const auto entry = std::find_if(processes.begin(), processes.end(),
                                  [&](const platform::ProcessEntry& p) { return p.pid == orphan; });
  ASSERT_NE(entry, processes.end());
  EXPECT_NE(entry->parent, static_cast<long>(::getpid()));
  ::kill(static_cast<pid_t>(orphan), SIGKILL);
  launcher.stop();
}

// Chromium's single-instance folder lives inside the profile, so it goes with
// the profile even when the browser is killed.
TEST(BrowserLifecycle, TemporaryFilesOfAKilledBrowserGoWithItsProfile) {
  browser::Launcher launcher;
  auto b = launcher.launch(test_support::test_browser_path());
  const auto profile = b.profile_dir();
  b.new_context().new_page();
  const auto environment = environment_of(b.pid());
  EXPECT_NE(
      std::find(environment.begin(), environment.end(), "TMPDIR=" + (profile / "Temp").string()),
      environment.end());
  const auto singleton = singleton_folder(profile);
  ASSERT_FALSE(singleton.empty());
  EXPECT_EQ(singleton.parent_path(), profile / "Temp") << singleton;
  ::kill(static_cast<pid_t>(b.pid()), SIGKILL);
  launcher.stop();
  EXPECT_FALSE(std::filesystem::exists(profile));
  EXPECT_FALSE(std::filesystem::exists(singleton)) << singleton;
}

// The sweep at launch removes only dead launches' folders: a browser that
// still runs keeps its profile however old it looks, even without the owner
// file that names our live process (a folder of an older version's run).
TEST(BrowserLifecycle, SweepOfStaleProfilesSparesARunningBrowser) {
  test_support::PageServer server;
  server.add("/p", "<p>살아 있음</p>");
  browser::Launcher launcher;
  auto b = launcher.launch(test_support::test_browser_path());
  auto page = b.new_context().new_page();
  const auto profile = b.profile_dir();
  ASSERT_TRUE(std::filesystem::remove(profile / browser::detail::kOwnerFileName));
  std::filesystem::last_write_time(profile, std::filesystem::file_time_type::clock::now() - 2h);
  browser::detail::sweep_stale_profiles(profile.parent_path());
  EXPECT_TRUE(std::filesystem::exists(profile / "Default"));
  page.navigate(server.url("/p"));
  EXPECT_EQ(page.locator("p").count(), 1);
  launcher.stop();
}

// A temporary folder whose path leaves no room for the browser's socket
// below it: the launch still succeeds, and nothing is left in that folder or
// anywhere else.
TEST(BrowserLifecycle, LongTemporaryFolderStillLaunchesAndLeavesNothing) {
  const auto base =
      std::filesystem::temp_directory_path() / ("tvlong-" + std::to_string(::getpid()));
  const auto tmpdir = base / std::string(120 - base.string().size() - 1, 't');
  std::filesystem::create_directories(tmpdir);
  std::filesystem::path profile;
  {
    const test_support::ScopedEnv env("TMPDIR", tmpdir.string());
    test_support::PageServer server;
    server.add("/p", "<button>확인</button>");
    browser::Launcher launcher;
    auto b = launcher.launch(test_support::test_browser_path());
    profile = b.profile_dir();
    auto page = b.new_context().new_page();
    page.navigate(server.url("/p"));
    EXPECT_EQ(page.get_by_role(Role::Button, "확인").count(), 1);
    launcher.stop();
  }
  EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
  EXPECT_TRUE(test_support::live_processes_mentioning(profile.string()).empty());
  EXPECT_TRUE(std::filesystem::is_empty(tmpdir));
  std::filesystem::remove_all(base);
}

// A browser that fails at its start says why on its standard error; the
// error quotes its last fatal line even when other lines follow it.
TEST(BrowserLifecycle, LaunchFailureQuotesTheBrowsersLastFatalLine) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tavemir-test-" + std::to_string(::getpid()) + "-fatal");
  std::filesystem::create_directories(dir);
  const auto script = dir / "fake-browser";
  const auto args_file = dir / "args";
  const std::string fatal =
      "[9523:9523:1215/234925.631708:FATAL:chrome/browser/process_singleton_posix.cc:315] "
      "Socket path too long: /tmp/x/SingletonSocket.";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args_file.string() << "'\n"
        << "echo '[9523:9523:1215/234925.1:ERROR:early.cc:1] before' >&2\n"
        << "echo '[9523:9523:1215/234925.2:FATAL:early.cc:2] an older fatal line' >&2\n"
        << "echo '" << fatal << "' >&2\n"
        << "for i in 1 2 3 4 5 6 7 8 9 10; do echo \"[1215/234925.6:ERROR:zygote.cc:662] write: "
           "Broken pipe $i\" >&2; done\n"
        // The browser's text reaches a log and a box: no control sequence,
        // and no line longer than 240 characters.
        << "printf '[1215/234925.7:ERROR:x.cc:1] \\033[31mred\\n' >&2\n"
        << "printf '%0300d\\n' 0 >&2\n"
        << "exit 134\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  browser::Launcher launcher;
  std::string message;
  try {
    launcher.launch(script);
    ADD_FAILURE() << "expected an error";
  } catch (const browser::Error& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("exited during launch with status 134"), std::string::npos) << message;
  EXPECT_NE(message.find(fatal), std::string::npos) << message;
  EXPECT_EQ(message.find("an older fatal line"), std::string::npos) << message;
  EXPECT_NE(message.find("Broken pipe 10"), std::string::npos) << message;
  EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  EXPECT_NE(message.find("\\x1b[31mred"), std::string::npos) << message;
  EXPECT_NE(message.find(std::string(239, '0') + "…"), std::string::npos) << message;
  EXPECT_EQ(message.find(std::string(240, '0')), std::string::npos) << message;
  std::string profile;
  for (const auto& line : test_support::lines_of(test_support::read_file(args_file).value_or(""))) {
    if (line.rfind("--user-data-dir=", 0) == 0) profile = line.substr(16);
  }
  ASSERT_FALSE(profile.empty());
  EXPECT_FALSE(std::filesystem::exists(profile));
  std::filesystem::remove_all(dir);
}

}  // namespace
