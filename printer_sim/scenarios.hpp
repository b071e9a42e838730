#pragma once
// Scenario switches: variations that real devices show, or faults the
// automation has to meet. Combinable.
#include <map>
#include <set>
#include <string>

namespace printer_sim {

// How one page fails, in scenarios named "{fault}-{page}" ("error-500-list",
// "drip-menu"); the pages are those of page_fault_paths().
enum class PageFault {
  Error500,  // "error-500": HTTP 500 with the printer's error page
  Busy,      // "busy": the first answer is 503 with "Refresh: 1", then the page
  BusyMeta,  // "busy-meta": the same with a meta refresh in the page instead
  Hang,      // "hang": the request is read and never answered
  Drip,      // "drip": headers, then a byte a second, never the end
  Cut,       // "cut": the start of a page, then the connection closes
};

struct Scenarios {
  bool menu_visible = false;        // "주소록" shows without hovering
  bool hover_broken = false;        // an overlay swallows the pointer over the menu
  bool no_completed_text = false;   // the list loads, the status never reads "완료됨"
  bool never_completes = false;     // the list never loads
  bool slow = false;                // every page response is delayed
  bool no_smb_text = false;         // the SMB choice is labelled without "SMB"
  bool ftp_radio_only = false;      // no element reads exactly "FTP"
  bool pad_server_name = false;     // the page pads the server name on change
  bool mangle_server_name = false;  // the page alters the server name on change
  bool no_dialog = false;           // change and deletion requests are dropped
  bool no_refresh_link = false;
  bool no_logout_link = false;
  bool stray_dialog = false;    // an alert() when the list or the edit screen opens
  bool single_session = false;  // a second login is refused while one is active
  // The deletion's confirmation lays its buttons out again when the pointer
  // first moves over it, as a page whose styles arrive late does.
  bool confirm_link_moves = false;
  // Address-book markups of other models:
  bool nested_name_table = false;  // the name cell holds a small table (icon, name)
  bool hidden_rows = false;        // a hidden template row; a collapsed group of copies
  bool nbsp_names = false;         // spaces in names are shown as no-break spaces
  bool case_twin = false;          // "scan" is written "Scan"; nothing else holds "scan"
  bool redraw_on_pointer = false;  // the list is drawn anew, rotated, on the first
                                   // pointer event over it
  // Pages that lead to another address (Options::away_url), as a rogue or
  // misconfigured device's would:
  bool entry_redirect_away = false;  // the entry page answers 302 to the other address
  bool auth_redirect_away = false;   // the login page answers 302 there
  bool auth_meta_away = false;       // the login page is a meta refresh there
  bool auth_script_away = false;     // the login page's script replaces it with the other one
  bool login_link_away = false;  // the header's "로그인" opens the other address's login page
  bool login_redirect_away = false;  // a successful login answers 303 there
  bool work_frame_away = false;      // the work frame's page is the other address's
  bool https_redirect = false;       // the entry page answers 302 to https:// on this host
  // Pages that fail, by path.
  std::map<std::string, PageFault> page_faults;

  // Throws std::invalid_argument naming the first unknown name and listing the
  // known ones.
  static Scenarios parse(const std::set<std::string>& names);
};

// The pages a fault can name: "entry", "header", "login", "menu", "list",
// "edit", "folder", "folder-confirm", "delete-confirm", "logout", with
// their paths.
const std::map<std::string, std::string>& page_fault_paths();

// Every name parse() accepts.
const std::set<std::string>& scenario_names();

}  // namespace printer_sim
