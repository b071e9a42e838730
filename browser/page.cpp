#include "browser/page.hpp"

#include <algorithm>
#include <utility>

#include "browser/tab/operation.hpp"
#include "browser/tab/page_session.hpp"

namespace browser {

using detail::Clock;
using detail::ContextLost;
using detail::ElementHandle;
using detail::json;
using detail::PageSession;
using detail::retrying;
using detail::ScopeContext;
using detail::translate_failures;

// What a look-up that does not wait has: nothing when a frame is missing.
using MaybeContext = std::optional<ScopeContext>;

namespace {

// An element handle released when it goes out of scope.
class HeldElement {
 public:
  HeldElement(PageSession& session, ElementHandle handle) : session_(session), handle_(handle) {}
  ~HeldElement() { session_.frames().release(handle_); }
  // A copy would release the same handle a second time. The session is held by reference and has
  // to outlive this object.
  HeldElement(const HeldElement&) = delete;
  HeldElement& operator=(const HeldElement&) = delete;
  const ElementHandle& handle() const { return handle_; }

 private:
  PageSession& session_;
  ElementHandle handle_;
};

// Every operation's failures name what it did and to which element.
template <class F>
auto operation(const std::string& doing, const std::string& target, Ms timeout, F&& body)
    -> decltype(body()) {
  return translate_failures(doing + " " + target, timeout, std::forward<F>(body));
}

// Outermost frame first. Each part ends in the four characters " >> ", which describe_lookup()
// relies on when it cuts the last one off.
std::string frames_prefix(const Scope& scope) {
  std::string out;
  for (const auto& frame : scope.frames) out += "frame(" + describe_selector(frame) + ") >> ";
  return out;
}

// How messages name a lookup's root or element.
std::string describe_lookup(const Scope& scope, const Selector& base) {
  auto text = frames_prefix(scope);
  if (!base.empty()) return text + describe_selector(base);
  if (text.empty()) return "the page";
  // A frame with no selector after it: "frame(x) >> " loses its last four characters and reads
  // "frame(x)".
  return text.substr(0, text.size() - 4);
}

// These words are more than message text: wait_for() also sends them to the page as the condition
// of "waitFor", so changing one changes what is waited for.
const char* state_name(WaitState state) {
  return state == WaitState::Visible ? "visible" : "attached";
}

ElementHandle wait_element(PageSession& session, const Scope& scope, const Selector& selector,
                           const std::string& function, const json& condition,
                           Clock::time_point deadline, const std::string& what) {
  const auto context = *session.frames().scope_context(scope, deadline, true, what);
  const auto found = session.frames().engine_call(
      context, function,
      {selector_to_json(selector), condition, detail::remaining(deadline).count()}, deadline,
      false);
  if (!found.contains("objectId")) throw Error("no element for " + what);
  return {context.id, found["objectId"].get<std::string>()};
}

// Centre of the element's first box, in the tab's viewport coordinates.
std::optional<std::pair<double, double>> element_centre(PageSession& session,
                                                        const ElementHandle& element,
                                                        Clock::time_point deadline) {
  // An empty result means that the element has no usable box at the moment, and pointer_action()
  // then waits a frame and looks again. A lost document is reported by ContextLost instead, so the
  // two must not be mixed up.
  json reply;
  try {
    reply = session.call("DOM.getContentQuads", {{"objectId", element.object_id}}, deadline);
  } catch (const detail::ProtocolError& e) {
    // The protocol has just the message text to tell an element without layout from other errors.
    // Any other protocol error is taken as the document having gone away, which starts the
    // operation over.
    if (e.protocol_message().find("Could not compute content quads") != std::string::npos) {
      return std::nullopt;
    }
    throw ContextLost(e.protocol_message());
  }
  // Each quad is four corners as x, y pairs, eight numbers in all. An inline element broken over
  // lines has several; the first of sufficient size is used, since the middle of them all could
  // lie outside every one.
  for (const auto& quad : reply.value("quads", json::array())) {
    if (!quad.is_array() || quad.size() != 8) continue;
    double xs[4];
    double ys[4];
    for (int i = 0; i < 4; ++i) {
      xs[i] = quad[2 * i].get<double>();
      ys[i] = quad[2 * i + 1].get<double>();
    }
    // Shoelace formula, giving twice the area. Corners (10,20), (110,20), (110,60), (10,60) add
    // -2000, 4400, 6000 and -400, so 8000, an area of 4000 and the centre (60,40). The sign
    // depends on the direction of the corners, which a mirroring transform reverses, hence
    // std::abs.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      area += xs[i] * ys[j] - xs[j] * ys[i];
    }
    // Boxes of less than one square pixel offer nothing to aim at, so the next one is tried.
    if (std::abs(area) / 2 < 1) continue;
    return std::make_pair((xs[0] + xs[1] + xs[2] + xs[3]) / 4, (ys[0] + ys[1] + ys[2] + ys[3]) / 4);
  }
  return std::nullopt;
}

}  // namespace

// ---- the frames of the operations ----------------------------------------

template <class Act>
auto LookupRoot::in_document_now(const std::string& doing, Act&& act) const {
  // The deadline is taken once, outside retrying(), so repeated tries share it. Passing `false` to
  // scope_context() lets it come back empty when a frame on the path is not there; `act` receives
  // that as an empty optional and has to supply its own answer, such as 0 for count().
  const auto deadline = Clock::now() + kQuickTimeout;
  const auto what = describe_lookup(scope_, base_);
  return operation(doing, what, kQuickTimeout, [&] {
    return retrying(deadline, [&] {
      return act(session_->frames().scope_context(scope_, deadline, false, what), deadline);
    });
  });
}

// The element is looked up inside retrying(), because a handle from a replaced document is of no
// use in the new one. `act` may therefore run more than once. The handle is released when `act`
// returns or throws, so `act` must not keep it. `target` is the wording for messages and may say
// more than the element's own description.
template <class Act>
auto Locator::on_element(const std::string& doing, const std::string& target, Ms timeout,
                         const char* readiness, const json& condition, Act&& act) const {
  const auto deadline = Clock::now() + timeout;
  const auto what = describe();
  return operation(doing, target, timeout, [&] {
    return retrying(deadline, [&] {
      HeldElement element(
          *session_, wait_element(*session_, scope_, base_, readiness, condition, deadline, what));
      return act(element.handle(), deadline);
    });
  });
}

// ---- lookups ---------------------------------------------------------------

Locator LookupRoot::with_step(SelectorStep step) const {
  // Works on a copy, so the lookup it is called on stays unchanged and can be the start of several
  // others. Steps keep the order of the calls: locator("tr").filter_has_text("A").nth(1) holds
  // Css, HasText, Nth.
  Selector selector = base_;
  selector.push_back(std::move(step));
  return Locator(session_, scope_, std::move(selector));
}

Locator LookupRoot::locator(const std::string& css) const {
  return with_step({.kind = SelectorStep::Kind::Css, .value = css});
}

Locator LookupRoot::get_by_role(Role role, const std::string& name, bool exact) const {
  return with_step({.kind = SelectorStep::Kind::Role, .value = name, .role = role, .exact = exact});
}

Locator LookupRoot::get_by_text(const std::string& text, bool exact) const {
  return with_step({.kind = SelectorStep::Kind::Text, .value = text, .exact = exact});
}

Locator LookupRoot::get_by_title(const std::string& text, bool exact) const {
  return with_step({.kind = SelectorStep::Kind::Title, .value = text, .exact = exact});
}

// Starts a new selector instead of extending base_: the frames are kept, but the steps of this
// lookup do not apply to the pinned element.
Locator LookupRoot::pinned(const std::string& key) const {
  return Locator(session_, scope_, {{.kind = SelectorStep::Kind::Pinned, .value = key}});
}

// The path comes from the element's own scope, not from this handle. An element found inside frame
// A thus gives the path A, then itself, and nested frames add up by themselves.
FrameHandle FrameHandle::frame(const Locator& frame_element) const {
  Scope scope = frame_element.scope_;
  scope.frames.push_back(frame_element.selector());
  return FrameHandle(session_, std::move(scope));
}

void FrameHandle::wait_for_load(Ms timeout) const {
  const auto deadline = Clock::now() + timeout;
  const auto what = describe();
  operation("waiting for the load of", what, timeout, [&] {
    // Nothing is called in the frame that would confirm a way known from
    // before: every frame element is looked up.
    retrying(deadline,
             [&] { session_->frames().scope_context(scope_, deadline, true, what, true); });
  });
}

std::string FrameHandle::url() const {
  return in_document_now("reading the address of",
                         [&](MaybeContext context, Clock::time_point deadline) {
                           if (!context) return std::string();
                           return session_->frames()
                               .engine_call(*context, "documentUrl", json::array(), deadline, true)
                               .value("value", std::string());
                         });
}

Page FrameHandle::page() const {
  return Page(session_);
}

std::string FrameHandle::describe() const {
  return describe_lookup(scope_, base_);
}

Locator Locator::filter_has_text(const std::string& text) const {
  return with_step({.kind = SelectorStep::Kind::HasText, .value = text});
}

Locator Locator::first() const {
  return with_step({.kind = SelectorStep::Kind::First});
}

Locator Locator::nth(int index) const {
  return with_step({.kind = SelectorStep::Kind::Nth, .index = index});
}

Page Locator::page() const {
  return Page(session_);
}

std::string Locator::describe() const {
  return describe_lookup(scope_, base_);
}

// ---- operations on elements ------------------------------------------------

void Locator::wait_for(WaitState state, Ms timeout) const {
  // The wait happens while on_element() finds the element, so nothing is left to do with it and
  // the handle is released at once.
  on_element("waiting for", describe() + " to be " + state_name(state), timeout, "waitFor",
             state_name(state), [](const ElementHandle&, Clock::time_point) {});
}

void Locator::scroll_into_view_if_needed(Ms timeout) const {
  // Scrolled in the page as soon as it is visible and laid out: whatever
  // moves it afterwards, a click scrolls it into view again itself.
  on_element("scrolling into view", describe(), timeout, "waitActionable",
             {{"force", false}, {"stable", false}, {"scroll", true}},
             [](const ElementHandle&, Clock::time_point) {});
}

namespace {

// What the witness armed before a click saw of it. Unknown (the document
// went away, taking the witness with it) counts as reached: the click did
// something there.
struct ClickOutcome {
  bool reached = true;
  bool moved = false;  // the element's box changed between measuring and the press
  // Filled in only when `reached` is false: a description of what the event would have hit, for
  // the error messages.
  std::string target;
};

ClickOutcome read_witness(PageSession& session, const ElementHandle& handle,
                          Clock::time_point deadline) {
  json seen;
  try {
    seen = session.frames()
               .element_call(handle, "readWitness", json::array(), deadline, true)
               .value("value", json::object());
  } catch (const detail::ConnectionClosed&) {
    // Must be caught before the general case below, which would otherwise count a click as done
    // although the browser is gone.
    throw;
  } catch (const Error&) {
    return {};
  }
  // A document without an armed witness is a new one, so it counts as reached too. Only an armed
  // witness that saw nothing arrive, {"armed": true, "reached": false}, reports a miss.
  if (!seen.value("armed", false) || seen.value("reached", false)) return {};
  const auto target = seen.value("target", std::string());
  return {false, seen.value("moved", false),
          target.empty() ? "nothing in the element's documents" : target};
}

// Moves the mouse to the element, and clicks when asked. Unless forced, waits
// until the element is visible, stable, enabled (for a click) and would
// receive the events itself, and stops events that would land elsewhere.
void pointer_action(PageSession& session, const Scope& scope, const Selector& selector,
                    const std::string& what, Clock::time_point deadline, bool force, bool click) {
  retrying(deadline, [&] {
    for (;;) {
      const long witness = click ? session.new_witness() : 0;
      // Unforced, the page scrolls the element into view and checks that it
      // would receive the events itself, all in the same wait. Forced or
      // not, the same call then makes it ready for the pointer: forced
      // actions skip the checks on the element, not the layout. The box is
      // measured once the document's style sheets are in and, in a shown
      // window, drawn (a shown window also applies a scroll requested
      // through the protocol a frame late): a box measured earlier moves
      // before the press arrives.
      const json prepare = {{"scroll", force},
                            {"shown", session.shown()},
                            {"witness", click},
                            {"report", witness},
                            {"block", !force}};
      HeldElement element(session, wait_element(session, scope, selector, "waitActionable",
                                                {{"force", force},
                                                 {"enabled", click},
                                                 {"pointer", !force},
                                                 {"prepare", prepare}},
                                                deadline, what));
      const auto& handle = element.handle();
      const auto centre = element_centre(session, handle, deadline);
      if (!centre) {
        if (Clock::now() >= deadline) throw TimeoutError("element has no visible box");
        session.frames().engine_call(handle.context, "nextFrame", json::array(), deadline, true);
        if (Clock::now() >= deadline) throw TimeoutError("element has no visible box");
        continue;
      }
      // Once the pointer is on its way, a short time-out must not cut a
      // press from its release.
      const auto input_deadline =
          std::max(deadline, Clock::now() + session.input().acknowledge_timeout());
      if (!click) {
        session.input().mouse_move(centre->first, centre->second, input_deadline);
        return;
      }
      session.input().mouse_click(centre->first, centre->second, input_deadline);
      // Most clicks reach their element and say so before the click is
      // acknowledged: nothing to ask then.
      if (session.witness_reported(witness)) return;
      const auto outcome = read_witness(session, handle, input_deadline);
      if (outcome.reached) return;
      // A forced click lands on whatever covers the element, by design; one
      // aimed where the element no longer is was stopped before the page saw
      // it and reports so rather than passing for a click (the caller may
      // click again). An unforced click that would have landed elsewhere was
      // stopped too, and tries again.
      if (force) {
        if (!outcome.moved) return;
        throw Error("the element moved while it was clicked: the click at (" +
                    std::to_string(static_cast<int>(centre->first)) + ", " +
                    std::to_string(static_cast<int>(centre->second)) + ") went to " +
                    outcome.target);
      }
      if (Clock::now() >= deadline) throw TimeoutError("the click went to " + outcome.target);
    }
  });
}

// Waits for the element to be attached, not visible, so the state of a box hidden behind a styled
// label can be read. It has its own retrying() and its own handle, independent of the click that
// check() makes between two calls.
bool is_checked(PageSession& session, const Scope& scope, const Selector& selector,
                const std::string& what, Clock::time_point deadline) {
  return retrying(deadline, [&] {
    HeldElement element(
        session, wait_element(session, scope, selector, "waitFor", "attached", deadline, what));
    return session.frames()
        .element_call(element.handle(), "checkState", json::array(), deadline, true)
        .value("value", false);
  });
}

}  // namespace

// Does not go through on_element(), since a stopped click needs a new lookup within the same try;
// pointer_action() does its own finding and retrying.
void Locator::click(const ClickOptions& options) const {
  const auto deadline = Clock::now() + options.timeout;
  const auto what = describe();
  operation("clicking", what, options.timeout,
            [&] { pointer_action(*session_, scope_, base_, what, deadline, options.force, true); });
}

void Locator::hover(Ms timeout, bool force) const {
  const auto deadline = Clock::now() + timeout;
  const auto what = describe();
  // The last argument makes this a move without a press. It also drops the demand that the element
  // be enabled, so a disabled control can be hovered.
  operation("hovering", what, timeout,
            [&] { pointer_action(*session_, scope_, base_, what, deadline, force, false); });
}

void Locator::fill(const std::string& value, Ms timeout) const {
  on_element(
      "filling", describe(), timeout, "waitActionable",
      {{"force", false}, {"stable", false}, {"enabled", true}, {"editable", true}},
      [&](const ElementHandle& element, Clock::time_point deadline) {
        // In the page, at the moment of the focus: the element's own
        // document is of the page's origin (a page of another one is
        // never typed into).
        const auto origin = session_->frames().kept_origin();
        const auto prepared = session_->frames()
                                  .element_call(element, "prepareFill", {origin}, deadline, true)
                                  .value("value", json());
        if (prepared.is_string()) session_->frames().led_away(prepared.get<std::string>());
        if (value.empty()) {
          session_->input().press_key("Delete", deadline);
        } else {
          session_->input().insert_text(value, deadline);
        }
        // The same element of the same document holds the text: the
        // keys went where they were meant to. (A document replaced
        // meanwhile loses this handle and the fill starts over.)
        const auto held = session_->frames()
                              .element_call(element, "heldText", json::array(), deadline, true)
                              .value("value", json());
        if (!held.is_string() || held.get<std::string>() != value) {
          throw Error("the element did not keep the text typed into it");
        }
      });
}

void Locator::check(Ms timeout) const {
  const auto deadline = Clock::now() + timeout;
  const auto what = describe();
  operation("checking", what, timeout, [&] {
    // A box already ticked is left alone, since a click would untick it.
    if (is_checked(*session_, scope_, base_, what, deadline)) return;
    pointer_action(*session_, scope_, base_, what, deadline, false, true);
    // The click may have been delivered and still had no effect, for instance when a script
    // reverts it, so the state is read again. No retrying() surrounds the three steps: if the
    // document is lost during this last read, only the read is repeated and not the click, which
    // could undo the tick.
    if (!is_checked(*session_, scope_, base_, what, deadline)) {
      throw Error("clicking " + what + " did not tick it");
    }
  });
}

// Being attached is enough, so hidden inputs can be read as well.
std::string Locator::input_value(Ms timeout) const {
  return on_element("reading the value of", describe(), timeout, "waitFor", "attached",
                    [&](const ElementHandle& element, Clock::time_point deadline) {
                      return session_->frames()
                          .element_call(element, "inputValue", json::array(), deadline, true)
                          .value("value", std::string());
                    });
}

int Locator::count() const {
  return in_document_now("counting", [&](MaybeContext context, Clock::time_point deadline) {
    if (!context) return 0;
    return session_->frames()
        .engine_call(*context, "count", {selector_to_json(base_)}, deadline, true)
        .value("value", 0);
  });
}

int Locator::header_column(const std::string& heading) const {
  return in_document_now("reading the header of the table around", [&](MaybeContext context,
                                                                       Clock::time_point deadline) {
    if (!context) return -1;
    return session_->frames()
        .engine_call(*context, "headerColumn", {selector_to_json(base_), heading}, deadline, true)
        .value("value", -1);
  });
}

std::optional<std::string> Locator::text_outside_form(int limit) const {
  return in_document_now(
      "reading the text outside the form of",
      [&](MaybeContext context, Clock::time_point deadline) -> std::optional<std::string> {
        if (!context) return std::nullopt;
        const auto text = session_->frames()
                              .engine_call(*context, "textOutsideForm",
                                           {selector_to_json(base_), limit}, deadline, true)
                              .value("value", json());
        if (!text.is_string()) return std::nullopt;
        return text.get<std::string>();
      });
}

json Locator::evaluate_all(const std::string& function_declaration, const json& arg) const {
  const auto what = describe();
  const std::string declaration =
      "function(steps, arg, none) {"
      "  const elements = none ? [] : globalThis.__tavemir.query(steps);"
      "  return (" +
      function_declaration +
      ")(elements, arg);"
      "}";
  return in_document_now(
      "evaluating on", [&](MaybeContext context, Clock::time_point deadline) {
        const bool none = !context;
        if (none) context = session_->frames().scope_context({}, deadline, false, what);
        return session_->frames().function_call(*context, declaration,
                                                {selector_to_json(base_), arg, none}, deadline);
      });
}

// ---- the page --------------------------------------------------------------

void Page::navigate(const std::string& url, Ms timeout) {
  // Time-out and other failures come from navigation() as they are; only the loss of the
  // connection is reworded, to include the address. Nothing is retried here.
  try {
    session_->navigation().navigate(url, timeout);
  } catch (const detail::ConnectionClosed& e) {
    throw Error("navigating to \"" + url + "\" failed: the browser is gone (" + e.what() + ")");
  }
}

FrameHandle Page::frame(const Locator& frame_element) const {
  Scope scope = frame_element.scope_;
  scope.frames.push_back(frame_element.selector());
  return FrameHandle(session_, std::move(scope));
}

void Page::press(const std::string& key) const {
  const Ms timeout = session_->input().acknowledge_timeout();
  // The key goes to whatever has the focus, so the main frame is checked first. There is no
  // retrying(), because a second try could press the key twice. The key's deadline starts after
  // the check and gives it the full acknowledge time-out.
  operation("pressing", "\"" + key + "\"", timeout, [&] {
    session_->frames().check_main_frame();
    session_->input().press_key(key, Clock::now() + timeout);
  });
}

void Page::accept_next_dialog() {
  session_->dialogs().arm();
}

void Page::on_dialog(std::function<void(const Dialog&)> callback) {
  session_->dialogs().on_dialog(std::move(callback));
}

// Besides press(), this sets the least time pointer_action() grants its mouse input: with 300 ms
// left and a value of 2000 ms, the input gets 2000 ms.
void Page::set_input_acknowledge_timeout(Ms timeout) {
  session_->input().set_acknowledge_timeout(timeout);
}

bool Page::dialog_armed() const {
  return session_->dialogs().armed();
}

json Page::evaluate(const std::string& function_declaration, const json& arg) const {
  const auto deadline = Clock::now() + kDefaultTimeout;
  return operation("evaluating in", "the page", kDefaultTimeout, [&] {
    // The function can run again if the document is replaced meanwhile, so its effects should bear
    // repeating. The empty scope stands for the page's main document.
    return retrying(deadline, [&] {
      const auto context = session_->frames().scope_context({}, deadline, false, "the page");
      return session_->frames().function_call(*context, function_declaration, {arg}, deadline);
    });
  });
}

void Page::check_origin() const {
  session_->frames().check_main_frame();
}

// Asks the document itself, so the answer belongs to the document that is current once the call
// succeeds. Unlike the address of a frame, it gets kDefaultTimeout and not kQuickTimeout.
std::string Page::url() const {
  const auto deadline = Clock::now() + kDefaultTimeout;
  return operation("reading the address of", "the page", kDefaultTimeout, [&] {
    return retrying(deadline, [&] {
      const auto context = session_->frames().scope_context({}, deadline, false, "the page");
      return session_->frames()
          .engine_call(*context, "documentUrl", json::array(), deadline, true)
          .value("value", std::string());
    });
  });
}

void Page::fail_on_error_documents(bool on) {
  session_->frames().fail_on_error_documents(on);
}

std::string Page::certificate(Ms timeout) const {
  const auto deadline = Clock::now() + timeout;
  return operation("reading the certificate of", "the page", timeout, [&] {
    // Keeps handling browser messages until one has supplied the certificate; if it is already
    // known, the condition holds from the start. A page that supplies none uses up the whole
    // time-out.
    session_->pump(deadline, [&] { return !session_->certificate().empty(); });
    return session_->certificate();
  });
}

std::vector<FrameLoadState> Page::frame_loads() const {
  std::vector<FrameLoadState> out;
  for (const auto& state : session_->frames().frame_states()) {
    // Filled by position, so the order here must match the fields of FrameLoadState. The result is
    // a copy and does not follow later changes.
    out.push_back({state.url, state.loading, state.cut_off, state.net_error});
  }
  return out;
}

PageCosts Page::costs() const {
  return session_->costs();
}

}  // namespace browser
