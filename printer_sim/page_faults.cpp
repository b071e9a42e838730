/*
 * Replaces a page's normal answer with a chosen failure, looked up by the exact request path. The
 * pre-routing handler asks here before any route runs, and true means the response is settled.
 * Hanging waits inside the call, while dripping and cutting install a content provider that the
 * server runs afterwards. Both waits poll site.stopping, so a stopping simulator can join its
 * workers.
 */
#include "printer_sim/page_faults.hpp"

#include <chrono>
#include <string>
#include <thread>

#include "printer_sim/http_support.hpp"

namespace printer_sim {

namespace {

using namespace std::chrono_literals;

// Sleeps up to `total`, in short steps, while the simulator runs; false once
// it stops.
bool pause_while_running(const Site& site, std::chrono::milliseconds total) {
  const auto until = std::chrono::steady_clock::now() + total;
  while (std::chrono::steady_clock::now() < until) {
    if (site.stopping) return false;
    // The step bounds how late a stop is noticed: about 50 ms, even in a ten-minute wait.
    std::this_thread::sleep_for(50ms);
  }
  return !site.stopping;
}

// The start of a page, as a device that fails mid-answer sends it.
constexpr char kPageStart[] =
    "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">\n<title>Web Image "
    "Monitor</title>\n";

}  // namespace

bool answer_page_fault(Site& site, const httplib::Request& request, httplib::Response& response) {
  const auto it = site.scenarios.page_faults.find(request.path);
  if (it == site.scenarios.page_faults.end()) return false;
  switch (it->second) {
    case PageFault::Error500:
      send_error_page(response, 500, "장치 내부 오류가 발생했습니다.");
      return true;
    case PageFault::Busy: {
      std::lock_guard lock(site.mutex);
      // insert() succeeds only for the first request of a path, so that one gets the 503 and later
      // ones fall through to the real page. Holding the mutex keeps two simultaneous requests from
      // both counting as first.
      if (!site.busy_pages.insert(request.path).second) return false;
      send_error_page(response, 503, "장치가 사용 중입니다. 잠시 기다려 주십시오.");
      response.set_header("Refresh", "1");
      return true;
    }
    case PageFault::BusyMeta: {
      std::lock_guard lock(site.mutex);
      if (!site.busy_pages.insert(request.path).second) return false;
      send_html(response,
                std::string(kPageStart) +
                    "<meta http-equiv=\"refresh\" content=\"1\">\n</head><body>장치가 사용 "
                    "중입니다. 잠시 기다려 주십시오.</body></html>\n",
                503);
      return true;
    }
    case PageFault::Hang:
      // Long enough for any wait of a run; a stopping simulator ends it.
      pause_while_running(site, 10min);
      response.status = 503;
      return true;
    case PageFault::Drip:
      response.set_chunked_content_provider(
          "text/html; charset=utf-8", [&site](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
              // sizeof counts the terminating zero, which must not be sent.
              sink.write(kPageStart, sizeof kPageStart - 1);
              return true;
            }
            // Returning false ends the answer, either on a stop or once the client is gone;
            // otherwise one space follows each second.
            if (!pause_while_running(site, 1s) || !sink.is_writable()) return false;
            sink.write(" ", 1);
            return true;
          });
      return true;
    case PageFault::Cut:
      // Promises more than it sends, then closes the connection.
      response.set_content_provider(sizeof kPageStart - 1 + 4096, "text/html; charset=utf-8",
                                    [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0)
                                        sink.write(kPageStart, sizeof kPageStart - 1);
                                      // The declared length is 4096 bytes more than was written,
                                      // so giving up here leaves the client with an incomplete
                                      // body.
                                      return false;
                                    });
      return true;
  }
  return false;
}

}  // namespace printer_sim
