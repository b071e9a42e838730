// tavemir-cli: the window's runs from a terminal, a scheduled task or a
// script, for one printer or many.
#include <string>
#include <vector>

#include "cli/interrupt.hpp"
#include "cli/password.hpp"
#include "cli/program.hpp"

#ifdef _WIN32
#include "platform/windows_api.hpp"

#include <shellapi.h>

#include "platform/console_output.hpp"
#include "platform/wide_text.hpp"

namespace {

// The arguments as typed, in UTF-8, whatever the system's code page.
std::vector<std::string> utf8_arguments() {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(platform::narrow_to_utf8(wide[i]));
  LocalFree(wide);
  return out;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Before anything else runs or starts: no child may inherit the password.
  const auto password = cli::take_password_from_environment();
#ifdef _WIN32
  (void)argc;
  (void)argv;
  platform::connect_console_output();
  const std::vector<std::string> args = utf8_arguments();
#else
  const std::vector<std::string> args(argv + 1, argv + argc);
#endif
  cli::install_stop_handlers();
  return cli::run_program(args, password);
}
