// Launches the stand-in browser the way the product does, has it start a
// child, prints "<browser-pid> <child-pid>\n" on standard output, then waits
// for ever, so that a test can kill this process and see what survives it.
// Argument: the stand-in browser's path.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "browser/process/launch_args.hpp"
#include "browser/process/process.hpp"
#include "browser/process/temp_profile.hpp"
#include "browser/protocol/connection.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  try {
    browser::detail::TempProfile profile;
    auto launched = browser::detail::launch_browser_process(
        argv[1], browser::detail::browser_launch_args({profile.path(), true, false, {}, {}}),
        profile.path());
    browser::detail::Connection connection(std::move(launched.transport));
    const auto child = connection.call("Fake.startChild", browser::detail::json::object(), "",
                                       browser::detail::Clock::now() + std::chrono::seconds(60));
    std::printf("%ld %lu\n", launched.process->pid(), child.at("pid").get<unsigned long>());
    std::fflush(stdout);
    Sleep(INFINITE);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orphan launcher: %s\n", e.what());
  }
  return 1;
}
