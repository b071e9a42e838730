// The Windows program as a program: a GUI-subsystem executable with its
// manifest, whose log lines reach standard output as UTF-8 wherever it was
// started from: redirected to a file or a pipe, from a console, or from
// nowhere at all. Checked on console_probe, built exactly as the product is,
// and on the product itself when this build has it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/windows/windows_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::inheritable_file;
using test_support::quoted;
using test_support::run_and_wait;
using test_support::TempDir;

// Starts helper programs and judges them from outside: by exit status, by the text that reaches a
// file, a pipe or a console, and by the name=value lines found in a facts file. The redirection
// and pipe cases start the probe directly; the others that log start console_parent and hand it
// the probe's path, the facts path and a path for the screen's text. The manifest is checked
// twice, first as a resource in the executable and then by its effect on the running probe. The
// two constants are the lines expected on standard output and standard error, without their line
// ends.
const std::string kOutLine = "[09:05:07] \u2705 \uD55C\uAE00 \uB85C\uADF8";
const std::string kErrLine = "[09:05:08] \u274C \uC624\uB958";

fs::path probe() {
  return test_support::test_bin_dir() / "console_probe.exe";
}

// Splits at the first '=', so a value may contain another; lines without one are skipped and a
// repeated name keeps its last value. An unreadable file gives an empty map. The tests therefore
// ask count before at, so that a missing fact fails as a comparison instead of throwing.
std::map<std::string, std::string> read_facts(const fs::path& file) {
  std::map<std::string, std::string> facts;
  std::istringstream in(test_support::read_file(file).value_or(""));
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return facts;
}

TEST(WindowsProgram, RedirectedOutputGetsEachLineAsUtf8) {
  TempDir dir;
  const fs::path facts = dir.path() / "facts";
  const fs::path out_file = dir.path() / "out";
  const fs::path err_file = dir.path() / "err";
  HANDLE out = inheritable_file(out_file);
  HANDLE err = inheritable_file(err_file);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  const auto status = run_and_wait(probe(), quoted(facts), {nullptr, out, err}, 0);
  CloseHandle(out);
  CloseHandle(err);
  EXPECT_EQ(status, 0u);
  // The whole content is compared, so a repeated line or one written to the wrong stream fails
  // too.
  EXPECT_EQ(test_support::read_file(out_file), kOutLine + "\n");
  EXPECT_EQ(test_support::read_file(err_file), kErrLine + "\n");
  const auto found = read_facts(facts);
  EXPECT_EQ(found.count("output") ? found.at("output") : "", "redirected");
  EXPECT_EQ(found.count("good") ? found.at("good") : "", "1");
}

TEST(WindowsProgram, OutputThroughAPipeArrivesWhileTheProgramStillRuns) {
  TempDir dir;
  const fs::path facts = dir.path() / "facts";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
  // CreatePipe made both ends inheritable; without this the child would also hold a copy of the
  // read end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  // Nothing is read until the child has ended, so all its output must fit in the pipe's buffer, as
  // two short lines do.
  const auto status = run_and_wait(probe(), quoted(facts), {nullptr, write_end, write_end}, 0);
  // This must come before the loop: a read reports the end of the pipe only when no write handle
  // is left, so with this one open the last ReadFile would wait forever.
  CloseHandle(write_end);
  std::string received;
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    received.append(buffer, got);
  }
  CloseHandle(read_end);
  EXPECT_EQ(status, 0u);
  // Both streams share one pipe, so the order in which the lines were written is tested as well.
  EXPECT_EQ(received, kOutLine + "\n" + kErrLine + "\n");
}

TEST(WindowsProgram, StartedFromNowhereItsLoggingStillSucceeds) {
  TempDir dir;
  const fs::path facts = dir.path() / "facts";
  const fs::path screen = dir.path() / "screen";
  const fs::path parent = test_support::test_bin_dir() / "console_parent.exe";
  // DETACHED_PROCESS gives the parent no console, and the empty handles give it no redirected
  // output to pass on.
  const auto status = run_and_wait(
      parent, quoted(probe()) + L" " + quoted(facts) + L" " + quoted(screen), {}, DETACHED_PROCESS);
  EXPECT_EQ(status, 0u);
  const auto found = read_facts(facts);
  EXPECT_EQ(found.count("output") ? found.at("output") : "", "nowhere");
  EXPECT_EQ(found.count("good") ? found.at("good") : "", "1");
  EXPECT_FALSE(fs::exists(screen)) << "the parent had a console after all";
}

// Wide characters may fill two console cells and be read back twice.
std::string without_repeats(const std::string& utf8) {
  // UTF-16 never needs more units than UTF-8 needs bytes, so this size is enough; the count
  // returned by the call trims it.
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  std::wstring kept;
  for (const wchar_t c : wide) {
    // Drops a character equal to the last one kept, unless it is a space. Genuine doubles vanish
    // too, "11" becoming "1", so the expected line must go through this function as well before
    // the two are compared.
    if (kept.empty() || kept.back() != c || c == L' ') kept.push_back(c);
  }
  // One UTF-16 unit takes at most three bytes in UTF-8, so four per unit always suffice.
  std::string out(kept.size() * 4, '\0');
  out.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, kept.data(), static_cast<int>(kept.size()), out.data(),
                          static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

TEST(WindowsProgram, StartedFromAConsoleItWritesThereAndLeavesItsCodePageAlone) {
  TempDir dir;
  const fs::path facts = dir.path() / "facts";
  const fs::path screen = dir.path() / "screen";
  const fs::path parent = test_support::test_bin_dir() / "console_parent.exe";
  // The new console keeps the probe's lines, and any change of code page, away from the console
  // the tests run in.
  const auto status =
      run_and_wait(parent, quoted(probe()) + L" " + quoted(facts) + L" " + quoted(screen), {},
                   CREATE_NEW_CONSOLE);
  // Read before the status is judged: under Wine a missing screen file means that the case cannot
  // be tried, not that it failed.
  const auto text = test_support::read_file(screen);
  if (!text && test_support::running_under_wine()) {
    GTEST_SKIP() << "Wine gives a new console no screen without an X display; "
                    "scripts/test-windows provides one";
  }
  ASSERT_TRUE(text) << "the parent had no console";
  EXPECT_EQ(status, 0u);
  const auto found = read_facts(facts);
  EXPECT_EQ(found.count("output") ? found.at("output") : "", "console");
  EXPECT_EQ(found.count("good") ? found.at("good") : "", "1");
  unsigned before = 0;
  unsigned after = 0;
  // Both numbers must be read, or the zeros they start with would compare as equal.
  ASSERT_EQ(std::sscanf(text->c_str(), "code page before=%u after=%u", &before, &after), 2);
  EXPECT_EQ(after, before) << "the console's code page was changed";
  const std::string seen = without_repeats(*text);
  EXPECT_NE(seen.find(without_repeats(kOutLine)), std::string::npos) << *text;
  EXPECT_NE(seen.find(without_repeats(kErrLine)), std::string::npos) << *text;
}

// Ctrl+C on the console the program was started from: ignored during a run,
// the usual end of the program between runs (the default handler's status).
TEST(WindowsProgram, CtrlCOnItsConsoleIsIgnoredOnlyDuringARun) {
  const fs::path parent = test_support::test_bin_dir() / "console_parent.exe";
  struct Case {
    const wchar_t* mode;
    bool survives;
  };
  for (const Case& c : {Case{L"--ctrl-c=run", true}, Case{L"--ctrl-c=idle", false}}) {
    // A fresh folder for each mode, so the facts of the first run cannot be taken for those of the
    // second.
    TempDir dir;
    const fs::path facts = dir.path() / "facts";
    const fs::path screen = dir.path() / "screen";
    const auto status = run_and_wait(
        parent, quoted(probe()) + L" " + quoted(facts) + L" " + c.mode + L" " + quoted(screen), {},
        CREATE_NEW_CONSOLE);
    if (!test_support::read_file(screen) && test_support::running_under_wine()) {
      GTEST_SKIP() << "Wine gives a new console no screen without an X display; "
                      "scripts/test-windows provides one";
    }
    const auto found = read_facts(facts);
    if (c.survives) {
      EXPECT_EQ(status, 0u);
      EXPECT_EQ(found.count("survived") ? found.at("survived") : "", "1")
          << "Ctrl+C during a run ended the program";
    } else {
      EXPECT_EQ(found.count("survived"), 0u) << "Ctrl+C between runs did not end the program";
      // Wine's default handler ends a program with status 0.
      if (!test_support::running_under_wine()) {
        EXPECT_EQ(status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
      }
    }
  }
}

// The PE header's subsystem and the embedded manifest of an executable.
struct ProgramImage {
  WORD subsystem = 0;
  std::string manifest;
};

// Takes the subsystem from the file's raw bytes and the manifest through the Windows resource
// functions. Whatever cannot be read keeps its default, 0 or empty text, and so fails in the
// caller's comparisons.
ProgramImage inspect(const fs::path& program) {
  ProgramImage image;
  const auto bytes = test_support::read_file(program).value_or("");
  if (bytes.size() >= sizeof(IMAGE_DOS_HEADER)) {
    IMAGE_DOS_HEADER dos{};
    // Copied out instead of read through a cast pointer, because the string's bytes promise no
    // alignment for the structure.
    std::memcpy(&dos, bytes.data(), sizeof dos);
    const auto at = static_cast<std::size_t>(dos.e_lfanew);
    // The offset comes from the file, so the whole header has to fit behind it. The structure
    // takes 264 bytes: in a file of 1000 bytes, offset 736 is the last that passes.
    if (dos.e_magic == IMAGE_DOS_SIGNATURE && at + sizeof(IMAGE_NT_HEADERS64) <= bytes.size()) {
      IMAGE_NT_HEADERS64 nt{};
      std::memcpy(&nt, bytes.data() + at, sizeof nt);
      if (nt.Signature == IMAGE_NT_SIGNATURE) image.subsystem = nt.OptionalHeader.Subsystem;
    }
  }
  // Mapped as data only, so none of the program's code runs.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module != nullptr) {
    // Resource type 24 is the manifest type, and an executable's own manifest has the id 1.
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
      if (HGLOBAL loaded = LoadResource(module, found)) {
        // The resource has no terminating zero and its memory belongs to the module, so it is
        // copied by size before FreeLibrary.
        image.manifest.assign(static_cast<const char*>(LockResource(loaded)),
                              SizeofResource(module, found));
      }
    }
    FreeLibrary(module);
  }
  return image;
}

std::vector<fs::path> programs_built_as_the_product() {
  std::vector<fs::path> programs = {probe()};
#ifdef TAVEMIR_PRODUCT_EXE
  programs.push_back(test_support::test_bin_dir() / TAVEMIR_PRODUCT_EXE);
#endif
  return programs;
}

TEST(WindowsProgram, IsAGuiProgramWithItsManifest) {
  for (const auto& program : programs_built_as_the_product()) {
    SCOPED_TRACE(test_support::utf8_path(program));
    const auto image = inspect(program);
    EXPECT_EQ(image.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // These are plain text searches, so the manifest must keep this exact spelling, quoting and
    // spacing.
    for (const char* setting :
         {"<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "level=\"asInvoker\""}) {
      EXPECT_NE(image.manifest.find(setting), std::string::npos) << setting << " is missing from:\n"
                                                                 << image.manifest;
    }
  }
}

TEST(WindowsProgram, ManifestTakesEffect) {
  TempDir dir;
  const fs::path facts = dir.path() / "facts";
  const fs::path sink = dir.path() / "out";
  HANDLE out = inheritable_file(sink);
  const auto status = run_and_wait(probe(), quoted(facts), {nullptr, out, out}, 0);
  CloseHandle(out);
  EXPECT_EQ(status, 0u);
  const auto found = read_facts(facts);
  // 65001 is the number of the UTF-8 code page.
  EXPECT_EQ(found.count("acp") ? found.at("acp") : "", "65001");
  // Wine knows no per-monitor v2 and takes the manifest's second choice.
  EXPECT_EQ(found.count("dpi") ? found.at("dpi") : "",
            test_support::running_under_wine() ? "per-monitor" : "per-monitor-v2");
}

}  // namespace
