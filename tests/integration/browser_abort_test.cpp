// abort_all_browsers(), called from a signal handler as a program does on
// Ctrl-C: every browser of the process ends at once, the calls waiting on
// them fail as "gone" rather than time out, no new browser starts, and the
// instances still leave nothing behind. The abort is for the whole process
// and for good, so each case runs in a child process of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "browser/launcher.hpp"
#include "browser/process/abort.hpp"
#include "tests/support/browser_fixture.hpp"

namespace {

using namespace std::chrono_literals;

extern "C" void abort_browsers_on_signal(int) {
  browser::abort_all_browsers();
}

// Ends the child with status 1 and the reason on standard error.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "FAILED: %s\n", what);
  std::fflush(stderr);
  std::_Exit(1);
}

void abort_from_a_signal_handler_then_check() {
  test_support::PageServer server;
  server.add("/p", "<p>no button here</p>");
  browser::Launcher first;
  browser::Launcher second;
  browser::Browser a = first.launch(test_support::test_browser_path());
  browser::Browser b = second.launch(test_support::test_browser_path());
  browser::Page page_a = a.new_context().new_page();
  browser::Page page_b = b.new_context().new_page();
  page_a.navigate(server.url("/p"));
  const auto profile_a = a.profile_dir();
  const auto profile_b = b.profile_dir();

  struct sigaction action {};
  action.sa_handler = abort_browsers_on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  require(!browser::browsers_aborted(), "aborted before the signal");
  raise(SIGUSR1);
  require(browser::browsers_aborted(), "the signal did not abort");

  // A wait that would take 25 s on a live page fails at once.
  const auto started = std::chrono::steady_clock::now();
  bool gone = false;
  try {
    page_a.locator("button").wait_for(browser::WaitState::Visible, 25000ms);
  } catch (const browser::TimeoutError&) {
    require(false, "a killed browser was reported as a time-out");
  } catch (const browser::Error&) {
    gone = true;
  }
  require(gone, "the wait on a killed browser did not fail");
  require(std::chrono::steady_clock::now() - started < 10s, "the wait did not fail at once");
  bool b_gone = false;
  try {
    page_b.navigate(server.url("/p"));
  } catch (const browser::Error&) {
    b_gone = true;
  }
  require(b_gone, "the second browser outlived the abort");

  bool refused = false;
  try {
    first.launch(test_support::test_browser_path());
  } catch (const browser::Error&) {
    refused = true;
  }
  require(refused, "a browser started after the abort");

  first.stop();
  second.stop();
  for (const auto& profile : {profile_a, profile_b}) {
    require(test_support::live_processes_mentioning(profile.string()).empty(),
            "a browser process remains");
    require(!std::filesystem::exists(profile), "a profile remains");
  }
  std::_Exit(0);
}

TEST(BrowserAbort, FromASignalHandlerEndsEveryBrowserAtOnceAndLeavesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(abort_from_a_signal_handler_then_check(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
