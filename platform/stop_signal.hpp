#pragma once
// How the programs name the signal that stopped them, in their log.

namespace platform {

// "Ctrl-C(SIGINT)", "SIGTERM", "SIGHUP", "SIGQUIT"; "signal" for any other
// (and on Windows, which has none of these). A static text;
// async-signal-safe.
const char* stop_signal_name(int signal_number) noexcept;

}  // namespace platform
