#pragma once
// The plain values that a page's operations and the session beneath them
// share: time-outs, where a lookup runs, what became of a dialog.
#include <chrono>
#include <string>
#include <vector>

#include "browser/selector.hpp"

namespace browser {

using Ms = std::chrono::milliseconds;
inline constexpr Ms kDefaultTimeout{30000};
inline constexpr Ms kDefaultNavigationTimeout{30000};

inline constexpr Ms kDefaultInputAcknowledgeTimeout{10000};
// The bound of the operations that do not wait for elements.
inline constexpr Ms kQuickTimeout{10000};

enum class WaitState { Attached, Visible };

// A browser dialog (alert, confirm, prompt, beforeunload) and what was done
// with it.
struct Dialog {
  std::string type;  // "alert", "confirm", "prompt" or "beforeunload"
  std::string message;
  bool accepted = false;  // false: dismissed, because nothing was armed
};

// What a page's operations have cost so far, as the protocol calls they
// made: the time of the calls that wait inside the page (for an element to
// appear or to hold still, for a row to hold a text, for a layout or a
// load) and of every other call (resolving, measuring, input events); time
// spent between calls is in neither.
struct PageCosts {
  std::chrono::microseconds waiting_for_page{0};
  std::chrono::microseconds own_calls{0};
  int calls = 0;
};

// A frame's load as the page knows it now, for telling why an operation
// failed.
struct FrameLoadState {
  std::string url;        // the address the frame shows or is loading
  bool loading = false;   // a navigation under way, or its document not yet loaded
  bool cut_off = false;   // its document's response ended before it was complete
  std::string net_error;  // its last navigation failed with this network error
                          // ("net::ERR_CONNECTION_REFUSED") before any answer
};

// Where a lookup runs: the page's main document, or the document inside a
// chain of frame elements.
struct Scope {
  std::vector<Selector> frames;
};

}  // namespace browser
