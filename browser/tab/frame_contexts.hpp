#pragma once
// The frames of one tab and our isolated world's execution context in each.
// Contract:
// - A frame's context is made on first use (Page.createIsolatedWorld, then
//   the selector engine installed in it) and kept until the protocol says it
//   went away (context destroyed or cleared, frame detached); the next use
//   then makes a new one. A context is never used for a frame's later
//   document.
// - A lookup in a frame whose navigation is under way (FrameLoads) waits for
//   it to settle, up to the deadline (TimeoutError naming the address).
// - Calls into the page throw ContextLost when the document or element went
//   away, TimeoutError when the engine's own wait ran out (naming a dialog
//   dismissed meanwhile), Error with the script's message otherwise, and
//   ConnectionClosed when the session is gone.
// Runs on the caller's thread; blocks only within the deadlines given.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/protocol/session_channel.hpp"
#include "browser/tab/dialogs.hpp"
#include "browser/tab/frame_loads.hpp"

namespace browser::detail {

// The document an operation worked in went away (the frame navigated, the
// element was removed); the operation may start over while time remains.
class ContextLost : public Error {
 public:
  using Error::Error;
};

struct ElementHandle {
  int context = 0;
  std::string object_id;
};

// Our world's context in the document a scope leads to. When the frame
// elements on the way were not looked up anew but taken from an earlier
// look-up, `unconfirmed` holds them (outermost first): the call into the
// context confirms, before anything else, that they still lead there.
struct ScopeContext {
  int id = 0;
  json unconfirmed;  // null when every frame element was looked up now
};

class FrameContexts {
 public:
  // The name of our isolated world in every frame.
  static constexpr const char* kWorldName = "__tavemir_world__";

  FrameContexts(SessionChannel& channel, Dialogs& dialogs) : channel_(channel), dialogs_(dialogs) {}

  // Feeds one event of the tab's session; others are ignored.
  void on_event(const std::string& method, const json& params);
  void set_main_frame(const std::string& frame_id) { main_frame_id_ = frame_id; }
  // See FrameLoads::keep_to_origin: a lookup through a frame (the main one
  // included) that was led to another origin throws ForeignOriginError, and
  // so does every lookup after it.
  void keep_to_origin(const std::string& origin) {
    origin_ = origin;
    frame_loads_.keep_to_origin(origin);
  }
  const std::string& kept_origin() const { return origin_; }
  // Throws ForeignOriginError once the tab was found led away.
  void check_not_led_away() const;
  // Notes that the tab was found led to `origin` and throws for it.
  [[noreturn]] void led_away(const std::string& origin);
  // Throws ForeignOriginError when the main frame, now, is led away (noted
  // as for a lookup).
  void check_main_frame();
  bool main_frame_settled() const { return frame_loads_.settled(main_frame_id_, Clock::now()); }
  // See Page::fail_on_error_documents: waiting lookups throw ErrorDocument
  // for a document on their way that was answered with an error status.
  void fail_on_error_documents(bool on) { fail_on_error_documents_ = on; }
  std::vector<FrameLoads::State> frame_states() const { return frame_loads_.states(Clock::now()); }
  const std::string& main_frame_id() const { return main_frame_id_; }

  // The context of our world in the document that `scope` leads to. With
  // `wait`, frame elements on the way are waited for until the deadline
  // (TimeoutError); without, a missing frame gives nothing. A frame reached
  // through the same frame element of the same document before is not
  // looked up again: the context comes unconfirmed (see ScopeContext), and
  // a call that finds the way changed throws ContextLost, after which the
  // next attempt looks every frame up. With `look_up_frames`, or when a
  // frame on the way is loading, led away or answered with an error, every
  // frame element is looked up now.
  std::optional<ScopeContext> scope_context(const Scope& scope, Clock::time_point deadline,
                                            bool wait, const std::string& what,
                                            bool look_up_frames = false);

  // Calls a function of the selector engine in `context`. Returns the
  // protocol's RemoteObject.
  json engine_call(const ScopeContext& context, const std::string& function, json args,
                   Clock::time_point deadline, bool by_value);
  json engine_call(int context, const std::string& function, json args, Clock::time_point deadline,
                   bool by_value) {
    return engine_call(ScopeContext{context, nullptr}, function, std::move(args), deadline,
                       by_value);
  }
  // Calls a function of the engine with the element as first argument.
  json element_call(const ElementHandle& element, const std::string& function, json args,
                    Clock::time_point deadline, bool by_value);
  // Calls any function declaration in `context` with JSON arguments.
  json function_call(const ScopeContext& context, const std::string& declaration, json args,
                     Clock::time_point deadline);
  json function_call(int context, const std::string& declaration, json args,
                     Clock::time_point deadline) {
    return function_call(ScopeContext{context, nullptr}, declaration, std::move(args), deadline);
  }
  // Does not wait; a closed session drops it.
  void release(const ElementHandle& element) noexcept;

 private:
  int context_for_frame(const std::string& frame_id, Clock::time_point deadline);
  // The way through frames that earlier look-ups found, while every frame
  // on it has settled and stays in the origin; nothing otherwise.
  std::optional<ScopeContext> through_known_frames(const Scope& scope, int context,
                                                   Clock::time_point deadline, bool wait);
  void forget_frame_hops(int parent_context);
  std::string frame_id_of(const ElementHandle& element, Clock::time_point deadline);
  // Blocks until the frame has no navigation under way (TimeoutError at the
  // deadline).
  void wait_frame_settled(const std::string& frame_id, Clock::time_point deadline,
                          const std::string& what);
  json checked_call(const std::string& method, json params, Clock::time_point deadline);
  json remote_result(const json& reply);
  // The context of a frame reached through `element`; a frame that runs in
  // another process (a page of another site) is a permanent Error.
  int frame_context(const ElementHandle& element, const std::string& frame_id,
                    const Selector& frame, Clock::time_point deadline, const std::string& what);
  bool frame_in_tree(const std::string& frame_id, Clock::time_point deadline);
  void check_error_document(const std::string& frame_id, int context, Clock::time_point deadline);

  SessionChannel& channel_;
  Dialogs& dialogs_;
  std::string main_frame_id_;
  std::map<std::string, int> contexts_;  // frame id -> our world's context
  // (parent document's context, frame element's selector) -> the frame it
  // showed at its last look-up
  std::map<std::pair<int, std::string>, std::string> frame_hops_;
  FrameLoads frame_loads_;
  std::string origin_;
  std::string led_away_;
  bool fail_on_error_documents_ = false;
};

}  // namespace browser::detail
