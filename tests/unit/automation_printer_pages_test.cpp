#include <gtest/gtest.h>

#include "automation/printer_pages.hpp"

namespace {

TEST(PrinterPages, EntryAddressTakesThePrinterAddressUnchanged) {
  EXPECT_EQ(automation::pages::entry_url("192.168.0.10"),
            "http://192.168.0.10/web/guest/ko/websys/webArch/mainFrame.cgi");
  EXPECT_EQ(automation::pages::entry_url("127.0.0.1:8080"),
            "http://127.0.0.1:8080/web/guest/ko/websys/webArch/mainFrame.cgi");
}

}  // namespace
