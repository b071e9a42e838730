#pragma once
// The simulator's HTTP routes, by area. Each adds its handlers to the server;
// the handlers keep a reference to the site, which must outlive the server.
#include <httplib.h>

#include "printer_sim/site.hpp"

namespace printer_sim {

// Paths a real device uses.
inline constexpr char kEntryPath[] = "/web/guest/ko/websys/webArch/mainFrame.cgi";
inline constexpr char kHeaderPath[] = "/web/guest/ko/websys/webArch/header.cgi";
inline constexpr char kFooterPath[] = "/web/guest/ko/websys/webArch/footer.cgi";
inline constexpr char kTopPagePath[] = "/web/guest/ko/websys/webArch/topPage.cgi";
inline constexpr char kLoginFormPath[] = "/web/guest/ko/websys/webArch/authForm.cgi";
inline constexpr char kLoginPath[] = "/web/guest/ko/websys/webArch/login.cgi";
inline constexpr char kLogoutPath[] = "/web/entry/ko/websys/webArch/logout.cgi";
inline constexpr char kListPath[] = "/web/entry/ko/address/adrsList.cgi";
inline constexpr char kListDataPath[] = "/web/entry/ko/address/adrsListLoadEntry.cgi";
inline constexpr char kEditPath[] = "/web/entry/ko/address/adrsGetUser.cgi";
inline constexpr char kFolderPath[] = "/web/entry/ko/address/adrsGetUserFolder.cgi";
inline constexpr char kFolderConfirmPath[] = "/web/entry/ko/address/adrsSetUserFolderConfirm.cgi";
inline constexpr char kFolderSavePath[] = "/web/entry/ko/address/adrsSetUserFolder.cgi";
inline constexpr char kDeleteConfirmPath[] = "/web/entry/ko/address/adrsDeleteConfirm.cgi";
inline constexpr char kDeletePath[] = "/web/entry/ko/address/adrsDeleteEntry.cgi";
inline constexpr char kAssetPrefix[] = "/web/common/";

// Frames, header, footer, login, logout, the home page of the work frame.
void add_web_routes(httplib::Server& server, Site& site);
// The address book: list, list data, edit, folder destination, deletion.
void add_address_routes(httplib::Server& server, Site& site);
// Scripts, style sheet and image under kAssetPrefix.
void add_asset_routes(httplib::Server& server);
// /__sim/state, /__sim/reset, /__sim/entries: for tests, not part of a device.
void add_control_routes(httplib::Server& server, Site& site);

}  // namespace printer_sim
