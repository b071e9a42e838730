#pragma once
// Standard output and error for our Windows programs. The window is a
// GUI-subsystem program, so Windows gives it no console: without this, its
// log lines would go nowhere, and writes to a stream with no handle behind it
// fail. The console program (tavemir-cli) takes it for its Korean text, which
// a console would otherwise show in its own code page. Windows only.

namespace platform {

enum class ConsoleOutput {
  kRedirected,     // standard output goes to a file or a pipe
  kParentConsole,  // attached to the console of the program that started us
  kNowhere,        // neither: output is discarded
};

// Connects std::cout and std::clog/std::cerr (each on its own) to where the
// program's standard output and error should go:
//  - redirected (`tavemir > log.txt`, `tavemir | more`): the bytes as
//    written, UTF-8, each line as soon as it ends;
//  - started from a console (cmd, PowerShell, Windows Terminal): that
//    console, through its Unicode interface, so Korean text and symbols show
//    as written whatever the console's code page, which stays as it was;
//  - neither (started from Explorer): discarded, and writing still succeeds.
// Text is passed on line by line: a line is written once its '\n' arrives
// (or on flush). Call first thing in main, before anything is written or any
// thread starts; later calls do nothing. Blocks briefly; never throws.
ConsoleOutput connect_console_output() noexcept;

}  // namespace platform
