#pragma once
// One attached tab: its protocol session, the execution contexts of our
// isolated world in each of its frames, its dialogs and its navigations.
// Everything here runs on the caller's thread.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "browser/connection.hpp"
#include "browser/frame_loads.hpp"
#include "browser/page_types.hpp"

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

class PageSession {
 public:
  // Attaches to an existing tab and enables what the operations need.
  static std::shared_ptr<PageSession> attach(std::shared_ptr<Connection> connection,
                                             const std::string& target_id, bool shown,
                                             Clock::time_point deadline);
  // Whether the tab is in a shown window (not headless).
  bool shown() const { return shown_; }
  ~PageSession();

  json call(const std::string& method, json params, Clock::time_point deadline);
  void send(const std::string& method, json params);
  Connection& connection() { return *connection_; }
  const std::string& target_id() const { return target_id_; }

  // The context of our world in the document that `scope` leads to. With
  // `wait`, frame elements on the way are waited for until the deadline
  // (TimeoutError); without, a missing frame gives nothing.
  std::optional<int> scope_context(const Scope& scope, Clock::time_point deadline, bool wait,
                                   const std::string& what);

  // Calls a function of the selector engine in `context`. Returns the
  // protocol's RemoteObject. Throws ContextLost, or Error with the script's
  // message.
  json engine_call(int context, const std::string& function, json args, Clock::time_point deadline,
                   bool by_value);
  // Calls a function of the engine with the element as first argument.
  json element_call(const ElementHandle& element, const std::string& function, json args,
                    Clock::time_point deadline, bool by_value);
  // Calls any function declaration in `context` with JSON arguments.
  json function_call(int context, const std::string& declaration, json args,
                     Clock::time_point deadline);
  void release(const ElementHandle& element) noexcept;

  void navigate(const std::string& url, Ms timeout);
  void arm_dialog() { dialog_armed_ = true; }
  bool dialog_armed() const { return dialog_armed_; }
  void on_dialog(std::function<void(const Dialog&)> callback) {
    dialog_callback_ = std::move(callback);
  }
  Ms input_acknowledge_timeout() const { return input_acknowledge_timeout_; }
  void set_input_acknowledge_timeout(Ms timeout) { input_acknowledge_timeout_ = timeout; }

  // Keyboard and mouse, as trusted input events. An input whose last event
  // the browser does not confirm by the deadline throws InputNotAcknowledged.
  void press_key(const std::string& key, Clock::time_point deadline);
  void insert_text(const std::string& text, Clock::time_point deadline);
  void mouse_click(double x, double y, Clock::time_point deadline);
  void mouse_move(double x, double y, Clock::time_point deadline);

 private:
  PageSession(std::shared_ptr<Connection> connection, std::string target_id,
              std::string session_id);
  void on_event(const std::string& method, const json& params);
  int context_for_frame(const std::string& frame_id, Clock::time_point deadline);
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
  void handle_dialog(const json& params);

  std::shared_ptr<Connection> connection_;
  std::string target_id_;
  std::string session_id_;
  std::string main_frame_id_;
  std::map<std::string, int> contexts_;                        // frame id -> our world's context
  std::deque<std::pair<std::string, std::string>> lifecycle_;  // main frame (loader, event)
  FrameLoads frame_loads_;
  bool dialog_armed_ = false;
  std::function<void(const Dialog&)> dialog_callback_;
  // Text of the last dialog dismissed unarmed that no time-out has named yet.
  std::optional<std::string> unnamed_dialog_;
  Ms input_acknowledge_timeout_ = kDefaultInputAcknowledgeTimeout;
  bool shown_ = false;
};

// Remaining time until `deadline`, at least zero.
Ms remaining(Clock::time_point deadline);

}  // namespace browser::detail
