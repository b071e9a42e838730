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
#include "browser/launcher.hpp"
#include "browser/process/abort.hpp"
#include "platform/spawn.hpp"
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
      {false, CTRL_C_EVENT, false},     {false, CTRL_BREAK_EVENT, false},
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

// Two runs wait for a browser that never answers, as a real one does for up
// to a minute: one browser in its job, one without (where no job could take
// it); the console closes meanwhile.
TEST(ConsoleControl, ConsoleClosedDuringARunEndsItThroughItsCleanupFirst) {
  test_support::TempDir temp;
  const test_support::ScopedEnv tmp("TMP", test_support::utf8_path(temp.path()));
  app::windows::install_console_control([] { browser::abort_all_browsers(); });

  struct Run {
    std::string ready_name;
    HANDLE ready = nullptr;
    std::string error;
    std::thread thread;
  };
  Run runs[2];
  std::atomic<int> cleaned_up{0};
  app::windows::console_run_started();
  for (int i = 0; i < 2; ++i) {
    Run& run = runs[i];
    run.ready_name = "Local\\tavemir-console-control-" + std::to_string(GetCurrentProcessId()) +
                     "-" + std::to_string(i);
    run.ready = CreateEventA(nullptr, TRUE, FALSE, run.ready_name.c_str());
    ASSERT_NE(run.ready, nullptr);
    // The first browser finds no job that will take it.
    platform::simulate_job_assignment_failures(i == 0 ? 2 : 0);
    run.thread = std::thread([&run, &cleaned_up] {
      try {
        browser::Launcher launcher;
        browser::LaunchOptions options;
        options.launch_timeout = 120s;  // only the close can end it in time
        options.extra_args = {"--fake-child=-", "--fake-ready=" + run.ready_name};
        launcher.launch(test_support::test_bin_dir() / "fake_browser.exe", options);
        run.error = "the launch succeeded";
      } catch (const std::exception& e) {
        run.error = e.what();
      }
      // The Launcher has ended the browser and removed its profile.
      if (++cleaned_up == 2) app::windows::console_run_ended();
    });
    // One spawn at a time: the simulated refusals are not for concurrent ones.
    const bool started = WaitForSingleObject(run.ready, 60000) == WAIT_OBJECT_0;
    CloseHandle(run.ready);
    if (!started) {
      browser::abort_all_browsers();
      for (Run& r : runs) {
        if (r.thread.joinable()) r.thread.join();
      }
      FAIL() << "stand-in browser " << i << " never started: " << run.error;
    }
  }
  platform::simulate_job_assignment_failures(0);

  const bool handled = app::windows::handle_console_event(CTRL_CLOSE_EVENT, 60s);
  const int cleaned_up_when_handled = cleaned_up;
  for (Run& run : runs) run.thread.join();

  EXPECT_TRUE(handled);
  EXPECT_EQ(cleaned_up_when_handled, 2) << "the handler returned before the runs had cleaned up";
  for (const Run& run : runs) {
    EXPECT_EQ(run.error.find("Timeout"), std::string::npos) << run.error;
    EXPECT_NE(run.error, "the launch succeeded");
  }
  EXPECT_TRUE(fs::is_empty(temp.path())) << "a profile folder was left behind";
}

}  // namespace
