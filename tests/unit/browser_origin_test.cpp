// Origins compared as the browser writes them, and what a proxy request asks
// for.
#include <gtest/gtest.h>

#include "browser/origin.hpp"
#include "browser/process/request_guard.hpp"

namespace {

// Checks that an address is reduced to scheme, lower-case host and port, with an empty string
// where no origin can be given. A table drives origin_of; single examples then cover origin_host
// and the origin read from a proxy request's first line.
TEST(Origins, AreWrittenAsTheBrowserWritesThem) {
  struct Case {
    const char* url;
    const char* origin;
  };
  // The default port goes by its number, so http drops both 80 and 080 while 8080 stays. A blob
  // address takes the origin of the address inside it, and 99999 fails because ports end at 65535.
  for (const Case& c :
       {Case{"http://192.168.0.21/web/x.cgi", "http://192.168.0.21"},
        Case{"http://192.168.0.21:80/", "http://192.168.0.21"},
        Case{"http://192.168.0.21:080/", "http://192.168.0.21"},
        Case{"HTTP://Printer.Local:8080/a?b#c", "http://printer.local:8080"},
        Case{"https://host:443", "https://host"}, Case{"https://host:8443/", "https://host:8443"},
        Case{"http://user:pw@host:81/", "http://host:81"},
        Case{"http://[::1]:8080/", "http://[::1]:8080"},
        Case{"blob:http://host:81/uuid", "http://host:81"}, Case{"ws://host/", "ws://host"},
        Case{"about:blank", ""}, Case{"data:text/html,x", ""}, Case{"javascript:void(0)", ""},
        Case{"chrome-error://chromewebdata/", ""}, Case{"http://host:99999/", ""},
        Case{"http://host:8x/", ""}, Case{"/relative", ""}}) {
    EXPECT_EQ(browser::origin_of(c.url), c.origin) << c.url;
  }
  EXPECT_EQ(browser::origin_host("http://[::1]:8080"), "[::1]");
  EXPECT_EQ(browser::origin_host("https://printer.local"), "printer.local");
  EXPECT_EQ(browser::detail::requested_origin("GET http://a.test:81/x HTTP/1.1\r\n"),
            "http://a.test:81");
  EXPECT_EQ(browser::detail::requested_origin("CONNECT a.test:443 HTTP/1.1\r\n"), "https://a.test");
  // CONNECT names no scheme: port 443 is read as https and dropped, while 8080 leaves bare host
  // and port.
  EXPECT_EQ(browser::detail::requested_origin("CONNECT a.test:8080 HTTP/1.1\r\n"), "a.test:8080");
  EXPECT_EQ(browser::detail::requested_origin("garbage"), "");
}

}  // namespace
