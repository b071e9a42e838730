/*
 * Folds the tab's page and network events into one record per frame, and answers from those
 * records whether a frame can be worked in, what response its document had and where it was led.
 * on_event creates a record at a frame's first relevant event and erases it on detach; the queries
 * only read. Events must be fed in the order they arrive, since a commit, a stop or a response
 * overwrites what came before.
 */
#include "browser/tab/frame_loads.hpp"

#include <cctype>

#include "browser/origin.hpp"

namespace browser::detail {

using nlohmann::json;

namespace {

std::string text_of(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An absent or unknown type counts as replacing, so lookups wait rather than act on a document
// that may be going away.
bool replaces_document(const std::string& navigation_type) {
  return navigation_type != "sameDocument" && navigation_type != "historySameDocument";
}

}  // namespace

void FrameLoads::on_event(const std::string& method, const json& params, Clock::time_point now) {
  if (method == "Page.frameRequestedNavigation") {
    if (text_of(params, "disposition") != "currentTab") return;  // a new tab or window
    Load& load = frames_[text_of(params, "frameId")];
    load.requested = true;
    load.requested_at = now;
    load.url = text_of(params, "url");
    note_destination(load, load.url);
  } else if (method == "Page.frameStartedNavigating") {
    if (!replaces_document(text_of(params, "navigationType"))) return;
    Load& load = frames_[text_of(params, "frameId")];
    // From here the grace period no longer applies: navigating holds settled() back until a commit
    // or a stop, however long that takes.
    load.requested = false;
    load.navigating = true;
    load.url = text_of(params, "url");
    note_destination(load, load.url);
  } else if (method == "Page.frameNavigated") {
    const auto frame = params.find("frame");
    if (frame == params.end() || !frame->is_object()) return;
    Load& load = frames_[text_of(*frame, "id")];
    load.requested = false;
    load.navigating = false;
    // A page restored from the back-forward cache fires no DOMContentLoaded.
    load.loaded = text_of(params, "type") == "BackForwardCacheRestore";
    load.loader = text_of(*frame, "loaderId");
    load.url = text_of(*frame, "url");
    // The error page's own commit keeps net_error, which explains that page; the commit of any
    // other address drops it.
    if (load.url.rfind("chrome-error:", 0) != 0) load.net_error.clear();
    note_destination(load, load.url);
    // A navigation that failed shows the browser's error page; the address
    // it could not reach (after redirects) is the one it was led to.
    note_destination(load, text_of(*frame, "unreachableUrl"));
  } else if (method == "Page.lifecycleEvent") {
    if (text_of(params, "name") != "DOMContentLoaded") return;
    const auto it = frames_.find(text_of(params, "frameId"));
    // The loader must match, or a late event of the outgoing document would mark the new one
    // loaded.
    if (it != frames_.end() && it->second.loader == text_of(params, "loaderId")) {
      it->second.loaded = true;
    }
  } else if (method == "Page.frameStoppedLoading") {
    // Loaded, failed or cancelled: whichever document the frame shows now is
    // the one to work in.
    Load& load = frames_[text_of(params, "frameId")];
    load.requested = false;
    load.navigating = false;
    load.loaded = true;
  } else if (method == "Network.requestWillBeSent") {
    // Each hop of a document's redirects: a refused one leaves no other
    // trace before the error page commits, which may come late.
    const auto frame_id = text_of(params, "frameId");
    const auto request = params.find("request");
    if (text_of(params, "type") != "Document" || frame_id.empty() || request == params.end() ||
        !request->is_object()) {
      return;
    }
    Load& load = frames_[frame_id];
    // Redirect hops share one requestId, so the error is cleared only when a new request begins.
    if (const auto id = text_of(params, "requestId"); id != load.document_request) {
      load.document_request = id;
      load.net_error.clear();
    }
    note_destination(load, text_of(*request, "url"));
  } else if (method == "Network.responseReceived") {
    if (text_of(params, "type") != "Document") return;
    const auto response = params.find("response");
    if (response == params.end() || !response->is_object()) return;
    Load& load = frames_[text_of(params, "frameId")];
    // The response arrives before its document commits, so it is stored with its loader, and
    // response() withholds it until frameNavigated brings the same loader.
    load.response_loader = text_of(params, "loaderId");
    load.response_request = text_of(params, "requestId");
    load.response = {};
    load.response.url = text_of(*response, "url");
    if (const auto status = response->find("status"); status != response->end()) {
      if (status->is_number()) load.response.status = status->get<int>();
    }
    if (const auto headers = response->find("headers"); headers != response->end()) {
      for (const auto& [name, value] : headers->items()) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "refresh") load.response.refresh = true;
      }
    }
  } else if (method == "Network.loadingFailed") {
    if (params.value("canceled", false)) return;
    const auto request = text_of(params, "requestId");
    // An empty id would match every frame that has had no response yet.
    if (request.empty()) return;
    // The event names no frame, so the record is found by request. Once answered, a request stands
    // in both id fields: testing response_request first makes a later failure a cut-off body and
    // leaves net_error to requests that got no answer.
    for (auto& [id, load] : frames_) {
      if (load.response_request == request) {
        load.response.cut_off = true;
      } else if (load.document_request == request) {
        load.net_error = text_of(params, "errorText");
      }
    }
  } else if (method == "Page.frameDetached") {
    frames_.erase(text_of(params, "frameId"));
  }
}

bool FrameLoads::settled(const std::string& frame_id, Clock::time_point now) const {
  const auto it = frames_.find(frame_id);
  if (it == frames_.end()) return true;
  const Load& load = it->second;
  if (load.navigating || !load.loaded) return false;
  // With the grace of 2000 ms, a request noted at 0 still blocks at 1999 ms and stops blocking at
  // 2000 ms if nothing started.
  return !load.requested || now - load.requested_at >= kRequestGrace;
}

// The first foreign destination wins; later ones, even back to the kept origin, do not clear it.
// Where origin_of gives nothing, the scheme with its colon is noted, or "?" without a colon, so
// the mark is never empty.
void FrameLoads::note_destination(Load& load, const std::string& url) const {
  if (origin_.empty() || url.empty() || !load.foreign_origin.empty()) return;
  if (stays_in_document_origin(url) || url.rfind("chrome-error:", 0) == 0) return;
  const auto origin = origin_of(url);
  if (origin == origin_) return;
  const auto colon = url.find(':');
  load.foreign_origin = !origin.empty()              ? origin
                        : colon != std::string::npos ? url.substr(0, colon + 1)
                                                     : "?";
}

std::string FrameLoads::foreign_origin(const std::string& frame_id) const {
  const auto it = frames_.find(frame_id);
  return it != frames_.end() ? it->second.foreign_origin : std::string();
}

std::string FrameLoads::loading_url(const std::string& frame_id) const {
  const auto it = frames_.find(frame_id);
  return it != frames_.end() ? it->second.url : std::string();
}

}  // namespace browser::detail

namespace browser::detail {

FrameLoads::Response FrameLoads::response(const std::string& frame_id) const {
  const auto it = frames_.find(frame_id);
  if (it == frames_.end() || it->second.response_loader != it->second.loader) return {};
  return it->second.response;
}

std::vector<FrameLoads::State> FrameLoads::states(Clock::time_point now) const {
  std::vector<State> out;
  for (const auto& [id, load] : frames_) {
    // cut_off goes through response() and so concerns the document shown, while net_error is that
    // of the last document request, committed or not.
    out.push_back({id, load.url, !settled(id, now), response(id).cut_off, load.net_error});
  }
  return out;
}

}  // namespace browser::detail
