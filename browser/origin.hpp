#pragma once
// Origins as the browser writes them, so that an address of ours and one the
// browser reports compare equal exactly when they are the same origin.
#include <string>
#include <string_view>

namespace browser {

// "scheme://host[:port]" of an absolute http(s) or ws(s) address: scheme and
// host in lower case, the scheme's default port left out, a port's leading
// zeros dropped; the origin inside a "blob:" address. Empty for addresses
// that have no such origin (about:, data:, javascript:, chrome-error:, a
// relative or malformed address). Host names are taken as written (the
// browser reports them in punycode already).
std::string origin_of(std::string_view url);

// The host of an origin that origin_of() wrote ("[::1]" keeps its brackets).
std::string origin_host(std::string_view origin);

// The scheme of an origin that origin_of() wrote.
std::string origin_scheme(std::string_view origin);

// Addresses a frame may show without leaving its origin: about:blank and
// about:srcdoc (they inherit the origin of the page that made them) and
// javascript: (it runs in the current document).
bool stays_in_document_origin(std::string_view url);

}  // namespace browser
