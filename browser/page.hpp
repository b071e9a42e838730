#pragma once
// A tab, the frames inside it and the locators that find its elements.
//
// Every lookup is a description, resolved again at each use: a locator or a
// frame handle may be created before its element or frame exists, and stays
// valid while the page or the frame navigates.
//
// Time-outs are in milliseconds. An operation that exceeds its time-out throws
// TimeoutError; any other failure throws Error.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "browser/errors.hpp"
#include "browser/page_types.hpp"
#include "browser/selector.hpp"

namespace browser {

namespace detail {
class PageSession;
}

class Locator;
class Page;

// A row around a tick (its own check box or radio button), as
// LookupRoot::tick_rows() found it.
struct TickRow {
  std::string row_key;   // LookupRoot::pinned(row_key) finds this row
  std::string tick_key;  // ... and this its tick (the first in it)
  bool ticked = false;
  bool holds_rows = false;  // other such rows lie inside it
  bool has_text = false;    // its text contains the text asked for (not exact)
  // Only when has_text: the text of each of its own cells (tables nested in
  // a cell are part of it) and its whole text, as the page has them (not
  // normalised); the first cell that contains the text, or -1.
  std::vector<std::string> cells;
  std::string text;
  int cell_with_text = -1;
};

// What LookupRoot::rows_holding() found.
struct RowsHolding {
  // The rows that hold the text (has_text), at most `limit` of those with a
  // cell equal to it and at most `limit` others, the first in document
  // order; and every row whose tick is set, whatever its text. In document
  // order. Rows that hold other rows are sent only when ticked and never
  // counted.
  std::vector<TickRow> rows;
  // How many more rows hold the text: with a cell equal to it (compared as
  // exact locators compare), and without.
  std::size_t equal_left_out = 0;
  std::size_t others_left_out = 0;
};

// Factory functions shared by the page, frame handles and locators.
class LookupRoot {
 public:
  // Elements matching a CSS selector.
  Locator locator(const std::string& css) const;
  // Elements of a role whose accessible name matches `name`. Not exact:
  // case-insensitive substring after normalising white space. Exact:
  // case-sensitive equality after the same normalisation. Hidden elements are
  // skipped.
  Locator get_by_role(Role role, const std::string& name, bool exact = false) const;
  // The innermost elements whose text matches, compared as get_by_role does.
  Locator get_by_text(const std::string& text, bool exact = false) const;
  // Elements whose title attribute matches, compared as get_by_role does.
  Locator get_by_title(const std::string& text, bool exact = false) const;
  // The element a snapshot (tick_rows) handed out under `key`, in this
  // frame's document. Operations on it throw Error at once when it has left
  // the document: a look-alike drawn in its place is never taken for it.
  Locator pinned(const std::string& key) const;

  // The visible rows (elements matching `row_css`) inside the matched
  // elements (for a page or frame: its whole document) that carry their own
  // visible tick (elements matching `tick_css`: check boxes or radio
  // buttons), in document order; a row is the nearest one around its tick.
  // Returns at once with every row and its texts. Rows and ticks come with
  // keys for pinned(). `timeout` bounds finding the elements' frame.
  std::vector<TickRow> tick_rows(const std::string& row_css, const std::string& tick_css,
                                 Ms timeout = kDefaultTimeout) const;
  // The same rows, but only those a choice by `text` needs (RowsHolding):
  // the page reads every row's text and sends no other row, so a long list
  // costs little more than a short one. Blocks until some row that holds no
  // other row contains `text` (not exact), up to `timeout`, then throws
  // TimeoutError.
  RowsHolding rows_holding(const std::string& row_css, const std::string& tick_css,
                           const std::string& text, std::size_t limit,
                           Ms timeout = kDefaultTimeout) const;

 protected:
  LookupRoot(std::shared_ptr<detail::PageSession> session, Scope scope, Selector base)
      : session_(std::move(session)), scope_(std::move(scope)), base_(std::move(base)) {}
  Locator with_step(SelectorStep step) const;
  // The frame of the operations that look at the document as it is now,
  // without waiting for elements (defined beside them): bounded by
  // kQuickTimeout, failures named, started over when the document goes away.
  // `act` gets our world's context in the document, or nothing when a frame
  // on the way does not exist, and the deadline.
  template <class Act>
  auto in_document_now(const std::string& doing, Act&& act) const;

  std::shared_ptr<detail::PageSession> session_;
  Scope scope_;
  Selector base_;  // empty for a page or frame
};

// The document inside a frame or iframe element, found through that element at
// each use.
class FrameHandle : public LookupRoot {
 public:
  // A frame inside this frame.
  FrameHandle frame(const Locator& frame_element) const;
  // Blocks until the frame exists and its document has fired
  // DOMContentLoaded with no navigation under way in it or above it.
  void wait_for_load(Ms timeout = kDefaultTimeout) const;
  // The address of the frame's document, once a navigation under way has
  // settled; empty while the frame does not exist. Does not wait for the
  // frame; bounded by kQuickTimeout as count() is.
  std::string url() const;
  Page page() const;
  std::string describe() const;

 private:
  friend class Page;
  friend class Locator;
  FrameHandle(std::shared_ptr<detail::PageSession> session, Scope scope)
      : LookupRoot(std::move(session), std::move(scope), {}) {}
};

struct ClickOptions {
  Ms timeout = kDefaultTimeout;
  // Skip the actionability checks (visible, stable, enabled, receives
  // events). The element is still resolved and its geometry still used.
  bool force = false;
};

class Locator : public LookupRoot {
 public:
  // Narrowing: elements matching `css` inside the matched elements.
  // (locator(), get_by_role(), get_by_text() and get_by_title() narrow too.)
  // Keep only matched elements whose text contains `text` (not exact).
  Locator filter_has_text(const std::string& text) const;
  // Only the first match in document order.
  Locator first() const;
  // Only the match at `index` (0-based) in document order.
  Locator nth(int index) const;

  // Blocks until an element matches in `state`. Several matches: the first
  // visible one counts, else the first.
  void wait_for(WaitState state = WaitState::Visible, Ms timeout = kDefaultTimeout) const;
  // Scrolls the element into view if it is not. Waits for it to be visible
  // and laid out, not for it to hold still.
  void scroll_into_view_if_needed(Ms timeout = kDefaultTimeout) const;
  // Trusted mouse click at the centre of the element.
  void click(const ClickOptions& options = {}) const;
  // Moves the mouse over the element.
  void hover(Ms timeout = kDefaultTimeout, bool force = false) const;
  // Focuses the input, selects its content and replaces it with `value`.
  // Waits for it to be visible, enabled and editable (not for it to hold
  // still: no pointer is involved).
  void fill(const std::string& value, Ms timeout = kDefaultTimeout) const;
  // Ticks a check box or radio button (no-op when already ticked), then
  // verifies that it is ticked.
  void check(Ms timeout = kDefaultTimeout) const;
  // The current value of an input, textarea or select.
  std::string input_value(Ms timeout = kDefaultTimeout) const;
  // Number of elements matching now; does not wait for elements. 0 when a
  // frame on the way does not exist. A document that is being replaced is
  // retried; the whole call is bounded by kQuickTimeout.
  int count() const;
  // The index of the cell in the first header row (thead) of the table
  // around the first matched element whose text, normalised, is `heading`;
  // -1 when there is no such cell, table or element. Does not wait; bounded
  // by kQuickTimeout as count() is.
  int header_column(const std::string& heading) const;
  // Once one of the matched elements is visible: the document's visible text
  // outside the form around the first visible one (outside the element when
  // it has no form), script and style contents left out, white space
  // normalised, at most `limit` characters. Nothing when none is visible.
  // Does not wait; bounded by kQuickTimeout as count() is.
  std::optional<std::string> text_outside_form(int limit) const;
  // Runs `function_declaration` (a JavaScript function text) in the page's
  // isolated world with the array of matched elements and `arg` (passed as
  // data); returns its JSON-serialisable result. Does not wait for elements;
  // bounded by kQuickTimeout as count() is.
  nlohmann::json evaluate_all(const std::string& function_declaration,
                              const nlohmann::json& arg = nullptr) const;

  // The page this locator belongs to (its keyboard, its dialogs).
  Page page() const;
  std::string describe() const;

 private:
  friend class LookupRoot;
  friend class FrameHandle;
  friend class Page;
  Locator(std::shared_ptr<detail::PageSession> session, Scope scope, Selector selector)
      : LookupRoot(std::move(session), std::move(scope), std::move(selector)) {}
  const Selector& selector() const { return base_; }
  // The frame of the operations on the element (defined beside them): a
  // deadline, failures named, a fresh lookup whenever the document goes
  // away, and the element held only while `act` uses it. `readiness` names
  // the engine's wait and `condition` is its argument.
  template <class Act>
  auto on_element(const std::string& doing, const std::string& target, Ms timeout,
                  const char* readiness, const nlohmann::json& condition, Act&& act) const;
};

class Page : public LookupRoot {
 public:
  // Navigates the main frame and blocks until the new document has fired
  // DOMContentLoaded. A network failure throws NavigationError
  // "net::ERR_... at {url}".
  void navigate(const std::string& url, Ms timeout = kDefaultNavigationTimeout);
  // The document inside the frame element that `frame_element` finds.
  FrameHandle frame(const Locator& frame_element) const;
  // Trusted key press (down and up) on the focused element of the page, e.g.
  // "Tab", "Enter", "Delete", "a". Throws InputNotAcknowledged when the
  // browser does not confirm it within the input acknowledgement bound.
  void press(const std::string& key) const;
  // Accepts exactly the next browser dialog (alert, confirm, prompt,
  // beforeunload) raised anywhere in the page, its frames included; armed, it
  // stays armed until that dialog comes, however late. A dialog that arrives
  // while nothing is armed is dismissed, so nothing hangs, and the next
  // time-out of a wait on this page names it.
  void accept_next_dialog();
  bool dialog_armed() const;
  // Called with every dialog once it has been answered, on the thread that
  // runs this page's operations, while one of them waits. The callback must
  // not use the page; it must not throw (what it throws is ignored).
  void on_dialog(std::function<void(const Dialog&)> callback);
  // How long a click or a key press, once sent, may take to be confirmed by
  // the browser (at least; a click's own longer time-out also counts).
  // Beyond it the input throws InputNotAcknowledged. Default 10 s.
  void set_input_acknowledge_timeout(Ms timeout);
  // Evaluates a JavaScript function in the main frame's isolated world.
  nlohmann::json evaluate(const std::string& function_declaration,
                          const nlohmann::json& arg = nullptr) const;
  std::string url() const;
  // With the browser kept to an origin: throws ForeignOriginError when the
  // page was found led away before, or its main frame shows (or is going
  // to) another origin now. Does not wait.
  void check_origin() const;
  // From now on (`on`), an operation that waits for an element throws
  // ErrorDocument at once when a document on its way (the main frame's, a
  // frame's it looks through) was answered with an HTTP status of 400 or
  // more, unless that document reloads itself (a Refresh header or a meta
  // refresh). Operations that do not wait are not affected.
  void fail_on_error_documents(bool on);
  // The DER of the certificate that the browser last reported for the
  // page's top-level document, served or refused (a navigation that failed
  // for its certificate reports it too). Waits up to `timeout` for the
  // browser to report one; empty when it has not (a plain http document
  // reports none).
  std::string certificate(Ms timeout) const;
  // Every frame of the page that the browser has told of, with its load now.
  // Does not wait or ask the browser.
  std::vector<FrameLoadState> frame_loads() const;
  // What this page's operations have cost so far (for benchmarks: take it
  // before and after a step).
  PageCosts costs() const;

 private:
  friend class detail::PageSession;
  friend class FrameHandle;
  friend class Locator;
  friend class Context;
  explicit Page(std::shared_ptr<detail::PageSession> session) : LookupRoot(session, {}, {}) {}
};

}  // namespace browser
