#include "browser/page_session.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "browser/keys.hpp"
#include "browser_embedded.hpp"

namespace browser::detail {
namespace {

constexpr const char* kWorldName = "__tavemir_world__";
constexpr std::size_t kLifecycleMemory = 64;
// Marks a main-frame commit among the lifecycle events (no event has this name).
constexpr const char* kCommitted = "@committed";

constexpr const char* kEngineDispatch =
    "function(name, ...args) {"
    "  const engine = globalThis.__tavemir;"
    "  if (!engine) throw new Error('__tavemir_missing__');"
    "  return engine[name](...args);"
    "}";

constexpr const char* kElementDispatch =
    "function(name, ...args) { return globalThis.__tavemir[name](this, ...args); }";

// Protocol errors that mean the document or element went away under us.
bool is_context_loss(const std::string& message) {
  static const std::array<const char*, 9> kMarkers = {
      "Cannot find context with specified id",
      "Execution context was destroyed",
      "Cannot find object with given id",
      "Could not find node with given id",
      "Node with given id does not belong to the document",
      "No frame for given id found",
      "Inspected target navigated or closed",
      "Cannot find execution context",
      "__tavemir_missing__",
  };
  return std::any_of(kMarkers.begin(), kMarkers.end(),
                     [&](const char* marker) { return message.find(marker) != std::string::npos; });
}

// The first line of a script exception, without the "Error: " prefix.
std::string exception_message(const json& details) {
  std::string text;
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
  for (const char* prefix : {"Error: ", "SyntaxError: ", "TypeError: ", "DOMException: "}) {
    if (text.rfind(prefix, 0) == 0) {
      text = text.substr(std::char_traits<char>::length(prefix));
      break;
    }
  }
  return text;
}

json call_arguments(const json& args) {
  json out = json::array();
  for (const auto& a : args) out.push_back({{"value", a}});
  return out;
}

}  // namespace

Ms remaining(Clock::time_point deadline) {
  return std::max(Ms(0), std::chrono::duration_cast<Ms>(deadline - Clock::now()));
}

PageSession::PageSession(std::shared_ptr<Connection> connection, std::string target_id,
                         std::string session_id)
    : connection_(std::move(connection)),
      target_id_(std::move(target_id)),
      session_id_(std::move(session_id)) {}

PageSession::~PageSession() {
  connection_->remove_handler(session_id_);
}

std::shared_ptr<PageSession> PageSession::attach(std::shared_ptr<Connection> connection,
                                                 const std::string& target_id, bool shown,
                                                 Clock::time_point deadline) {
  const auto attached = connection->call(
      "Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}, "", deadline);
  const std::string session_id = attached.at("sessionId");
  std::shared_ptr<PageSession> session(new PageSession(connection, target_id, session_id));
  session->shown_ = shown;
  std::weak_ptr<PageSession> weak = session;
  connection->set_handler(session_id, [weak](const std::string& method, const json& params) {
    if (auto self = weak.lock()) self->on_event(method, params);
  });
  session->call("Page.enable", json::object(), deadline);
  const auto tree = session->call("Page.getFrameTree", json::object(), deadline);
  session->main_frame_id_ = tree.at("frameTree").at("frame").at("id");
  session->call("Page.setLifecycleEventsEnabled", {{"enabled", true}}, deadline);
  session->call("Runtime.enable", json::object(), deadline);
  // A background or unfocused headless tab still behaves as focused, so that
  // focus and blur handlers of the page run as they do for a person.
  session->call("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, deadline);
  // A fixed viewport: a shown window that the window manager resizes or
  // moves after we measured an element would otherwise move it under the
  // pointer.
  session->call("Emulation.setDeviceMetricsOverride",
                {{"width", 1280}, {"height", 720}, {"deviceScaleFactor", 1}, {"mobile", false}},
                deadline);
  return session;
}

void PageSession::on_event(const std::string& method, const json& params) {
  frame_loads_.on_event(method, params, Clock::now());
  if (method == "Page.javascriptDialogOpening") {
    handle_dialog(params);
  } else if (method == "Runtime.executionContextDestroyed") {
    const int id = params.value("executionContextId", -1);
    std::erase_if(contexts_, [id](const auto& entry) { return entry.second == id; });
  } else if (method == "Runtime.executionContextsCleared") {
    contexts_.clear();
  } else if (method == "Page.frameDetached") {
    contexts_.erase(params.value("frameId", std::string()));
  } else if (method == "Page.frameNavigated") {
    const auto& frame = params.at("frame");
    if (!frame.contains("parentId")) {
      main_frame_id_ = frame.value("id", main_frame_id_);
      // The order of commits tells which document a navigation led to.
      lifecycle_.emplace_back(frame.value("loaderId", std::string()), kCommitted);
      if (lifecycle_.size() > kLifecycleMemory) lifecycle_.pop_front();
    }
  } else if (method == "Page.lifecycleEvent") {
    if (params.value("frameId", std::string()) == main_frame_id_) {
      lifecycle_.emplace_back(params.value("loaderId", std::string()),
                              params.value("name", std::string()));
      if (lifecycle_.size() > kLifecycleMemory) lifecycle_.pop_front();
    }
  } else if (method == "Inspector.targetCrashed") {
    connection_->fail_session(session_id_, "the page crashed");
  }
}

void PageSession::handle_dialog(const json& params) {
  // Exactly one dialog per arming; any other is dismissed so that nothing
  // waits for a person, and remembered so that the time-out it may cause
  // can say why.
  Dialog dialog;
  dialog.type = params.value("type", std::string());
  dialog.message = params.value("message", std::string());
  dialog.accepted = dialog_armed_;
  dialog_armed_ = false;
  send("Page.handleJavaScriptDialog", {{"accept", dialog.accepted}});
  if (!dialog.accepted) unnamed_dialog_ = dialog.message;
  if (dialog_callback_) dialog_callback_(dialog);
}

json PageSession::call(const std::string& method, json params, Clock::time_point deadline) {
  return connection_->call(method, std::move(params), session_id_, deadline);
}

void PageSession::send(const std::string& method, json params) {
  try {
    connection_->send(method, std::move(params), session_id_);
  } catch (const Error&) {
    // The connection is gone; the next call reports it.
  }
}

json PageSession::checked_call(const std::string& method, json params, Clock::time_point deadline) {
  try {
    return call(method, std::move(params), deadline);
  } catch (const ProtocolError& e) {
    if (is_context_loss(e.protocol_message())) throw ContextLost(e.protocol_message());
    throw;
  }
}

json PageSession::remote_result(const json& reply) {
  if (auto details = reply.find("exceptionDetails"); details != reply.end()) {
    const auto message = exception_message(*details);
    if (is_context_loss(message)) throw ContextLost(message);
    // A wait that ran out of time inside the page, with its last reason.
    static constexpr std::string_view kTimeoutMarker = "__tavemir_timeout__:";
    if (message.rfind(kTimeoutMarker, 0) == 0) {
      auto reason = message.substr(kTimeoutMarker.size());
      if (unnamed_dialog_) {
        reason += "; a dialog was dismissed meanwhile: \"" + *unnamed_dialog_ + "\"";
        unnamed_dialog_.reset();
      }
      throw TimeoutError(reason);
    }
    throw Error(message);
  }
  return reply.value("result", json::object());
}

int PageSession::context_for_frame(const std::string& frame_id, Clock::time_point deadline) {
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
  contexts_[frame_id] = context;
  return context;
}

std::string PageSession::frame_id_of(const ElementHandle& element, Clock::time_point deadline) {
  const auto described =
      checked_call("DOM.describeNode", {{"objectId", element.object_id}}, deadline);
  return described.at("node").value("frameId", std::string());
}

void PageSession::wait_frame_settled(const std::string& frame_id, Clock::time_point deadline,
                                     const std::string& what) {
  // Events that have arrived but wait in the queue may already say that the
  // frame is navigating.
  connection_->pump(Clock::now(), [] { return false; });
  const auto settled = [&] { return frame_loads_.settled(frame_id, Clock::now()); };
  while (!settled()) {
    // Wakes at least every 100 ms: a requested navigation that never starts
    // stops counting after a grace period, which no event announces.
    connection_->pump(std::min(deadline, Clock::now() + Ms(100)), settled);
    if (connection_->closed()) throw ConnectionClosed(connection_->close_reason());
    if (!settled() && Clock::now() >= deadline) {
      throw TimeoutError("the frame is still loading \"" + frame_loads_.loading_url(frame_id) +
                         "\" (looking for " + what + ")");
    }
  }
}

std::optional<int> PageSession::scope_context(const Scope& scope, Clock::time_point deadline,
                                              bool wait, const std::string& what) {
  wait_frame_settled(main_frame_id_, deadline, what);
  int context = context_for_frame(main_frame_id_, deadline);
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
      context = frame_context(element, frame_id, frame, deadline, what);
    } catch (...) {
      release(element);
      throw;
    }
    release(element);
  }
  return context;
}

int PageSession::frame_context(const ElementHandle& element, const std::string& frame_id,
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

bool PageSession::frame_in_tree(const std::string& frame_id, Clock::time_point deadline) {
  const auto tree = checked_call("Page.getFrameTree", json::object(), deadline);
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

json PageSession::engine_call(int context, const std::string& function, json args,
                              Clock::time_point deadline, bool by_value) {
  json arguments = json::array({{{"value", function}}});
  for (auto& a : call_arguments(args)) arguments.push_back(std::move(a));
  // The page's own timer ends a wait a little before ours, so that its
  // reason for waiting reaches the message.
  const auto reply = checked_call("Runtime.callFunctionOn",
                                  {{"functionDeclaration", kEngineDispatch},
                                   {"executionContextId", context},
                                   {"arguments", std::move(arguments)},
                                   {"awaitPromise", true},
                                   {"returnByValue", by_value}},
                                  deadline + Ms(1000));
  return remote_result(reply);
}

json PageSession::element_call(const ElementHandle& element, const std::string& function, json args,
                               Clock::time_point deadline, bool by_value) {
  json arguments = json::array({{{"value", function}}});
  for (auto& a : call_arguments(args)) arguments.push_back(std::move(a));
  const auto reply = checked_call("Runtime.callFunctionOn",
                                  {{"functionDeclaration", kElementDispatch},
                                   {"objectId", element.object_id},
                                   {"arguments", std::move(arguments)},
                                   {"awaitPromise", true},
                                   {"returnByValue", by_value}},
                                  deadline);
  return remote_result(reply);
}

json PageSession::function_call(int context, const std::string& declaration, json args,
                                Clock::time_point deadline) {
  const auto reply = checked_call("Runtime.callFunctionOn",
                                  {{"functionDeclaration", declaration},
                                   {"executionContextId", context},
                                   {"arguments", call_arguments(args)},
                                   {"awaitPromise", true},
                                   {"returnByValue", true}},
                                  deadline);
  return remote_result(reply).value("value", json());
}

void PageSession::release(const ElementHandle& element) noexcept {
  if (!element.object_id.empty()) send("Runtime.releaseObject", {{"objectId", element.object_id}});
}

void PageSession::navigate(const std::string& url, Ms timeout) {
  const auto deadline = Clock::now() + timeout;
  const auto timeout_error = [&] {
    return TimeoutError("Timeout " + std::to_string(timeout.count()) +
                        "ms exceeded navigating to \"" + url +
                        "\", waiting until \"domcontentloaded\"");
  };
  json reply;
  try {
    reply = call("Page.navigate", {{"url", url}, {"frameId", main_frame_id_}}, deadline);
  } catch (const ReplyTimeout&) {
    throw timeout_error();
  } catch (const ProtocolError& e) {
    throw Error(e.protocol_message() + " at " + url);
  }
  if (const auto error = reply.value("errorText", std::string()); !error.empty()) {
    throw Error(error + " at " + url);
  }
  const auto loader = reply.value("loaderId", std::string());
  if (loader.empty()) return;  // same-document navigation: nothing to load
  // The document our navigation committed, or one that replaced it before it
  // finished loading (a script's location.replace, a meta refresh): the
  // navigation led there, and that document's load is the one to wait for.
  const auto loaded = [&] {
    bool ours_committed = false;
    std::vector<std::string> followers;
    for (const auto& [loader_id, name] : lifecycle_) {
      if (name == kCommitted) {
        if (loader_id == loader) {
          ours_committed = true;
        } else if (ours_committed) {
          followers.push_back(loader_id);
        }
      } else if (name == "DOMContentLoaded" &&
                 (loader_id == loader ||
                  std::find(followers.begin(), followers.end(), loader_id) != followers.end())) {
        return true;
      }
    }
    return false;
  };
  if (!connection_->pump(deadline, loaded)) {
    if (connection_->closed()) throw ConnectionClosed(connection_->close_reason());
    throw timeout_error();
  }
}

void PageSession::press_key(const std::string& key, Clock::time_point deadline) {
  const auto remaining_at_send = remaining(deadline);
  const auto definition = key_definition(key);
  if (!definition) throw Error("unknown key \"" + key + "\"");
  json down = {{"type", definition->text.empty() ? "rawKeyDown" : "keyDown"},
               {"key", definition->key},
               {"code", definition->code},
               {"windowsVirtualKeyCode", definition->key_code},
               {"nativeVirtualKeyCode", definition->key_code}};
  if (!definition->text.empty()) {
    down["text"] = definition->text;
    down["unmodifiedText"] = definition->text;
  }
  // Pipelined, as a click's events are: a key must not stay down because the
  // press is acknowledged late.
  connection_->send("Input.dispatchKeyEvent", down, session_id_);
  json up = {{"type", "keyUp"},
             {"key", definition->key},
             {"code", definition->code},
             {"windowsVirtualKeyCode", definition->key_code},
             {"nativeVirtualKeyCode", definition->key_code}};
  try {
    call("Input.dispatchKeyEvent", up, deadline);
  } catch (const ReplyTimeout&) {
    throw InputNotAcknowledged("the key press was sent but the browser did not confirm it within " +
                               std::to_string(remaining_at_send.count()) +
                               "ms; it may have taken effect");
  }
}

void PageSession::insert_text(const std::string& text, Clock::time_point deadline) {
  call("Input.insertText", {{"text", text}}, deadline);
}

void PageSession::mouse_move(double x, double y, Clock::time_point deadline) {
  const auto waited = remaining(deadline);
  try {
    call("Input.dispatchMouseEvent",
         {{"type", "mouseMoved"}, {"x", x}, {"y", y}, {"button", "none"}, {"buttons", 0}},
         deadline);
  } catch (const ReplyTimeout&) {
    throw InputNotAcknowledged(
        "the pointer move was sent but the browser did not confirm it within " +
        std::to_string(waited.count()) + "ms");
  }
}

void PageSession::mouse_click(double x, double y, Clock::time_point deadline) {
  // A press carries a pressure, as a real mouse's does: a shown browser
  // drops pressure-less presses aimed into a frame.
  // The three events are pipelined: the browser handles them in order, and
  // only the last reply is awaited. The press or the release may open a
  // dialog; the reply then waits until the dialog is answered, which our
  // event handler does meanwhile.
  connection_->send(
      "Input.dispatchMouseEvent",
      {{"type", "mouseMoved"}, {"x", x}, {"y", y}, {"button", "none"}, {"buttons", 0}},
      session_id_);
  connection_->send("Input.dispatchMouseEvent",
                    {{"type", "mousePressed"},
                     {"x", x},
                     {"y", y},
                     {"button", "left"},
                     {"buttons", 1},
                     {"clickCount", 1},
                     {"force", 0.5}},
                    session_id_);
  const auto waited = remaining(deadline);
  try {
    call("Input.dispatchMouseEvent",
         {{"type", "mouseReleased"},
          {"x", x},
          {"y", y},
          {"button", "left"},
          {"buttons", 0},
          {"clickCount", 1}},
         deadline);
  } catch (const ReplyTimeout&) {
    // The press and the release are on their way: the page may well have
    // acted on them. Not a time-out, so that nobody clicks again blindly.
    throw InputNotAcknowledged("the click was sent but the browser did not confirm it within " +
                               std::to_string(waited.count()) + "ms; it may have taken effect");
  }
}

}  // namespace browser::detail
