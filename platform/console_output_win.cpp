#include "platform/console_output.hpp"

#include "platform/windows_api.hpp"

#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/wide_text.hpp"

namespace platform {
namespace {

enum class Sink { kFileOrPipe, kConsole, kNone };

// Passes each complete line to a Windows handle: as bytes to a file or a
// pipe, as UTF-16 to a console (whose code page then does not matter).
class LineOutput final : public std::streambuf {
 public:
  LineOutput(HANDLE handle, Sink sink) : handle_(handle), sink_(sink) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n' && !write_lines()) return traits_type::eof();
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.find('\n') != std::string::npos && !write_lines()) return 0;
    return count;
  }

  int sync() override {
    // Only whole characters: a line's rest may still be on its way.
    return write(complete_characters(pending_.size())) ? 0 : -1;
  }

 private:
  bool write_lines() { return write(pending_.rfind('\n') + 1); }

  // The longest prefix of the first `length` bytes that ends on a character
  // boundary of UTF-8.
  std::size_t complete_characters(std::size_t length) const {
    std::size_t start = length;
    while (start > 0 && length - start < 3 &&
           (static_cast<unsigned char>(pending_[start - 1]) & 0xC0) == 0x80) {
      --start;
    }
    if (start == 0) return length;
    const auto lead = static_cast<unsigned char>(pending_[start - 1]);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) >= needed ? length : start - 1;
  }

  // Writes and drops the first `length` bytes of pending_.
  bool write(std::size_t length) {
    const std::string text = pending_.substr(0, length);
    pending_.erase(0, length);
    if (text.empty() || sink_ == Sink::kNone) return true;
    if (sink_ == Sink::kConsole) {
      const std::wstring wide = platform::widen_utf8(text);
      DWORD written = 0;
      return WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteFile(handle_, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
        return false;
      }
      rest.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  Sink sink_;
  std::string pending_;
};

bool goes_to_file_or_pipe(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool attach_to_console() {
  if (AttachConsole(ATTACH_PARENT_PROCESS)) return true;
  // Some hosts hand even a GUI program their console.
  return GetLastError() == ERROR_ACCESS_DENIED;
}

HANDLE console_output() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

ConsoleOutput connect_console_output() noexcept {
  static bool connected = false;
  static ConsoleOutput result = ConsoleOutput::kNowhere;
  if (connected) return result;
  connected = true;
  try {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool out_redirected = goes_to_file_or_pipe(out);
    const bool err_redirected = goes_to_file_or_pipe(err);
    HANDLE console = INVALID_HANDLE_VALUE;
    if ((!out_redirected || !err_redirected) && attach_to_console()) console = console_output();
    const auto sink_for = [&](bool redirected, HANDLE handle) {
      if (redirected) return new LineOutput(handle, Sink::kFileOrPipe);
      if (console != INVALID_HANDLE_VALUE) return new LineOutput(console, Sink::kConsole);
      return new LineOutput(nullptr, Sink::kNone);
    };
    // Never deleted: the streams are flushed at exit, after every static
    // object of ours is gone.
    std::cout.rdbuf(sink_for(out_redirected, out));
    std::streambuf* error_output = sink_for(err_redirected, err);
    std::cerr.rdbuf(error_output);
    std::clog.rdbuf(error_output);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
    result = out_redirected                    ? ConsoleOutput::kRedirected
             : console != INVALID_HANDLE_VALUE ? ConsoleOutput::kParentConsole
                                               : ConsoleOutput::kNowhere;
  } catch (...) {
  }
  return result;
}

}  // namespace platform
