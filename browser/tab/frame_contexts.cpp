#include "browser/tab/frame_contexts.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "browser_embedded.hpp"

namespace browser::detail {
namespace {

// The engine's functions that wait inside the page until the page is ready
// (the rest answer at once): their time is the page's, not ours.
bool waits_in_page(const std::string& function) {
  static const std::set<std::string> waiting = {
      "waitFor", "waitActionable", "rowsHolding", "nextFrame", "framePresented"};
  return waiting.count(function) > 0;
}

constexpr const char* kFrameMovedMarker = "__tavemir_frame_moved__";

// The start of every call that carries a way (`path`): the engine is there,
// and the frame elements of an unconfirmed way still lead here.
const std::string kConfirmWay =
    "  const engine = globalThis.__tavemir;"
    "  if (!engine) throw new Error('__tavemir_missing__');"
    "  if (path && !engine.framePathHolds(path)) throw new Error('" +
    std::string(kFrameMovedMarker) + "');";

const std::string kEngineDispatch =
    "function(path, name, ...args) {" + kConfirmWay + "  return engine[name](...args); }";

std::string confirming_first(const std::string& declaration) {
  return "function(path, ...args) {" + kConfirmWay + "  return (" + declaration +
         ").apply(this, args); }";
}

// A pinned element is known only to the world that pinned it: a way through
// it cannot be confirmed from another frame's world.
bool confirmable_from_below(const Selector& frame) {
  return std::none_of(frame.begin(), frame.end(), [](const SelectorStep& step) {
    return step.kind == SelectorStep::Kind::Pinned;
  });
}

// Called on an object id, so this is the element; it is passed on as the engine function's first
// argument.
constexpr const char* kElementDispatch =
    "function(name, ...args) { return globalThis.__tavemir[name](this, ...args); }";

// Protocol errors that mean the document or element went away under us.
bool is_context_loss(const std::string& message) {
  static const std::array<const char*, 10> kMarkers = {
      "Cannot find context with specified id",
      "Execution context was destroyed",
      "Cannot find object with given id",
      "Could not find node with given id",
      "Node with given id does not belong to the document",
      "No frame for given id found",
      "Inspected target navigated or closed",
      "Cannot find execution context",
      "__tavemir_missing__",
      kFrameMovedMarker,
  };
  return std::any_of(kMarkers.begin(), kMarkers.end(),
                     [&](const char* marker) { return message.find(marker) != std::string::npos; });
}

// The first line of a script exception, without the "Error: " prefix.
std::string exception_message(const json& details) {
  std::string text;
  // The thrown value is the best source: an Error object has a description, a thrown string only a
  // value. The general text is used when neither gave anything.
  if (auto ex = details.find("exception"); ex != details.end()) {
    if (ex->contains("description") && (*ex)["description"].is_string()) {
      text = (*ex)["description"].get<std::string>();
    } else if (ex->contains("value") && (*ex)["value"].is_string()) {
      text = (*ex)["value"].get<std::string>();
    }
  }
  if (text.empty() && details.contains("text") && details["text"].is_string()) {
    text = details["text"].get<std::string>();
  }
  text = text.substr(0, text.find('\n'));
  // At most one prefix goes: "TypeError: x is null" becomes "x is null", while "Error: TypeError:
  // x" keeps its "TypeError: x".
  for (const char* prefix : {"Error: ", "SyntaxError: ", "TypeError: ", "DOMException: "}) {
    if (text.rfind(prefix, 0) == 0) {
      text = text.substr(std::char_traits<char>::length(prefix));
      break;
    }
  }
  return text;
}

// Wraps each argument as the protocol wants it, so [5, "a"] becomes [{"value":5},{"value":"a"}].
// The values travel as data and never become part of the script text.
json call_arguments(const json& args) {
  json out = json::array();
  for (const auto& a : args) out.push_back({{"value", a}});
  return out;
}

}  // namespace

void FrameContexts::on_event(const std::string& method, const json& params) {
  frame_loads_.on_event(method, params, Clock::now());
  if (method == "Runtime.executionContextDestroyed") {
    const int id = params.value("executionContextId", -1);
    std::erase_if(contexts_, [id](const auto& entry) { return entry.second == id; });
    forget_frame_hops(id);
  } else if (method == "Runtime.executionContextsCleared") {
    contexts_.clear();
    frame_hops_.clear();
  } else if (method == "Page.frameDetached") {
    const auto frame_id = params.value("frameId", std::string());
    contexts_.erase(frame_id);
    std::erase_if(frame_hops_, [&](const auto& hop) { return hop.second == frame_id; });
  } else if (method == "Page.frameNavigated") {
    const auto& frame = params.at("frame");
    if (!frame.contains("parentId")) main_frame_id_ = frame.value("id", main_frame_id_);
  }
}

json FrameContexts::checked_call(const std::string& method, json params,
                                 Clock::time_point deadline) {
  try {
    return channel_.call(method, std::move(params), deadline);
  } catch (const ProtocolError& e) {
    // Only errors that mean a lost document change type; the rest pass on as they came.
    if (is_context_loss(e.protocol_message())) throw ContextLost(e.protocol_message());
    throw;
  }
}

json FrameContexts::remote_result(const json& reply) {
  if (auto details = reply.find("exceptionDetails"); details != reply.end()) {
    const auto message = exception_message(*details);
    if (message.find(kFrameMovedMarker) != std::string::npos) frame_hops_.clear();
    if (is_context_loss(message)) throw ContextLost(message);
    // A wait that ran out of time inside the page, with its last reason.
    static constexpr std::string_view kTimeoutMarker = "__tavemir_timeout__:";
    if (message.rfind(kTimeoutMarker, 0) == 0) {
      auto reason = message.substr(kTimeoutMarker.size());
      if (const auto dialog = dialogs_.take_unnamed()) {
        reason += "; a dialog was dismissed meanwhile: \"" + *dialog + "\"";
      }
      throw TimeoutError(reason);
    }
    throw Error(message);
  }
  return reply.value("result", json::object());
}

int FrameContexts::context_for_frame(const std::string& frame_id, Clock::time_point deadline) {
  if (auto it = contexts_.find(frame_id); it != contexts_.end()) return it->second;
  const auto created = checked_call(
      "Page.createIsolatedWorld",
      {{"frameId", frame_id}, {"worldName", kWorldName}, {"grantUniveralAccess", true}}, deadline);
  const int context = created.at("executionContextId");
  const auto installed = checked_call("Runtime.evaluate",
                                      {{"expression", std::string(browser_js::engine_js)},
                                       {"contextId", context},
                                       {"returnByValue", true}},
                                      deadline);
  remote_result(installed);
  // The frame may have been led to another origin while the world was made
  // (the events came in meanwhile): the world is then in that document, and
  // is never worked in. The next attempt's look-up says where it went.
  if (!frame_loads_.foreign_origin(frame_id).empty()) {
    throw ContextLost("the frame was led to another origin while our world was made in it");
  }
  contexts_[frame_id] = context;
  return context;
}

// An element that holds no frame yields an empty string, which scope_context reports as not being
// a frame element.
std::string FrameContexts::frame_id_of(const ElementHandle& element, Clock::time_point deadline) {
  const auto described =
      checked_call("DOM.describeNode", {{"objectId", element.object_id}}, deadline);
  return described.at("node").value("frameId", std::string());
}

void FrameContexts::wait_frame_settled(const std::string& frame_id, Clock::time_point deadline,
                                       const std::string& what) {
  auto& connection = channel_.connection();
  // Events that have arrived but wait in the queue may already say that the
  // frame is navigating.
  channel_.pump(Clock::now(), [] { return false; });
  // Takes the time afresh at each check, because the answer can change with time alone.
  const auto settled = [&] { return frame_loads_.settled(frame_id, Clock::now()); };
  while (!settled()) {
    // Wakes at least every 100 ms: a requested navigation that never starts
    // stops counting after a grace period, which no event announces.
    channel_.pump(std::min(deadline, Clock::now() + Ms(100)), settled);
    // The channel's pump reports a closed connection only when its condition was not met; this
    // also catches one that closed just as the frame settled.
    if (connection.closed()) throw ConnectionClosed(connection.close_reason());
    // Asked once more before giving up, so a frame that settled during the last pump passes even
    // when the deadline is over.
    if (!settled() && Clock::now() >= deadline) {
      throw TimeoutError("the frame is still loading \"" + frame_loads_.loading_url(frame_id) +
                         "\" (looking for " + what + ")");
    }
  }
}

// Repeats the error for an origin that led_away has stored, so the walk in scope_context stops
// before it waits for anything.
void FrameContexts::check_not_led_away() const {
  if (!led_away_.empty()) throw ForeignOriginError(led_away_);
}

void FrameContexts::led_away(const std::string& origin) {
  // The first origin is kept: if a second one turns up later, the error still names the first.
  if (led_away_.empty()) led_away_ = origin;
  throw ForeignOriginError(led_away_);
}

// An empty origin from frame_loads_ means the main frame is not on a foreign one.
void FrameContexts::check_main_frame() {
  check_not_led_away();
  if (const auto away = frame_loads_.foreign_origin(main_frame_id_); !away.empty()) led_away(away);
}

void FrameContexts::forget_frame_hops(int parent_context) {
  std::erase_if(frame_hops_, [&](const auto& hop) { return hop.first.first == parent_context; });
}

std::optional<ScopeContext> FrameContexts::through_known_frames(const Scope& scope, int context,
                                                                Clock::time_point deadline,
                                                                bool wait) {
  json path = json::array();
  for (const auto& frame : scope.frames) {
    json selector = selector_to_json(frame);
    const auto hop = frame_hops_.find({context, selector.dump()});
    if (hop == frame_hops_.end()) return std::nullopt;
    // The look-up decides whatever a frame on its way is doing.
    const std::string frame_id = hop->second;
    if (!frame_loads_.settled(frame_id, Clock::now()) ||
        !frame_loads_.foreign_origin(frame_id).empty()) {
      return std::nullopt;
    }
    if (wait && fail_on_error_documents_ && frame_loads_.response(frame_id).status >= 400) {
      return std::nullopt;
    }
    try {
      context = context_for_frame(frame_id, deadline);
    } catch (const ContextLost&) {
      frame_hops_.clear();
      return std::nullopt;
    }
    path.push_back(std::move(selector));
  }
  return ScopeContext{context, std::move(path)};
}

std::optional<ScopeContext> FrameContexts::scope_context(const Scope& scope,
                                                         Clock::time_point deadline, bool wait,
                                                         const std::string& what,
                                                         bool look_up_frames) {
  check_not_led_away();
  wait_frame_settled(main_frame_id_, deadline, what);
  check_main_frame();
  int context = context_for_frame(main_frame_id_, deadline);
  if (wait) check_error_document(main_frame_id_, context, deadline);
  if (!look_up_frames && !scope.frames.empty()) {
    if (auto known = through_known_frames(scope, context, deadline, wait)) return known;
  }
  for (const auto& frame : scope.frames) {
    const json found =
        wait ? engine_call(context, "waitFor",
                           {selector_to_json(frame), "attached", remaining(deadline).count()},
                           deadline, false)
             : engine_call(context, "queryOne", {selector_to_json(frame)}, deadline, false);
    if (!found.contains("objectId")) return std::nullopt;
    const ElementHandle element{context, found["objectId"].get<std::string>()};
    try {
      const std::string frame_id = frame_id_of(element, deadline);
      if (frame_id.empty()) {
        throw Error(describe_selector(frame) + " is not a frame element (looking for " + what +
                    ")");
      }
      wait_frame_settled(frame_id, deadline, what);
      if (const auto away = frame_loads_.foreign_origin(frame_id); !away.empty()) led_away(away);
      const int parent = context;
      context = frame_context(element, frame_id, frame, deadline, what);
      if (wait) check_error_document(frame_id, context, deadline);
      if (confirmable_from_below(frame)) {
        frame_hops_[{parent, selector_to_json(frame).dump()}] = frame_id;
      }
    } catch (...) {
      release(element);
      throw;
    }
    release(element);
  }
  return ScopeContext{context, nullptr};
}

void FrameContexts::check_error_document(const std::string& frame_id, int context,
                                         Clock::time_point deadline) {
  if (!fail_on_error_documents_) return;
  const auto response = frame_loads_.response(frame_id);
  // A page that reloads itself (a busy server's) is waited on.
  if (response.status < 400 || response.refresh) return;
  // Reached only for a status of 400 or more without a refresh in the response, so ordinary pages
  // do not pay for this extra call. The i in the selector also matches a tag written as Refresh.
  const json refreshes = function_call(
      context, "function() { return !!document.querySelector('meta[http-equiv=\"refresh\" i]'); }",
      json::array(), deadline);
  if (refreshes.is_boolean() && refreshes.get<bool>()) return;
  throw ErrorDocument(response.status, response.url);
}

// Same as context_for_frame, except that it tells a frame this session cannot reach from one that
// has just gone. The first becomes a plain Error, the second stays ContextLost.
int FrameContexts::frame_context(const ElementHandle& element, const std::string& frame_id,
                                 const Selector& frame, Clock::time_point deadline,
                                 const std::string& what) {
  try {
    return context_for_frame(frame_id, deadline);
  } catch (const ContextLost& e) {
    if (std::string(e.what()).find("No frame for given id found") == std::string::npos) throw;
    // Either the frame went away under us, which a retry mends, or the frame
    // element still shows it but this tab's session does not know it: a
    // page of another site, in a process of its own. Retrying cannot help.
    if (frame_id_of(element, deadline) != frame_id || frame_in_tree(frame_id, deadline)) throw;
    throw Error(describe_selector(frame) +
                " shows a page of another site, which the browser runs in a separate process "
                "out of this page's reach (looking for " +
                what + ")");
  }
}

bool FrameContexts::frame_in_tree(const std::string& frame_id, Clock::time_point deadline) {
  const auto tree = checked_call("Page.getFrameTree", json::object(), deadline);
  // An explicit stack in place of recursion. It holds pointers into tree, which is const and
  // outlives the loop, so node stays valid after pop_back.
  std::vector<const json*> pending = {&tree.at("frameTree")};
  while (!pending.empty()) {
    const json& node = *pending.back();
    pending.pop_back();
    if (node.contains("frame") && node["frame"].value("id", std::string()) == frame_id) return true;
    if (auto children = node.find("childFrames"); children != node.end() && children->is_array()) {
      for (const auto& child : *children) pending.push_back(&child);
    }
  }
  return false;
}

json FrameContexts::engine_call(const ScopeContext& context, const std::string& function, json args,
                                Clock::time_point deadline, bool by_value) {
  json arguments = json::array({{{"value", context.unconfirmed}}, {{"value", function}}});
  for (auto& a : call_arguments(args)) arguments.push_back(std::move(a));
  const SessionChannel::WaitingForPage waiting(channel_, waits_in_page(function));
  // The page's own timer ends a wait a little before ours, so that its
  // reason for waiting reaches the message.
  const auto reply = checked_call("Runtime.callFunctionOn",
                                  {{"functionDeclaration", kEngineDispatch},
                                   {"executionContextId", context.id},
                                   {"arguments", std::move(arguments)},
                                   {"awaitPromise", true},
                                   {"returnByValue", by_value}},
                                  deadline + Ms(1000));
  return remote_result(reply);
}

json FrameContexts::element_call(const ElementHandle& element, const std::string& function,
                                 json args, Clock::time_point deadline, bool by_value) {
  json arguments = json::array({{{"value", function}}});
  for (auto& a : call_arguments(args)) arguments.push_back(std::move(a));
  const SessionChannel::WaitingForPage waiting(channel_, waits_in_page(function));
  // No context is given: the object id already ties the call to the context its element came from.
  const auto reply = checked_call("Runtime.callFunctionOn",
                                  {{"functionDeclaration", kElementDispatch},
                                   {"objectId", element.object_id},
                                   {"arguments", std::move(arguments)},
                                   {"awaitPromise", true},
                                   {"returnByValue", by_value}},
                                  deadline);
  return remote_result(reply);
}

json FrameContexts::function_call(const ScopeContext& context, const std::string& declaration,
                                  json args, Clock::time_point deadline) {
  const bool confirm = !context.unconfirmed.is_null();
  json arguments = call_arguments(args);
  if (confirm) arguments.insert(arguments.begin(), json{{"value", context.unconfirmed}});
  const auto reply =
      checked_call("Runtime.callFunctionOn",
                   {{"functionDeclaration", confirm ? confirming_first(declaration) : declaration},
                    {"executionContextId", context.id},
                    {"arguments", std::move(arguments)},
                    {"awaitPromise", true},
                    {"returnByValue", true}},
                   deadline);
  return remote_result(reply).value("value", json());
}

// Runs inside a catch block, so it must not throw: send_if_open swallows the channel's Error and
// waits for no reply. An empty id means there is nothing to release.
void FrameContexts::release(const ElementHandle& element) noexcept {
  if (!element.object_id.empty()) {
    channel_.send_if_open("Runtime.releaseObject", {{"objectId", element.object_id}});
  }
}

}  // namespace browser::detail
