#pragma once
// The side of a fleet's member (fleet.hpp) that listens to its parent. Its
// standard input is a pipe from the parent: the first line is the password
// (--password-stdin), then it stays open for as long as the parent wants the
// run to go on. A line on it names the parent's stop request; its end
// without one means the parent has gone.
#include <string_view>

namespace cli {

// What a member names as its stop request when its input ends without a
// word: its parent has gone (killed, or crashed).
inline constexpr char kParentGoneText[] = "상위 tavemir-cli 종료";

// The stop request the parent's `line` names, as a text that lives as long
// as the program: one of the names stop_request() gives on POSIX or Windows,
// else kParentGoneText. The line is the parent's, but nothing of it is kept.
const char* stop_reason_from_parent(std::string_view line);

// Call once, after the password line has been read: a thread of its own
// waits for the parent's word on standard input and then makes the stop
// request (request_stop), which ends the run's browser at once. The thread
// is left to end with the process. Never throws but std::system_error.
void watch_parent_for_stop();

}  // namespace cli
