// A stand-in for Edge or Chrome on Windows. It takes the protocol pipes the
// way they do (--remote-debugging-pipe --remote-debugging-io-pipes=<read>,<write>,
// the two inherited handle values in decimal), reads NUL-terminated JSON
// commands and answers each with a NUL-terminated JSON reply.
//
// Commands it knows:
//   Browser.getVersion            {"product": "FakeBrowser/1.0", ...}
//   Target.createBrowserContext   {"browserContextId": "fake-context-<n>"}
//   Target.disposeBrowserContext  {}
//   Browser.close                 {}, then it exits with status 0
//   Fake.startChild               starts a copy of itself that waits for ever
//                                 (and, with {"holdProfileFile": true}, keeps
//                                 the profile's file "held-by-child" open
//                                 before it is reported); {"pid": <n>}
//   Fake.openFile {"path"}        opens that file and keeps it open;
//                                 {"handle": <value>}
//   Fake.filePathOfHandle {"handle"}  {"path": the file that handle value
//                                 refers to here, or "" if none}
//   Fake.exit {"status"}          exits at once, answering nothing
//   Fake.environment {"name"}     {"value": that variable's value, or null}
// Anything else gets an error reply.
//
// The pipe handles are read as Chrome reads them: each a 32-bit unsigned
// decimal that must name a pipe; anything else ends it with status 93 (not
// such a number) or 95 (not a pipe) and a line on standard error.
//
// Switches of its own:
//   --fake-record=<file>       writes its arguments after argv[0], as the
//                              system split them, UTF-8, each ended by NUL
//   --fake-log-lines=<n>       first appends n numbered lines to the file
//                              CHROME_LOG_FILE names
//   --fake-exit-once=<marker>  when the marker file does not exist: makes it,
//                              starts a copy that holds the profile's file
//                              "held-by-child" and waits for ever (as an
//                              updated browser relaunched without our pipes),
//                              writes that copy's id into the marker and exits
//                              with status 0 before reading anything
//   --fake-exit-at-start=<n>   exits with status n before reading anything
//   --fake-never-answer=<text> writes the text as a line to standard error,
//                              then reads nothing and answers nothing
//   --fake-ignore-close        Browser.close gets no answer and changes nothing
//   --fake-report-child        starts a copy that waits for ever, writes its
//                              id as a line to standard output, then waits
//                              for ever itself (needs no pipes)
//   --fake-child=<profile|->   the copy Fake.startChild makes; with
//   --fake-ready=<event>       it sets that named event once it holds the file
#include "platform/windows_api.hpp"
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

std::string utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::optional<std::wstring> switch_value(const std::vector<std::wstring>& args,
                                         std::wstring_view name) {
  for (const auto& arg : args) {
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == L'=') {
      return arg.substr(name.size() + 1);
    }
    if (arg == name) return std::wstring();
  }
  return std::nullopt;
}

bool write_all(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// Keeps a file of the profile open without sharing, as a browser's helper
// process does, so that the profile cannot be removed while it runs.
void hold_profile_file(const std::wstring& profile) {
  CreateFileW((profile + L"\\held-by-child").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
              FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string file_path_of(HANDLE handle) {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(handle, path, MAX_PATH * 2, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 2) return {};
  return utf8(std::wstring_view(path, length));
}

// Blocks until the child has started, and holds the file if asked to.
DWORD start_child(const std::wstring& profile) {
  static int serial = 0;
  const std::wstring ready_name = L"Local\\tavemir-fake-browser-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++serial);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
  if (ready == nullptr) return 0;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command_line = L"fake-child \"--fake-child=" + (profile.empty() ? L"-" : profile) +
                              L"\" --fake-ready=" + ready_name;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  DWORD pid = 0;
  if (CreateProcessW(self, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &info)) {
    const HANDLE either[2] = {ready, info.hProcess};
    if (WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0) pid = info.dwProcessId;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  CloseHandle(ready);
  return pid;
}

class FakeBrowser {
 public:
  FakeBrowser(HANDLE in, HANDLE out, std::wstring profile, bool ignore_close)
      : in_(in), out_(out), profile_(std::move(profile)), ignore_close_(ignore_close) {}

  // Serves until the pipe closes (status 0) or a command ends the program.
  int serve() {
    std::string pending;
    char buffer[4096];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(in_, buffer, sizeof buffer, &got, nullptr) || got == 0) return 0;
      pending.append(buffer, got);
      for (std::size_t end = pending.find('\0'); end != std::string::npos;
           end = pending.find('\0')) {
        const std::string text = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (const auto status = handle(json::parse(text))) return *status;
      }
    }
  }

 private:
  // The status to exit with, when the command ends the program.
  std::optional<int> handle(const json& command) {
    const json id = command.at("id");
    const std::string method = command.at("method");
    const json params = command.value("params", json::object());
    if (method == "Browser.getVersion") {
      return reply(id, {{"product", "FakeBrowser/1.0"}, {"protocolVersion", "1.3"}});
    }
    if (method == "Target.createBrowserContext") {
      return reply(id, {{"browserContextId", "fake-context-" + std::to_string(++contexts_)}});
    }
    if (method == "Target.disposeBrowserContext") return reply(id, json::object());
    if (method == "Browser.close") {
      if (ignore_close_) return std::nullopt;
      reply(id, json::object());
      return 0;
    }
    if (method == "Fake.startChild") {
      const bool hold = params.value("holdProfileFile", false);
      return reply(id, {{"pid", start_child(hold ? profile_ : std::wstring())}});
    }
    if (method == "Fake.openFile") {
      const std::string path = params.at("path");
      const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(file));
      return reply(id, {{"handle", file == INVALID_HANDLE_VALUE ? 0 : value}});
    }
    if (method == "Fake.filePathOfHandle") {
      const auto value = params.at("handle").get<std::uint64_t>();
      return reply(
          id,
          {{"path", file_path_of(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value)))}});
    }
    if (method == "Fake.exit") return params.value("status", 0);
    if (method == "Fake.environment") {
      const std::wstring name = widen(params.at("name").get<std::string>());
      const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
      if (size == 0) return reply(id, {{"value", nullptr}});
      std::wstring value(size, L'\0');
      value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
      return reply(id, {{"value", utf8(value)}});
    }
    const json error = {{"code", -32601}, {"message", "'" + method + "' wasn't found"}};
    write_all(out_, json{{"id", id}, {"error", error}}.dump() + '\0');
    return std::nullopt;
  }

  std::optional<int> reply(const json& id, const json& result) {
    if (!write_all(out_, json{{"id", id}, {"result", result}}.dump() + '\0')) return 1;
    return std::nullopt;
  }

  HANDLE in_;
  HANDLE out_;
  std::wstring profile_;
  bool ignore_close_;
  int contexts_ = 0;
};

// A handle value as Chrome reads one from --remote-debugging-io-pipes: a
// 32-bit unsigned decimal, nothing else.
std::optional<HANDLE> handle_value(std::wstring_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

void append_log_lines(int count) {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"CHROME_LOG_FILE", path, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return;
  if (FILE* file = _wfopen(path, L"ab")) {
    for (int i = 1; i <= count; ++i) {
      std::fprintf(file, "[fake:INFO] log line %d of %d\r\n", i, count);
    }
    std::fclose(file);
  }
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return 90;
  const std::vector<std::wstring> args(argv + 1, argv + count);

  if (const auto child = switch_value(args, L"--fake-child")) {
    if (*child != L"-") hold_profile_file(*child);
    if (const auto ready = switch_value(args, L"--fake-ready")) {
      if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready->c_str())) SetEvent(event);
    }
    Sleep(INFINITE);
  }
  if (switch_value(args, L"--fake-report-child")) {
    const DWORD child = start_child(std::wstring());
    std::printf("%lu\n", static_cast<unsigned long>(child));
    std::fflush(stdout);
    Sleep(INFINITE);
  }
  if (const auto record = switch_value(args, L"--fake-record")) {
    std::string recorded;
    for (const auto& arg : args) recorded += utf8(arg) + '\0';
    if (FILE* file = _wfopen(record->c_str(), L"wb")) {
      std::fwrite(recorded.data(), 1, recorded.size(), file);
      std::fclose(file);
    }
  }
  const std::wstring profile = switch_value(args, L"--user-data-dir").value_or(std::wstring());
  if (const auto lines = switch_value(args, L"--fake-log-lines"))
    append_log_lines(std::stoi(*lines));
  if (const auto marker = switch_value(args, L"--fake-exit-once")) {
    const HANDLE file = CreateFileW(marker->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const std::string pid = std::to_string(start_child(profile));
      write_all(file, pid);
      CloseHandle(file);
      return 0;
    }
  }
  if (const auto status = switch_value(args, L"--fake-exit-at-start")) {
    return std::stoi(*status);
  }
  if (!switch_value(args, L"--remote-debugging-pipe")) return 91;
  const auto pipes = switch_value(args, L"--remote-debugging-io-pipes");
  if (!pipes) return 92;
  const auto comma = pipes->find(L',');
  const auto in = handle_value(std::wstring_view(*pipes).substr(0, comma));
  const auto out = comma == std::wstring::npos
                       ? std::nullopt
                       : handle_value(std::wstring_view(*pipes).substr(comma + 1));
  if (!in || !out) {
    std::fprintf(stderr, "fake browser: --remote-debugging-io-pipes=%s is not two handle values\n",
                 utf8(*pipes).c_str());
    return 93;
  }
  if (GetFileType(*in) != FILE_TYPE_PIPE || GetFileType(*out) != FILE_TYPE_PIPE) {
    std::fprintf(stderr, "fake browser: --remote-debugging-io-pipes=%s names no pipes\n",
                 utf8(*pipes).c_str());
    return 95;
  }
  if (const auto text = switch_value(args, L"--fake-never-answer")) {
    std::fprintf(stderr, "%s\n", utf8(*text).c_str());
    std::fflush(stderr);
    Sleep(INFINITE);
  }
  FakeBrowser browser(*in, *out, profile, switch_value(args, L"--fake-ignore-close").has_value());
  try {
    return browser.serve();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fake browser: %s\n", e.what());
    return 94;
  }
}
