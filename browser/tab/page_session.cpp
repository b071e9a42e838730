#include "browser/tab/page_session.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "text/base64.hpp"

namespace browser::detail {

namespace {

// Our world's one way of telling us something without being asked (see
// armWitness in the engine).
constexpr const char* kWitnessBinding = "__tavemir_reached__";

}  // namespace

PageSession::PageSession(std::shared_ptr<Connection> connection, std::string target_id,
                         std::string session_id, bool shown)
    : channel_(std::move(connection), std::move(session_id)),
      target_id_(std::move(target_id)),
      shown_(shown) {}

PageSession::~PageSession() {
  channel_.connection().remove_handler(channel_.session_id());
}

std::shared_ptr<PageSession> PageSession::attach(std::shared_ptr<Connection> connection,
                                                 const std::string& target_id, bool shown,
                                                 const std::string& only_origin,
                                                 Clock::time_point deadline) {
  const auto attached = connection->call(
      "Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}, "", deadline);
  const std::string session_id = attached.at("sessionId");
  std::shared_ptr<PageSession> session(new PageSession(connection, target_id, session_id, shown));
  session->frames_.keep_to_origin(only_origin);
  std::weak_ptr<PageSession> weak = session;
  connection->set_handler(session_id, [weak](const std::string& method, const json& params) {
    if (auto self = weak.lock()) self->on_event(method, params);
  });
  // Sent at once and answered together: the tab's set-up costs one round
  // trip to the page, not one per command.
  const auto replies = session->channel_.call_all(
      {{"Page.enable", json::object()},
       {"Page.getFrameTree", json::object()},
       {"Page.setLifecycleEventsEnabled", {{"enabled", true}}},
       {"Runtime.enable", json::object()},
       {"Runtime.addBinding",
        {{"name", kWitnessBinding}, {"executionContextName", FrameContexts::kWorldName}}},
       // Documents' HTTP statuses and bodies cut off, for telling why a
       // page failed; bodies are not kept.
       {"Network.enable", {{"maxTotalBufferSize", 0}, {"maxResourceBufferSize", 0}}},
       // The certificate of the top-level document as the browser judged
       // it, refused ones included: a server's own certificate is shown to
       // a person by its fingerprint.
       {"Security.enable", json::object()},
       // A background or unfocused headless tab still behaves as focused,
       // so that focus and blur handlers of the page run as they do for a
       // person.
       {"Emulation.setFocusEmulationEnabled", {{"enabled", true}}},
       // A fixed viewport: a shown window that the window manager resizes
       // or moves after we measured an element would otherwise move it
       // under the pointer.
       {"Emulation.setDeviceMetricsOverride",
        {{"width", 1280}, {"height", 720}, {"deviceScaleFactor", 1}, {"mobile", false}}}},
      deadline);
  session->frames_.set_main_frame(replies[1].at("frameTree").at("frame").at("id"));
  return session;
}

void PageSession::on_event(const std::string& method, const json& params) {
  // Frames first: the others ask it which frame is the main one.
  frames_.on_event(method, params);
  navigation_.on_event(method, params);
  if (method == "Page.javascriptDialogOpening") {
    dialogs_.on_opening(params);
  } else if (method == "Security.visibleSecurityStateChanged") {
    const auto state = params.value("visibleSecurityState", json::object());
    const auto chain =
        state.value("certificateSecurityState", json::object()).value("certificate", json::array());
    certificate_ = !chain.empty() && chain.front().is_string()
                       ? text_rule::decode_base64(chain.front().get<std::string>()).value_or("")
                       : std::string();
  } else if (method == "Runtime.bindingCalled") {
    if (params.value("name", std::string()) != kWitnessBinding) return;
    const auto payload = params.value("payload", std::string());
    try {
      reported_witness_ = std::max(reported_witness_, std::stol(payload));
    } catch (const std::exception&) {
    }
  } else if (method == "Inspector.targetCrashed") {
    channel_.connection().fail_session(channel_.session_id(), "the page crashed");
  }
}

bool PageSession::witness_reported(long witness) {
  if (reported_witness_ < witness) channel_.pump(Clock::now(), [] { return false; });
  return reported_witness_ >= witness;
}

}  // namespace browser::detail
