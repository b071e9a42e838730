#pragma once
// What the log says about a run: its header, its success line and its failure
// line. The window and the command line say it alike, so it is written here
// once; every text is UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// What a run does to the printer's address book.
enum class RunKind { kUpdate, kDelete, kEntries };

// The lines logged as a run starts: its heading, the printer, then the entry
// (update and delete) and the new server address (update only).
std::vector<std::string> header_lines(RunKind kind, std::string_view printer,
                                      std::string_view target_name, std::string_view server_ip);

// "✅ ..." once the run has ended well, logout included; for entries with the
// number of names read.
std::string success_line(RunKind kind, std::size_t names_read = 0);

// The title of a failed run, and of any other error the window shows.
inline constexpr char kErrorTitle[] = "오류";
inline constexpr char kTimeoutTitle[] = "타임아웃";

// kTimeoutTitle when the run ran out of time, else kErrorTitle.
std::string_view failure_title(bool timed_out);

// "❌ {failure_title}: {message}".
std::string failure_line(bool timed_out, std::string_view message);

// Shown for a failure that carries no message.
inline constexpr char kUnknownErrorText[] = "알 수 없는 오류";

// `items` separated by ", ", as both programs list printers.
std::string joined(const std::vector<std::string>& items);

}  // namespace automation
