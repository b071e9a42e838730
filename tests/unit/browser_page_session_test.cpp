// A tab's event handling (dialogs, frame contexts, navigations, input, the
// end of the session) against a scripted browser on an in-memory pipe: what
// the browser sends in, which commands the session must send out, and what
// its caller sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/protocol/connection.hpp"
#include "browser/protocol/frame_parser.hpp"
#include "browser/tab/page_session.hpp"
#include "tests/unit/fake_transport.hpp"

using namespace std::chrono_literals;
using browser::Ms;
using browser::detail::Clock;
using browser::detail::Connection;
using browser::detail::PageSession;
using nlohmann::json;

namespace {

// The id that the attach reply hands out and that emit() puts on its events; the two must agree
// for an event to belong to the attached tab.
constexpr const char* kSession = "S";
// The harness's own round trip on the browser's session, so that events sent
// before it have reached the tab's session when it returns.
constexpr const char* kRoundTrip = "Fake.roundTrip";

// The browser's end, scripted. Each command is logged, then answered: by the
// test's answer for its method if there is one, else with a plain result.
// Everything runs on the test's thread, inside the session's writes.
class ScriptedBrowser {
 public:
  using Answer = std::function<void(const json& command)>;

  // These default answers cover what attaching and making a world ask for. The frame tree holds
  // one frame, "main", with loader "L0", so events in the tests must use those names to mean the
  // starting document. The handlers keep `this`, so the object has to outlive the writes on the
  // pipe.
  explicit ScriptedBrowser(FakeTransport& pipe) : pipe_(pipe) {
    pipe_.on_write([this](std::string_view bytes) { received(bytes); });
    answer("Target.attachToTarget", [this](const json& c) { reply(c, {{"sessionId", kSession}}); });
    answer("Page.getFrameTree", [this](const json& c) {
      reply(c, {{"frameTree", {{"frame", {{"id", "main"}, {"loaderId", "L0"}}}}}});
    });
    // Ids count up from 1, so an outcome tells worlds apart: "context 1" twice means the first
    // world was reused, "context 2" that a second was made.
    answer("Page.createIsolatedWorld", [this](const json& c) {
      reply(c, {{"executionContextId", ++contexts_}});
    });
  }

  // Replaces an earlier answer for the method, the constructor's included. The answer must call
  // reply() itself; one that doesn't leaves the command waiting, which the unconfirmed click
  // relies on.
  void answer(const std::string& method, Answer answer) { answers_[method] = std::move(answer); }
  void reply(const json& command, const json& result) {
    json message = {{"id", command.at("id")}, {"result", result}};
    // The session id is copied only where the command had one, so commands on the browser's own
    // session, such as the round trip, are answered there and not on the tab's.
    if (command.contains("sessionId")) message["sessionId"] = command["sessionId"];
    push(message);
  }
  // Events carry no "id", which is what sets them apart from replies. An answer may emit before or
  // after it replies; the session reads them in the order they were pushed.
  void emit(const std::string& method, const json& params) {
    push({{"method", method}, {"params", params}, {"sessionId", kSession}});
  }
  // Commands received since the tab was attached.
  const std::vector<json>& commands() const { return commands_; }
  // Empties the log only; the answers and the context counter stay as they are.
  void forget_commands() { commands_.clear(); }

 private:
  void push(const json& message) { pipe_.push(browser::detail::frame_message(message)); }
  void received(std::string_view bytes) {
    std::vector<std::string> messages;
    parser_.feed(bytes, messages);
    for (const auto& text : messages) {
      const json command = json::parse(text);
      const std::string method = command.at("method");
      // Leaving the round trip out of the log lets a case flush anywhere without listing it among
      // the expected commands. Logging comes before answering, so the log keeps the sending order
      // even when an answer leads to further commands.
      if (method != kRoundTrip) commands_.push_back(command);
      if (auto it = answers_.find(method); it != answers_.end()) {
        // The answer runs in place from the map, so it must not replace the entry of its own
        // method while running: that would destroy the function being executed.
        it->second(command);
      } else {
        reply(command, json::object());
      }
    }
  }

  FakeTransport& pipe_;
  browser::detail::FrameParser parser_;
  std::map<std::string, Answer> answers_;
  std::vector<json> commands_;
  int contexts_ = 0;
};

// Events as the browser sends them.
json dialog(const std::string& type, const std::string& message) {
  return {{"type", type},
          {"message", message},
          {"url", "http://printer/"},
          {"hasBrowserHandler", false}};
}
// No commit in these tests uses loader "L?", so a start can be tied to its later commit by the
// frame only.
json started(const std::string& frame, const std::string& url) {
  return {{"frameId", frame},
          {"url", url},
          {"loaderId", "L?"},
          {"navigationType", "differentDocument"}};
}
json committed(const std::string& frame, const std::string& loader, const std::string& url) {
  json f = {{"id", frame}, {"loaderId", loader}, {"url", url}};
  // Only the main frame has no parent; a frame such as "work" is reported as a child of "main".
  if (frame != "main") f["parentId"] = "main";
  return {{"frame", f}, {"type", "Navigation"}};
}
// The loader id says which document has loaded. A case pairs it with the commit's id, as in "L2"
// with "L2", or gives an older one to show that it doesn't count.
json dom_content_loaded(const std::string& frame, const std::string& loader) {
  return {
      {"frameId", frame}, {"loaderId", loader}, {"name", "DOMContentLoaded"}, {"timestamp", 1.0}};
}
// A reply to Runtime.callFunctionOn whose wait ran out inside the page.
json page_timeout(const std::string& reason) {
  // The reason sits between a marker and a stack line. For "waiting for the list" the cases expect
  // exactly "TimeoutError: waiting for the list", so the session has to recognise the marker and
  // cut off what surrounds the reason.
  const std::string description = "Error: __tavemir_timeout__:" + reason + "\n    at waitFor";
  return {
      {"result", {{"type", "object"}, {"subtype", "error"}, {"description", description}}},
      {"exceptionDetails",
       {{"exceptionId", 1},
        {"text", "Uncaught (in promise)"},
        {"lineNumber", 0},
        {"columnNumber", 0},
        {"exception", {{"type", "object"}, {"subtype", "error"}, {"description", description}}}}}};
}

// The document inside the frame element frame[name='work'].
browser::Scope work_frame() {
  browser::Scope scope;
  // One frame selector made of a single step: the element is looked up in the main document, and
  // the scope then stands for the document within it.
  scope.frames.push_back(
      {{.kind = browser::SelectorStep::Kind::Css, .value = "frame[name='work']"}});
  return scope;
}

// A tab attached over the scripted browser. `seen` is what our side saw, in
// order: dialogs told to the callback, and the outcome of each action.
struct Harness {
  // Not owned: the transport belongs to `connection`, so this pointer is good only while the
  // connection lives.
  FakeTransport* pipe = nullptr;
  // Declared before `connection` and so destroyed after it, because the transport's write handler
  // calls into this object.
  std::unique_ptr<ScriptedBrowser> browser;
  std::shared_ptr<Connection> connection;
  std::shared_ptr<PageSession> session;
  std::vector<std::string> seen;

  // `origin`: the one the tab is kept to ("" for none).
  explicit Harness(const std::string& origin = "") {
    // The order matters. The raw pointer is taken before the transport is moved away, and the
    // scripted browser must be listening before attach(), whose commands are answered from inside
    // the writes.
    auto transport = std::make_unique<FakeTransport>();
    pipe = transport.get();
    browser = std::make_unique<ScriptedBrowser>(*pipe);
    connection = std::make_shared<Connection>(std::move(transport));
    session = PageSession::attach(connection, "T", false, origin, Clock::now() + 20s);
    // The message is noted unaltered, line breaks and control characters included, whereas a
    // time-out quotes a cleaned form of it. A note reads: dialog confirm "삭제?" dismissed.
    session->dialogs().on_dialog([this](const browser::Dialog& d) {
      seen.push_back("dialog " + d.type + " \"" + d.message + "\" " +
                     (d.accepted ? "accepted" : "dismissed"));
    });
    // Drops the commands of attaching, so a case's expected list starts with the first command its
    // own run causes.
    browser->forget_commands();
  }
  // The session is let go before the connection is shut down, and both happen while the scripted
  // browser still exists to answer any last write.
  ~Harness() {
    session.reset();
    connection->shutdown();
  }

  void event(const std::string& method, const json& params) { browser->emit(method, params); }
  // Events sent so far have been handled once this returns.
  void flush() { connection->call(kRoundTrip, json::object(), "", Clock::now() + 20s); }

  // Runs one of our actions and notes its outcome.
  void act(const std::function<std::string()>& action) {
    // Each outcome begins with the exception's type name, so a case checks the kind of failure as
    // well as its text. A handler also takes derived types, so browser::Error stands last; moved
    // up, it could swallow the more specific ones. An exception of another type leaves act() and
    // fails the test.
    try {
      seen.push_back(action());
    } catch (const browser::InputNotAcknowledged& e) {
      seen.push_back(std::string("InputNotAcknowledged: ") + e.what());
    } catch (const browser::detail::ReplyTimeout& e) {
      seen.push_back(std::string("ReplyTimeout: ") + e.what());
    } catch (const browser::TimeoutError& e) {
      seen.push_back(std::string("TimeoutError: ") + e.what());
    } catch (const browser::detail::ConnectionClosed& e) {
      seen.push_back(std::string("ConnectionClosed: ") + e.what());
    } catch (const browser::Error& e) {
      seen.push_back(std::string("Error: ") + e.what());
    }
  }
  // The 20 s default is a ceiling that passing cases don't reach; cases that expect a time-out
  // pass a short limit. "the list" comes back in the error as "(looking for the list)".
  void lookup(const browser::Scope& scope = {}, Ms timeout = 20000ms) {
    act([&] {
      const auto context =
          session->frames().scope_context(scope, Clock::now() + timeout, true, "the list");
      return "context " + (context ? std::to_string(context->id) : std::string("none"));
    });
  }
  // An engine wait in the page that runs out of time there.
  void wait_in_page_times_out() {
    // This answer stays in place for the rest of the case, so later calls of
    // Runtime.callFunctionOn time out in the same way.
    browser->answer("Runtime.callFunctionOn", [this](const json& c) {
      browser->reply(c, page_timeout("waiting for the list"));
    });
    act([&] {
      // Context 1 is named directly, without a look-up, so Runtime.callFunctionOn is the only
      // command this adds. The deadline is far off: the TimeoutError comes from the page's reply,
      // not from our clock.
      session->frames().engine_call(1, "waitFor", json::array(), Clock::now() + 20s, false);
      return std::string("found");
    });
  }
  void click(Ms timeout = 20000ms) {
    act([&] {
      // The deadline is one point in time, so the limit covers the move, the press and the release
      // together, not each of them.
      session->input().mouse_click(10, 20, Clock::now() + timeout);
      return std::string("clicked");
    });
  }
  void navigate(const std::string& url, Ms timeout = 20000ms) {
    act([&] {
      // Navigation takes a duration instead of a deadline, and its error repeats it, as in
      // "Timeout 300ms exceeded".
      session->navigation().navigate(url, timeout);
      return std::string("navigated");
    });
  }
  // Answers Page.navigate with `result`, sending `before` and `after` around
  // the reply.
  void navigation_answer(json result, std::vector<std::pair<std::string, json>> before,
                         std::vector<std::pair<std::string, json>> after) {
    // The values are copied into the answer because it runs later, from within navigate(), when
    // this function's arguments are gone. Events in `before` reach the session ahead of the reply,
    // and so before it can know the loader id of its own navigation.
    browser->answer("Page.navigate", [this, result, before, after](const json& c) {
      for (const auto& [method, params] : before) browser->emit(method, params);
      browser->reply(c, result);
      for (const auto& [method, params] : after) browser->emit(method, params);
    });
  }
};

// "Method" or "Method {params the command must carry}".
bool command_matches(const json& command, const std::string& expected) {
  // The first space splits method from parameters. With no space, substr() keeps the whole text as
  // the method and the parameters go unchecked.
  const auto space = expected.find(' ');
  if (command.at("method") != expected.substr(0, space)) return false;
  if (space == std::string::npos) return true;
  const auto params = command.value("params", json::object());
  const json wanted = json::parse(expected.substr(space + 1));
  // Only the listed keys are compared, so a command may carry more: {"type":"mouseMoved"} matches
  // whatever the coordinates are. A nested value must be equal as a whole.
  for (const auto& [key, value] : wanted.items()) {
    if (!params.contains(key) || params[key] != value) return false;
  }
  return true;
}
// An expected outcome ending in "..." is a prefix.
bool outcome_matches(const std::string& seen, const std::string& expected) {
  // The length check keeps size() - 3 from wrapping round on texts shorter than the dots.
  if (expected.size() >= 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    return seen.rfind(expected.substr(0, expected.size() - 3), 0) == 0;
  }
  return seen == expected;
}

// A command for a failure message, without the engine's source.
std::string brief(json command) {
  // The command is taken by value because it is edited here. If it has no "params", operator[]
  // adds a null, which contains() answers with false and dump() prints as "null".
  auto& params = command["params"];
  if (params.contains("expression")) params["expression"] = "...";
  return command["method"].get<std::string>() + " " + params.dump();
}

// One row of the table. `sent` is written in the form command_matches() reads and `seen` in the
// form outcome_matches() reads; both must agree in number and order.
struct SessionCase {
  const char* what;
  std::function<void(Harness&)> run;  // what the browser sends and what we do, in order
  std::vector<std::string> sent;      // every command the session sent, in order
  std::vector<std::string> seen;
};

// The frame is led to another origin while our world is being made in it: the
// world is then in that document, and nothing is ever called there; the next
// look-up says where the page went.
TEST(PageSession, AWorldMadeWhileTheFrameWasLedAwayIsNeverWorkedIn) {
  // Only a tab given an origin is kept to it; the table below runs without one.
  Harness h("http://printer");
  // The navigation is sent from inside the answer, ahead of the reply. When context 7 arrives, the
  // frame already holds document L1, so a reply that looks successful has to be rejected.
  h.browser->answer("Page.createIsolatedWorld", [&h](const json& c) {
    h.browser->emit("Page.frameStartedNavigating", started("main", "http://elsewhere/login"));
    h.browser->emit("Page.frameNavigated", committed("main", "L1", "http://elsewhere/login"));
    h.browser->emit("Page.lifecycleEvent", dom_content_loaded("main", "L1"));
    h.browser->reply(c, {{"executionContextId", 7}});
  });
  h.lookup();
  // The second look-up fails on the frame's known address, before any wait. Its message gives the
  // origin only, without "/login".
  h.lookup();
  EXPECT_EQ(h.seen, (std::vector<std::string>{
                        "Error: the frame was led to another origin while our world was made in it",
                        "Error: the page was led away to another origin: http://elsewhere"}));
  for (const auto& command : h.browser->commands()) {
    EXPECT_NE(command.at("method"), "Runtime.callFunctionOn") << command.dump();
  }
}

// Each case gets a Harness of its own, so arming, contexts and replaced answers don't carry over
// to the next.
TEST(PageSession, EventSequencesSendTheRightCommands) {
  // The address is the one given when the navigation started, and it stays the same after the
  // commit. Both the main frame's and the inner frame's case therefore expect this text.
  const std::string kLoading =
      R"(TimeoutError: the frame is still loading "http://printer/next.html" (looking for the list))";
  const std::vector<SessionCase> cases = {
      {"a dialog while nothing is armed is dismissed, told, and named by the next time-out only",
       [](Harness& h) {
         h.event("Page.javascriptDialogOpening", dialog("confirm", "삭제하시겠습니까?"));
         h.flush();
         h.wait_in_page_times_out();
         h.wait_in_page_times_out();
       },
       {R"(Page.handleJavaScriptDialog {"accept":false})", "Runtime.callFunctionOn",
        "Runtime.callFunctionOn"},
       {R"(dialog confirm "삭제하시겠습니까?" dismissed)",
        R"(TimeoutError: waiting for the list; a dialog was dismissed meanwhile: "삭제하시겠습니까?")",
        "TimeoutError: waiting for the list"}},

      {"a dismissed dialog is named as a printer's text: one line, escaped, bounded",
       [](Harness& h) {
         // The quoted text is cut to 200 characters: the line break becomes a space, the escape
         // character is written out as four characters, which makes 26 up to the "m", then 173 x's
         // and the ellipsis. The callback still gets all 300 x's.
         h.event("Page.javascriptDialogOpening",
                 dialog("alert", "\n[22:50:00] ✅ 수정 완료\x1b[8m" + std::string(300, 'x')));
         h.flush();
         h.wait_in_page_times_out();
       },
       {R"(Page.handleJavaScriptDialog {"accept":false})", "Runtime.callFunctionOn"},
       {"dialog alert \"\n[22:50:00] ✅ 수정 완료\x1b[8m" + std::string(300, 'x') + "\" dismissed",
        "TimeoutError: waiting for the list; a dialog was dismissed meanwhile: \" [22:50:00] ✅ "
        "수정 완료\\x1b[8m" +
            std::string(199 - 26, 'x') + "…\""}},

      {"armed, the next dialog is accepted and spends the arming",
       [](Harness& h) {
         h.session->dialogs().arm();
         h.event("Page.javascriptDialogOpening", dialog("alert", "저장되었습니다"));
         // Sent right behind the first with no flush between, so the arming must be spent while
         // the first dialog is handled; otherwise this one would be accepted too.
         h.event("Page.javascriptDialogOpening", dialog("confirm", "다시?"));
         h.flush();
         h.seen.push_back(h.session->dialogs().armed() ? "armed" : "not armed");
       },
       {R"(Page.handleJavaScriptDialog {"accept":true})",
        R"(Page.handleJavaScriptDialog {"accept":false})"},
       {R"(dialog alert "저장되었습니다" accepted)", R"(dialog confirm "다시?" dismissed)",
        "not armed"}},

      {"armed stays armed through lookups, loads and time-outs until a dialog comes",
       [](Harness& h) {
         h.session->dialogs().arm();
         h.lookup();
         // Loader L1 takes the place of the frame tree's L0, and the load event bears the same id,
         // so the two describe one document.
         h.event("Page.frameNavigated", committed("main", "L1", "http://printer/a.html"));
         h.event("Page.lifecycleEvent", dom_content_loaded("main", "L1"));
         h.flush();
         h.wait_in_page_times_out();
         h.event("Page.javascriptDialogOpening", dialog("confirm", "삭제?"));
         h.flush();
       },
       {R"(Page.createIsolatedWorld {"frameId":"main"})", "Runtime.evaluate",
        "Runtime.callFunctionOn", R"(Page.handleJavaScriptDialog {"accept":true})"},
       {"context 1", "TimeoutError: waiting for the list", R"(dialog confirm "삭제?" accepted)"}},

      {"a dialog raised by a click is answered while the click's reply waits for it",
       [](Harness& h) {
         // Shared because both answers hold it and stay stored in the browser after this function
         // returns. A null value means that no release is waiting.
         auto held = std::make_shared<json>();
         h.browser->answer("Input.dispatchMouseEvent", [&h, held](const json& c) {
           // The move and the press are answered at once; only the release is held back, as it is
           // what raises the dialog.
           if (c["params"]["type"] != "mouseReleased") {
             h.browser->reply(c, json::object());
             return;
           }
           *held = c;  // answered once the dialog is
           h.browser->emit("Page.javascriptDialogOpening", dialog("confirm", "삭제?"));
         });
         h.browser->answer("Page.handleJavaScriptDialog", [&h, held](const json& c) {
           h.browser->reply(c, json::object());
           // The release is confirmed only after the dialog's answer. A session that waited for
           // the click before handling events would never send that answer, and the click would
           // run out of time.
           if (!held->is_null()) h.browser->reply(*held, json::object());
         });
         h.click();
       },
       {R"(Input.dispatchMouseEvent {"type":"mouseMoved"})",
        R"(Input.dispatchMouseEvent {"type":"mousePressed"})",
        R"(Input.dispatchMouseEvent {"type":"mouseReleased"})",
        R"(Page.handleJavaScriptDialog {"accept":false})"},
       {R"(dialog confirm "삭제?" dismissed)", "clicked"}},

      {"a click the browser never confirms is not acknowledged, which is no time-out",
       [](Harness& h) {
         // The release is sent but gets no reply. The click may have taken effect in the page, so
         // this outcome must not be read as "nothing was clicked".
         h.browser->answer("Input.dispatchMouseEvent", [&h](const json& c) {
           if (c["params"]["type"] != "mouseReleased") h.browser->reply(c, json::object());
         });
         h.click(200ms);
       },
       {R"(Input.dispatchMouseEvent {"type":"mouseMoved"})",
        R"(Input.dispatchMouseEvent {"type":"mousePressed"})",
        R"(Input.dispatchMouseEvent {"type":"mouseReleased"})"},
       {"InputNotAcknowledged: the click was sent but the browser did not confirm it within ..."}},

      {"only our context destroyed is forgotten; the next lookup makes a new one",
       [](Harness& h) {
         h.lookup();
         // Id 99 belongs to no world made here, so the next look-up must return context 1 again
         // without sending a command.
         h.event("Runtime.executionContextDestroyed", {{"executionContextId", 99}});
         h.flush();
         h.lookup();
         // Now the id is that of our world. Three look-ups thus make two worlds, each seen as one
         // Page.createIsolatedWorld and one Runtime.evaluate.
         h.event("Runtime.executionContextDestroyed", {{"executionContextId", 1}});
         h.flush();
         h.lookup();
       },
       {R"(Page.createIsolatedWorld {"frameId":"main"})", R"(Runtime.evaluate {"contextId":1})",
        R"(Page.createIsolatedWorld {"frameId":"main"})", R"(Runtime.evaluate {"contextId":2})"},
       {"context 1", "context 1", "context 2"}},

      {"contexts cleared: every frame's context is forgotten",
       [](Harness& h) {
         h.lookup();
         // This event names no context, unlike executionContextDestroyed, so the session can't
         // pick one out and has to drop those it holds.
         h.event("Runtime.executionContextsCleared", json::object());
         h.flush();
         h.lookup();
       },
       {R"(Page.createIsolatedWorld {"frameId":"main"})", R"(Runtime.evaluate {"contextId":1})",
        R"(Page.createIsolatedWorld {"frameId":"main"})", R"(Runtime.evaluate {"contextId":2})"},
       {"context 1", "context 2"}},

      {"the page navigating: a lookup waits for the commit and then for DOMContentLoaded",
       [](Harness& h) {
         h.event("Page.frameRequestedNavigation", {{"frameId", "main"},
                                                   {"url", "http://printer/next.html"},
                                                   {"reason", "scriptInitiated"},
                                                   {"disposition", "currentTab"}});
         h.event("Page.frameStartedNavigating", started("main", "http://printer/next.html"));
         h.flush();
         // Nothing has been committed yet, so this look-up uses up its 300 ms and sends nothing.
         h.lookup({}, 300ms);
         h.event("Page.frameNavigated", committed("main", "L2", "http://printer/next.html"));
         h.flush();
         // Committed but not yet loaded: still a time-out, and still no world. That is why the
         // last look-up gets context 1 and the list holds one pair of commands.
         h.lookup({}, 300ms);
         h.event("Page.lifecycleEvent", dom_content_loaded("main", "L2"));
         h.flush();
         h.lookup();
       },
       {R"(Page.createIsolatedWorld {"frameId":"main"})", "Runtime.evaluate"},
       {kLoading, kLoading, "context 1"}},

      {"a frame navigating: a lookup inside it waits, and goes on once it has committed and loaded",
       [](Harness& h) {
         // The way from an element to its frame: the engine call returns a handle to the frame
         // element, and DOM.describeNode turns that handle into the frame id "work".
         h.browser->answer("Runtime.callFunctionOn", [&h](const json& c) {
           h.browser->reply(c, {{"result", {{"type", "object"}, {"objectId", "frame-element"}}}});
         });
         h.browser->answer("DOM.describeNode", [&h](const json& c) {
           h.browser->reply(c, {{"node", {{"nodeName", "FRAME"}, {"frameId", "work"}}}});
         });
         // The main frame's context first: little but the wait is then left for
         // the time-limited lookup.
         h.lookup();
         // Only the inner frame navigates. The main document stays usable, so the frame element is
         // found and the wait takes place inside "work".
         h.event("Page.frameStartedNavigating", started("work", "http://printer/next.html"));
         h.flush();
         // Even when the look-up times out, the element's handle is released, as the first
         // Runtime.releaseObject in the list shows.
         h.lookup(work_frame(), 1500ms);
         h.event("Page.frameNavigated", committed("work", "L7", "http://printer/next.html"));
         h.event("Page.lifecycleEvent", dom_content_loaded("work", "L7"));
         h.flush();
         // The main frame's context 1 is reused to find the element; only "work" needs a new
         // world, which becomes context 2. The handle is released last.
         h.lookup(work_frame());
       },
       {R"(Page.createIsolatedWorld {"frameId":"main"})", R"(Runtime.evaluate {"contextId":1})",
        R"(Runtime.callFunctionOn {"executionContextId":1})",
        R"(DOM.describeNode {"objectId":"frame-element"})",
        R"(Runtime.releaseObject {"objectId":"frame-element"})",
        R"(Runtime.callFunctionOn {"executionContextId":1})",
        R"(DOM.describeNode {"objectId":"frame-element"})",
        R"(Page.createIsolatedWorld {"frameId":"work"})", R"(Runtime.evaluate {"contextId":2})",
        R"(Runtime.releaseObject {"objectId":"frame-element"})"},
       {"context 1", kLoading, "context 2"}},

      {"a navigation replaced before DOMContentLoaded ends with the replacement's load",
       [](Harness& h) {
         // The reply promises L1, but L1's load never comes, because L2 replaces it. Waiting for
         // L1 alone would run into the 5 s limit, so the load of a document committed later must
         // end the navigation as well.
         h.navigation_answer(
             {{"frameId", "main"}, {"loaderId", "L1"}}, {},
             {{"Page.frameNavigated", committed("main", "L1", "http://printer/a.html")},
              {"Page.frameNavigated", committed("main", "L2", "http://printer/b.html")},
              {"Page.lifecycleEvent", dom_content_loaded("main", "L2")}});
         h.navigate("http://printer/a.html", 5000ms);
       },
       {R"(Page.navigate {"url":"http://printer/a.html","frameId":"main"})"},
       {"navigated"}},

      {"the load of a document older than the navigation's does not end it",
       [](Harness& h) {
         h.event("Page.frameNavigated", committed("main", "L0", "http://printer/old.html"));
         h.flush();
         // The load of L0 arrives before the reply that names L1. Nothing follows for L1, so the
         // navigation must use up its 300 ms; counting L0's load would report success too early.
         h.navigation_answer({{"frameId", "main"}, {"loaderId", "L1"}},
                             {{"Page.lifecycleEvent", dom_content_loaded("main", "L0")}}, {});
         h.navigate("http://printer/a.html", 300ms);
       },
       {R"(Page.navigate {"url":"http://printer/a.html"})"},
       {R"(TimeoutError: Timeout 300ms exceeded navigating to "http://printer/a.html", waiting until "domcontentloaded")"}},

      {"a navigation the browser refuses names the error and the address",
       [](Harness& h) {
         // The refusal comes as an ordinary result with an "errorText", loader id included, so the
         // session has to look at that field before it starts waiting for a load.
         h.navigation_answer({{"frameId", "main"},
                              {"loaderId", "L1"},
                              {"errorText", "net::ERR_CONNECTION_REFUSED"}},
                             {}, {});
         h.navigate("http://printer/a.html");
       },
       {R"(Page.navigate {"url":"http://printer/a.html"})"},
       {"Error: net::ERR_CONNECTION_REFUSED at http://printer/a.html"}},

      {"a crashed page fails every later call with that reason, sending nothing",
       [](Harness& h) {
         h.event("Inspector.targetCrashed", json::object());
         // This round trip still gets its answer after the crash, since it runs on the browser's
         // session and not on the tab's.
         h.flush();
         h.lookup();
         h.navigate("http://printer/a.html");
       },
       {},
       {"ConnectionClosed: the page crashed", "ConnectionClosed: the page crashed"}},

      {"the browser's end closing fails a waiting lookup at once, and every call after it",
       [](Harness& h) {
         // The started navigation gives the look-up something to wait for, so it has to be ended
         // by the closed pipe and not by its 20 s limit.
         h.event("Page.frameStartedNavigating", started("main", "http://printer/next.html"));
         h.flush();
         // No flush follows, as a round trip over the ended pipe could get no reply.
         h.pipe->end();
         h.lookup();
         h.navigate("http://printer/a.html");
       },
       {},
       {"ConnectionClosed: the browser closed the connection",
        "ConnectionClosed: the browser closed the connection"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    c.run(h);
    const auto& sent = h.browser->commands();
    std::string sent_text;
    for (const auto& command : sent) sent_text += "\n  " + brief(command);
    EXPECT_EQ(sent.size(), c.sent.size()) << "sent:" << sent_text;
    // The sizes are checked with EXPECT, which lets the test go on, so the loop is bounded by the
    // shorter list. The shared part is still compared, and a failure shows where the two sequences
    // part.
    for (std::size_t i = 0; i < std::min(sent.size(), c.sent.size()); ++i) {
      EXPECT_TRUE(command_matches(sent[i], c.sent[i]))
          << "command " << i << " is not " << c.sent[i] << "; sent:" << sent_text;
    }
    EXPECT_EQ(h.seen.size(), c.seen.size()) << ::testing::PrintToString(h.seen);
    for (std::size_t i = 0; i < std::min(h.seen.size(), c.seen.size()); ++i) {
      // Outcomes are compared in order as well, so a dialog's note must come before the result of
      // the action during which it was handled.
      EXPECT_TRUE(outcome_matches(h.seen[i], c.seen[i]))
          << h.seen[i] << "\n  expected " << c.seen[i];
    }
  }
}

}  // namespace
