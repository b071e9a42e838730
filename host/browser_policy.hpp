#pragma once
// Whether this PC's enterprise policy keeps a browser from being driven over
// the DevTools protocol. A barred browser starts but never answers on the
// pipe, so the run would only see a bare launch time-out.
#include <string>

#include "host/pc_lookup.hpp"

namespace host {

// True when, for Edge ("edge") or Chrome ("chrome"), RemoteDebuggingAllowed is
// 0 or DeveloperToolsAvailability is 2. Each value is taken from HKLM when set
// there, else from HKCU: machine policy wins over user policy. Other kinds
// have no policy keys and are never barred.
bool barred_by_policy(const std::string& kind, const PcLookup& pc);

// The name of the first proxy policy set for that browser (ProxyMode,
// ProxyServer, ProxyPacUrl, ProxySettings, ProxyServerMode), HKLM or HKCU:
// such a policy overrides the switches that send the browser straight to the
// printer and keep it there. Empty when none is set.
std::string proxy_policy(const std::string& kind, const PcLookup& pc);

}  // namespace host
