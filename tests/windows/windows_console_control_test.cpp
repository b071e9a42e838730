// The window program's console control handler: Ctrl+C and Ctrl+Break do
// not cut a run short, and a console closed during a run ends it through its
// normal cleanup (the browser gone, its profile removed) before the handler
// lets Windows end the process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/windows/console_control.hpp"
#include "browser/abort.hpp"
#include "browser/launcher.hpp"
#include "tests/windows/windows_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ConsoleControl, KeysAreIgnoredOnlyDuringARunAndACloseOutsideARunIsLeftToWindows) {
  int end_runs = 0;
  app::windows::install_console_control([&] { ++end_runs; });
  struct Case {
    bool running;
    DWORD event;
    bool handled;
  };
  const Case cases[] = {
      {false, CTRL_C_EVENT, false},    {false, CTRL_BREAK_EVENT, false},
      {false, CTRL_CLOSE_EVENT, false}, {true, CTRL_C_EVENT, true},
      {true, CTRL_BREAK_EVENT, true},
  };
  for (const Case& c : cases) {
    if (c.running) {
      app::windows::console_run_started();
    } else {
      app::windows::console_run_ended();
    }
    EXPECT_EQ(app::windows::handle_console_event(c.event, 0ms), c.handled)
        << "event " << c.event << (c.running ? " during a run" : " between runs");
  }
  app::windows::console_run_ended();
  EXPECT_EQ(end_runs, 0) << "only a console closed during a run ends it";
}

// The run waits for a browser that never answers, as a real one does for up
// to a minute; the console closes meanwhile.
TEST(ConsoleControl, ConsoleClosedDuringARunEndsItThroughItsCleanupFirst) {
  test_support::TempDir temp;
  const test_support::ScopedEnv tmp("TMP", test_support::utf8_path(temp.path()));
  const std::string ready_name =
      "Local\\tavemir-console-control-" + std::to_string(GetCurrentProcessId());
  const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ready_name.c_str());
  ASSERT_NE(ready, nullptr);
  app::windows::install_console_control([] { browser::abort_all_browsers(); });

  std::string run_error;
  std::atomic<bool> cleaned_up{false};
  app::windows::console_run_started();
  std::thread run([&] {
    try {
      browser::Launcher launcher;
      browser::LaunchOptions options;
      options.launch_timeout = 120s;  // only the close can end it in time
      options.extra_args = {"--fake-child=-", "--fake-ready=" + ready_name};
      launcher.launch(test_support::test_bin_dir() / "fake_browser.exe", options);
      run_error = "the launch succeeded";
    } catch (const std::exception& e) {
      run_error = e.what();
    }
    cleaned_up = true;  // the Launcher has ended the browser and removed its profile
    app::windows::console_run_ended();
  });
  const bool started = WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0;
  CloseHandle(ready);

  const bool handled = app::windows::handle_console_event(CTRL_CLOSE_EVENT, 60s);
  const bool cleaned_up_when_handled = cleaned_up;
  run.join();

  ASSERT_TRUE(started) << "the stand-in browser never started: " << run_error;
  EXPECT_TRUE(handled);
  EXPECT_TRUE(cleaned_up_when_handled) << "the handler returned before the run had cleaned up";
  EXPECT_EQ(run_error.find("Timeout"), std::string::npos) << run_error;
  EXPECT_NE(run_error, "the launch succeeded");
  EXPECT_TRUE(fs::is_empty(temp.path())) << "a profile folder was left behind";
}

}  // namespace
