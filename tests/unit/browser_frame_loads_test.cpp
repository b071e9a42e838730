// Which frames count as navigating, from sequences of the protocol's frame
// events as Chromium sends them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "browser/tab/frame_loads.hpp"

namespace {

using browser::detail::FrameLoads;
using nlohmann::json;
using Event = std::pair<std::string, json>;

// The builders in this group all speak of frame "F", so their events can be mixed freely in one
// row and a single question about "F" covers them. Passing "newTab" keeps the frame and address
// and changes only where the page is to open.
json requested(const std::string& disposition = "currentTab") {
  return {{"frameId", "F"}, {"url", "http://p/next"}, {"disposition", disposition}};
}
// The loader "L2" is also the default of navigated() and lifecycle(), so the three in sequence
// describe one document being started, committed and loaded.
json started(const std::string& type = "differentDocument") {
  return {{"frameId", "F"}, {"url", "http://p/next"}, {"loaderId", "L2"}, {"navigationType", type}};
}
// The frame's id and loader are nested under "frame" here, while the other events carry "frameId"
// at the top level.
json navigated(const std::string& type = "Navigation") {
  return {{"frame", {{"id", "F"}, {"loaderId", "L2"}, {"url", "http://p/next"}}}, {"type", type}};
}
// Pass "L1" to report on a document other than the one navigated() commits.
json lifecycle(const std::string& name, const std::string& loader = "L2") {
  return {{"frameId", "F"}, {"loaderId", loader}, {"name", name}};
}
const json kFrame = {{"frameId", "F"}};

struct Case {
  // Printed with a failing row, since every row shares the same expectation line.
  const char* what;
  std::vector<Event> events;
  // The answer expected after the last event of the row, not after each one.
  bool settled;
};

TEST(FrameLoads, SettlesOnlyWhenTheNewDocumentHasLoaded) {
  // The rows build on each other: started() alone is unsettled, adding navigated() is still
  // unsettled, and only DOMContentLoaded from the same loader, L2, settles it. The same event from
  // L1 must leave the frame loading. The other ways to settle need no load event: a stop, a
  // detach, or a restore from the cache.
  const Case cases[] = {
      {"never seen", {}, true},
      {"requested", {{"Page.frameRequestedNavigation", requested()}}, false},
      {"a new tab is not this frame's navigation",
       {{"Page.frameRequestedNavigation", requested("newTab")}},
       true},
      {"started", {{"Page.frameStartedNavigating", started()}}, false},
      {"same-document navigation",
       {{"Page.frameStartedNavigating", started("sameDocument")}},
       true},
      {"committed, not yet loaded",
       {{"Page.frameStartedNavigating", started()}, {"Page.frameNavigated", navigated()}},
       false},
      {"loaded",
       {{"Page.frameStartedNavigating", started()},
        {"Page.frameNavigated", navigated()},
        {"Page.lifecycleEvent", lifecycle("DOMContentLoaded")}},
       true},
      {"the outgoing document's load does not count",
       {{"Page.frameStartedNavigating", started()},
        {"Page.frameNavigated", navigated()},
        {"Page.lifecycleEvent", lifecycle("DOMContentLoaded", "L1")}},
       false},
      {"cancelled: loading stopped",
       {{"Page.frameRequestedNavigation", requested()},
        {"Page.frameStartedNavigating", started()},
        {"Page.frameStoppedLoading", kFrame}},
       true},
      {"restored from the back-forward cache",
       {{"Page.frameNavigated", navigated("BackForwardCacheRestore")}},
       true},
      {"detached",
       {{"Page.frameStartedNavigating", started()}, {"Page.frameDetached", kFrame}},
       true},
  };
  // One instant serves for the events and the question, so a request's grace cannot run out in the
  // middle of a row, however slowly the test runs.
  const auto now = FrameLoads::Clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tracker for each row, since all rows use frame "F" and would otherwise inherit each
    // other's state.
    FrameLoads loads;
    for (const auto& [method, params] : c.events) loads.on_event(method, params, now);
    EXPECT_EQ(loads.settled("F", now), c.settled);
  }
}

TEST(FrameLoads, RequestThatNeverStartsStopsCountingAfterItsGrace) {
  FrameLoads loads;
  // Time is passed in, so the test can stand on either side of the grace without sleeping.
  const auto now = FrameLoads::Clock::now();
  loads.on_event("Page.frameRequestedNavigation", requested(), now);
  // The limit is exact: one millisecond short of the grace the request still counts, and at the
  // grace itself it no longer does.
  EXPECT_FALSE(loads.settled("F", now + FrameLoads::kRequestGrace - std::chrono::milliseconds(1)));
  EXPECT_TRUE(loads.settled("F", now + FrameLoads::kRequestGrace));
  // Running out of grace changes whether the frame counts as navigating, but the address it asked
  // for can still be read.
  EXPECT_EQ(loads.loading_url("F"), "http://p/next");
}

// A frame of a page kept to http://p is noted once anything says it is
// going elsewhere, and for good.
TEST(FrameLoads, NotesTheOtherOriginAFrameIsLedTo) {
  // The lambdas name json in their return statements because a return type cannot be deduced from
  // a bare braced list.
  const auto to = [](const std::string& url) {
    return json{{"frameId", "F"}, {"url", url}, {"disposition", "currentTab"}};
  };
  const auto error_page = [](const std::string& unreachable) {
    return json{{"frame",
                 {{"id", "F"},
                  {"loaderId", "L3"},
                  {"url", "chrome-error://chromewebdata/"},
                  {"unreachableUrl", unreachable}}}};
  };
  struct OriginCase {
    const char* what;
    std::vector<Event> events;
    // The origin expected to be noted, without path; "" when the frame was led nowhere else.
    const char* foreign;
  };
  const OriginCase cases[] = {
      {"its own pages",
       {{"Page.frameRequestedNavigation", requested()}, {"Page.frameNavigated", navigated()}},
       ""},
      {"a script asks for another port",
       {{"Page.frameRequestedNavigation", to("http://p:81/x")}},
       "http://p:81"},
      {"a new tab is not this frame",
       {{"Page.frameRequestedNavigation",
         json{{"frameId", "F"}, {"url", "http://q/"}, {"disposition", "newTab"}}}},
       ""},
      {"a redirect refused shows an error page",
       {{"Page.frameNavigated", error_page("http://q/login")}},
       "http://q"},
      {"a redirect, as the network tells it",
       {{"Network.requestWillBeSent",
         json{{"frameId", "F"}, {"type", "Document"}, {"request", {{"url", "http://q/login"}}}}}},
       "http://q"},
      {"a script's request is not the frame's destination",
       {{"Network.requestWillBeSent",
         json{{"frameId", "F"}, {"type", "Script"}, {"request", {{"url", "http://q/a.js"}}}}}},
       ""},
      {"https on the same host", {{"Page.frameNavigated", error_page("https://p/")}}, "https://p"},
      {"its own page unreachable", {{"Page.frameNavigated", error_page("http://p/x")}}, ""},
      {"blank and srcdoc documents",
       {{"Page.frameRequestedNavigation", to("about:blank")},
        {"Page.frameRequestedNavigation", to("about:srcdoc")},
        {"Page.frameRequestedNavigation", to("javascript:void(0)")}},
       ""},
      {"a data: document", {{"Page.frameRequestedNavigation", to("data:text/html,x")}}, "data:"},
      {"noted for good",
       {{"Page.frameRequestedNavigation", to("http://q/")}, {"Page.frameNavigated", navigated()}},
       "http://q"},
  };
  const auto now = FrameLoads::Clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrameLoads loads;
    // Set before the first event, so that every event of the row is held against it.
    loads.keep_to_origin("http://p");
    for (const auto& [method, params] : c.events) loads.on_event(method, params, now);
    EXPECT_EQ(loads.foreign_origin("F"), c.foreign);
  }
  FrameLoads unkept;
  unkept.on_event("Page.frameRequestedNavigation", to("http://q/"), now);
  EXPECT_EQ(unkept.foreign_origin("F"), "");
}

}  // namespace

namespace {

// The request id is built from the loader, "RL2" by default. A Network.loadingFailed event must
// name that id to be about this response.
json response(int status, const std::string& loader = "L2", json headers = json::object()) {
  return {{"requestId", "R" + loader},
          {"loaderId", loader},
          {"frameId", "F"},
          {"type", "Document"},
          {"response", {{"url", "http://p/next"}, {"status", status}, {"headers", headers}}}};
}

struct ResponseCase {
  const char* what;
  std::vector<Event> events;
  // 0 stands for no response known for the document shown.
  int status;
  bool refresh;
  // The body failed after its response had arrived; the status stays known beside it.
  bool cut_off;
};

// What the network said of the document a frame shows: only the response
// of that document's own loader counts.
TEST(FrameLoads, KnowsTheStatusOfTheDocumentShown) {
  // A response may come before its document is committed, so it has to be kept until navigated()
  // shows which loader won. A 500 under L2 is then reported, and a 500 under L1 leaves the status
  // at 0.
  const ResponseCase cases[] = {
      {"nothing heard", {{"Page.frameNavigated", navigated()}}, 0, false, false},
      {"its response",
       {{"Network.responseReceived", response(500)}, {"Page.frameNavigated", navigated()}},
       500,
       false,
       false},
      {"a response of another loader",
       {{"Network.responseReceived", response(500, "L1")}, {"Page.frameNavigated", navigated()}},
       0,
       false,
       false},
      {"a script's request is no document",
       {{"Page.frameNavigated", navigated()},
        {"Network.responseReceived",
         [] {
           // Loader and frame stay those of the document, so the type alone must keep this 404
           // out.
           json r = response(404);
           r["type"] = "Script";
           return r;
         }()}},
       0,
       false,
       false},
      {"a Refresh header, in any letter case",
       {{"Network.responseReceived", response(503, "L2", {{"rEfReSh", "1"}})},
        {"Page.frameNavigated", navigated()}},
       503,
       true,
       false},
      {"cut off",
       {{"Network.responseReceived", response(200)},
        {"Page.frameNavigated", navigated()},
        {"Network.loadingFailed",
         {{"requestId", "RL2"}, {"errorText", "net::ERR_CONTENT_LENGTH_MISMATCH"}}}},
       200,
       false,
       true},
      {"cancelled is not cut off",
       {{"Network.responseReceived", response(200)},
        {"Page.frameNavigated", navigated()},
        {"Network.loadingFailed", {{"requestId", "RL2"}, {"canceled", true}}}},
       200,
       false,
       false},
  };
  for (const auto& c : cases) {
    FrameLoads loads;
    const auto now = FrameLoads::Clock::now();
    for (const auto& [method, params] : c.events) loads.on_event(method, params, now);
    const auto got = loads.response("F");
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.refresh, c.refresh) << c.what;
    EXPECT_EQ(got.cut_off, c.cut_off) << c.what;
  }
}

// Ties a request id to frame "F". The failure events below name only the request, so without this
// one nothing tells whose document failed.
json document_request(const std::string& request) {
  return {{"requestId", request},
          {"frameId", "F"},
          {"type", "Document"},
          {"request", {{"url", "http://p/next"}}}};
}

json failed(const std::string& request, const std::string& error) {
  return {{"requestId", request}, {"type", "Document"}, {"errorText", error}};
}

// The error page is a document with a loader of its own, L3, so committing it must not by itself
// wipe the error that led to it.
json error_page_committed() {
  return {{"frame",
           {{"id", "F"},
            {"loaderId", "L3"},
            {"url", "chrome-error://chromewebdata/"},
            {"unreachableUrl", "http://p/next"}}}};
}

// Answers "absent" when the frame is not listed at all, so that a row expecting an empty error
// cannot pass merely because the frame is unknown.
std::string net_error_of(const FrameLoads& loads) {
  for (const auto& state : loads.states(FrameLoads::Clock::now())) {
    if (state.frame_id == "F") return state.net_error;
  }
  return "absent";
}

// The network's error for a frame's document that got no answer at all (the
// printer gone mid-run), kept while the frame shows the error page, and
// forgotten with the next document.
TEST(FrameLoads, KnowsTheNetworkErrorOfADocumentThatGotNoAnswer) {
  // The failure and the error page may come in either order with the same result. What decides is
  // whether a response arrived: the request "RL2" is answered with 200 before it fails, so its
  // error is not reported here. A new document request, "R2", clears the error even before
  // anything is committed.
  const struct {
    const char* what;
    std::vector<Event> events;
    std::string net_error;
  } cases[] = {
      {"refused, then the error page",
       {{"Network.requestWillBeSent", document_request("R1")},
        {"Network.loadingFailed", failed("R1", "net::ERR_CONNECTION_REFUSED")},
        {"Page.frameNavigated", error_page_committed()}},
       "net::ERR_CONNECTION_REFUSED"},
      {"the error page first, then the failure",
       {{"Network.requestWillBeSent", document_request("R1")},
        {"Page.frameNavigated", error_page_committed()},
        {"Network.loadingFailed", failed("R1", "net::ERR_CONNECTION_REFUSED")}},
       "net::ERR_CONNECTION_REFUSED"},
      {"an answer cut off is no error of the connection",
       {{"Network.requestWillBeSent", document_request("RL2")},
        {"Network.responseReceived", response(200)},
        {"Page.frameNavigated", navigated()},
        {"Network.loadingFailed", failed("RL2", "net::ERR_CONTENT_LENGTH_MISMATCH")}},
       ""},
      {"a later document forgets it",
       {{"Network.requestWillBeSent", document_request("R1")},
        {"Network.loadingFailed", failed("R1", "net::ERR_CONNECTION_REFUSED")},
        {"Page.frameNavigated", error_page_committed()},
        {"Network.requestWillBeSent", document_request("R2")}},
       ""},
      {"cancelled is no error",
       {{"Network.requestWillBeSent", document_request("R1")},
        {"Network.loadingFailed", {{"requestId", "R1"}, {"canceled", true}}}},
       ""},
  };
  for (const auto& c : cases) {
    FrameLoads loads;
    const auto now = FrameLoads::Clock::now();
    for (const auto& [method, params] : c.events) loads.on_event(method, params, now);
    EXPECT_EQ(net_error_of(loads), c.net_error) << c.what;
  }
}

}  // namespace
