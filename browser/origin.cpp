/*
 * Reduces addresses to their origin by cutting up the text itself, so that origins can be compared
 * as plain strings. origin_of() answers with an empty string for whatever it cannot read;
 * origin_scheme() and origin_host() merely split what it wrote and do not check it again. Scheme
 * tests ignore case.
 */
#include "browser/origin.hpp"

#include <algorithm>
#include <cctype>

namespace browser {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Doubles as the list of accepted schemes: an empty answer makes origin_of() reject the address.
std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  return {};
}

// `scheme` must be given in lower case, as only the address is lowered. The size test keeps the
// index of the colon in range.
bool starts_with_scheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         lower(url.substr(0, scheme.size())) == scheme;
}

}  // namespace

std::string origin_of(std::string_view url) {
  if (starts_with_scheme(url, "blob")) return origin_of(url.substr(5));
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return {};
  const std::string scheme = lower(url.substr(0, colon));
  if (default_port(scheme).empty()) return {};
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // Colons inside the brackets belong to the IPv6 address: "[::1]:8080" splits into host "[::1]"
  // and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return {};
    host = authority.substr(0, close + 1);
    const auto rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return {};
      port = rest.substr(1);
    }
  } else if (const auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  if (host.empty() || host == "[]") return {};
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  std::string origin = scheme + "://" + lower(host);
  if (!port.empty() && port != default_port(scheme)) {
    // The length test comes first so that std::stoi cannot overflow.
    if (port.size() > 5 || std::stoi(std::string(port)) > 65535) return {};
    // Appended piece by piece: mingw's GCC 12 misreads `":" + std::string(port)`
    // as an overlapping copy (-Wrestrict).
    origin += ':';
    origin += port;
  }
  return origin;
}

std::string origin_scheme(std::string_view origin) {
  return std::string(origin.substr(0, origin.find("://")));
}

std::string origin_host(std::string_view origin) {
  const auto start = origin.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = origin.substr(start + 3);
  if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

bool stays_in_document_origin(std::string_view url) {
  if (starts_with_scheme(url, "javascript")) return true;
  // Without query and fragment, "about:blank#top" still counts as about:blank.
  const std::string address = lower(url.substr(0, url.find_first_of("?#")));
  return address == "about:blank" || address == "about:srcdoc";
}

}  // namespace browser
