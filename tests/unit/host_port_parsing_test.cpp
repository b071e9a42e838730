// Turning a port query's output into the printer list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/printer_ports.hpp"

namespace {

using List = std::vector<std::string>;

// Checks the two parsers that turn a helper's captured output into a list of addresses, one for
// PowerShell's port lines and one for the device lines of lpstat. Each row pairs raw output with
// the expected list, and its label names it when it fails. Both parsers list an address once, sort
// as text and keep octets above 255. The first needs the whole trimmed line to be an address, the
// second takes the host out of a device URI.
struct ParseCase {
  const char* what;
  std::string output;
  List expected;
};

TEST(HostPortParsing, PortLinesAreTrimmedFilteredDeduplicatedAndSortedAsText) {
  const ParseCase cases[] = {
      {"text order, not numeric", "10.0.0.9\n10.0.0.10\n", {"10.0.0.10", "10.0.0.9"}},
      {"text order across first octets", "9.1.1.1\n192.168.0.5\n", {"192.168.0.5", "9.1.1.1"}},
      {"two ports with one address", "192.168.0.5\n192.168.0.5\n", {"192.168.0.5"}},
      {"duplicate after trimming", "192.168.0.5\r\n  192.168.0.5  \n", {"192.168.0.5"}},
      {"CRLF line ends", "10.0.0.1\r\n10.0.0.2\r\n", {"10.0.0.1", "10.0.0.2"}},
      {"bare CR line ends", "10.0.0.1\r10.0.0.2", {"10.0.0.1", "10.0.0.2"}},
      {"surrounding spaces and tabs", "  10.0.0.1\t\n", {"10.0.0.1"}},
      {"ideographic space", "\u300010.0.0.1\u3000\n", {"10.0.0.1"}},
      {"no-break space", "\u00A010.0.0.1\u00A0\n", {"10.0.0.1"}},
      {"octet above 255 kept", "300.1.1.1\n", {"300.1.1.1"}},
      {"zero-padded octets are decimal, listed once, sorted after",
       "192.168.000.021\n192.168.0.21\n010.000.000.009\n10.0.0.10\n",
       {"10.0.0.10", "10.0.0.9", "192.168.0.21"}},
      {"error text dropped",
       "Get-PrinterPort : The term 'Get-PrinterPort' is not recognized\n10.0.0.1\n",
       {"10.0.0.1"}},
      {"host names dropped", "printer.example\nRICOH-IM-C3000\n10.0.0.1\n", {"10.0.0.1"}},
      {"address inside a sentence dropped", "port at 10.0.0.1 failed\n", {}},
      {"undecodable bytes dropped before matching", "10.0\xFF.0.1\n", {"10.0.0.1"}},
      {"leading byte-order mark ignored", "\uFEFF10.0.0.1\n", {"10.0.0.1"}},
      {"no final line end", "10.0.0.1", {"10.0.0.1"}},
      {"blank lines", "\n\r\n\n10.0.0.1\n\n", {"10.0.0.1"}},
      {"empty output", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::parse_printer_port_lines(c.output), c.expected) << c.what;
  }
}

TEST(HostPortParsing, DeviceUriHostsThatAreDottedQuads) {
  const ParseCase cases[] = {
      {"socket with port", "device for a: socket://192.168.0.5:9100\n", {"192.168.0.5"}},
      {"ipp with path", "device for b: ipp://10.0.0.7/ipp/print\n", {"10.0.0.7"}},
      {"lpd with user", "device for c: lpd://admin@10.0.0.10/queue\n", {"10.0.0.10"}},
      {"user and password", "device for d: smb://u:p@10.0.0.3/share/q\n", {"10.0.0.3"}},
      {"query after host", "device for e: socket://10.0.0.4?waiteof=false\n", {"10.0.0.4"}},
      {"host names dropped", "device for f: ipp://printer.local:631/ipp/print\n", {}},
      {"IPv6 dropped", "device for g: ipp://[fe80::1]:631/ipp/print\n", {}},
      {"usb dropped", "device for h: usb://Ricoh/IM%20C3000?serial=1\n", {}},
      {"file device dropped", "device for i: /dev/null\n", {}},
      {"other language", "Gerät für j: socket://10.0.0.5:9100\n", {"10.0.0.5"}},
      {"octet above 255 kept", "device for k: socket://300.1.1.1\n", {"300.1.1.1"}},
      {"zero-padded octets are decimal, listed once",
       "device for l: socket://127.000.000.010:9100\ndevice for m: ipp://127.0.0.10/ipp\n",
       {"127.0.0.10"}},
      {"sorted as text, duplicates once",
       "device for a: socket://9.1.1.1\r\ndevice for b: ipp://10.0.0.9/\n"
       "device for c: ipps://10.0.0.10:631/x\ndevice for d: lpd://10.0.0.9/q\n",
       {"10.0.0.10", "10.0.0.9", "9.1.1.1"}},
      {"error text", "lpstat: No destinations added.\n", {}},
      {"empty output", "", {}},
  };
  for (const auto& c : cases) {
    // Lines without a usable host are passed over silently, so error text gives an empty list just
    // as empty output does.
    EXPECT_EQ(host::parse_device_uri_hosts(c.output), c.expected) << c.what;
  }
}

}  // namespace
