/*
 * Translates scenario names into the flags and page faults of a Scenarios value. Two tables drive
 * it: one ties a name to a bool member, the other a fault name to its kind, which is combined with
 * every page of page_fault_paths(). Parsing and the list of known names both read these tables, so
 * they accept and report the same names.
 */
#include "printer_sim/scenarios.hpp"

#include <stdexcept>
#include <utility>

#include "printer_sim/routes.hpp"

namespace printer_sim {

namespace {

using Switch = bool Scenarios::*;

// Each row holds a pointer to the member it switches on, so parse() needs no branch per flag. A
// new flag becomes selectable by adding a row here.
const std::pair<const char*, Switch> kSwitches[] = {
    {"menu-visible", &Scenarios::menu_visible},
    {"hover-broken", &Scenarios::hover_broken},
    {"no-completed-text", &Scenarios::no_completed_text},
    {"never-completes", &Scenarios::never_completes},
    {"slow", &Scenarios::slow},
    {"no-smb-text", &Scenarios::no_smb_text},
    {"ftp-radio-only", &Scenarios::ftp_radio_only},
    {"pad-server-name", &Scenarios::pad_server_name},
    {"mangle-server-name", &Scenarios::mangle_server_name},
    {"no-dialog", &Scenarios::no_dialog},
    {"no-refresh-link", &Scenarios::no_refresh_link},
    {"no-logout-link", &Scenarios::no_logout_link},
    {"stray-dialog", &Scenarios::stray_dialog},
    {"single-session", &Scenarios::single_session},
    {"confirm-link-moves", &Scenarios::confirm_link_moves},
    {"nested-name-table", &Scenarios::nested_name_table},
    {"hidden-rows", &Scenarios::hidden_rows},
    {"nbsp-names", &Scenarios::nbsp_names},
    {"case-twin", &Scenarios::case_twin},
    {"redraw-on-pointer", &Scenarios::redraw_on_pointer},
    {"entry-redirect-away", &Scenarios::entry_redirect_away},
    {"auth-redirect-away", &Scenarios::auth_redirect_away},
    {"auth-meta-away", &Scenarios::auth_meta_away},
    {"auth-script-away", &Scenarios::auth_script_away},
    {"login-link-away", &Scenarios::login_link_away},
    {"login-redirect-away", &Scenarios::login_redirect_away},
    {"work-frame-away", &Scenarios::work_frame_away},
    {"https-redirect", &Scenarios::https_redirect},
};

const std::pair<const char*, PageFault> kPageFaults[] = {
    {"error-500", PageFault::Error500}, {"busy", PageFault::Busy},
    {"busy-meta", PageFault::BusyMeta}, {"hang", PageFault::Hang},
    {"drip", PageFault::Drip},          {"cut", PageFault::Cut},
};

// The page fault a scenario name gives, if it names one.
bool parse_page_fault(const std::string& name, Scenarios& out) {
  for (const auto& [fault_name, fault] : kPageFaults) {
    for (const auto& [page, path] : page_fault_paths()) {
      // Compares the whole composed name instead of splitting at a hyphen, since both halves may
      // contain one: "busy-meta-folder-confirm" matches only "busy-meta" with "folder-confirm",
      // not "busy" or "folder".
      if (name == std::string(fault_name) + "-" + page) {
        // A page holds one fault. Names arrive in sorted order, so of "busy-list" and "cut-list"
        // the later one, "cut-list", wins.
        out.page_faults[path] = fault;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

const std::map<std::string, std::string>& page_fault_paths() {
  // Built on the first call and shared from then on, so the returned reference stays valid for
  // later callers.
  static const std::map<std::string, std::string> paths = {
      {"entry", kEntryPath},
      {"header", kHeaderPath},
      {"login", kLoginFormPath},
      {"menu", kTopPagePath},
      {"list", kListPath},
      {"edit", kEditPath},
      {"folder", kFolderPath},
      {"folder-confirm", kFolderConfirmPath},
      {"delete-confirm", kDeleteConfirmPath},
      {"logout", kLogoutPath},
  };
  return paths;
}

const std::set<std::string>& scenario_names() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    // The 28 switches and the 6 faults on 10 pages each give 88 names.
    for (const auto& [name, member] : kSwitches) out.insert(name);
    for (const auto& [fault_name, fault] : kPageFaults) {
      for (const auto& [page, path] : page_fault_paths()) {
        out.insert(std::string(fault_name) + "-" + page);
      }
    }
    return out;
  }();
  return names;
}

Scenarios Scenarios::parse(const std::set<std::string>& names) {
  Scenarios out;
  for (const std::string& name : names) {
    // Page faults are tried first; a match makes the switch loop below stop at once.
    bool found = parse_page_fault(name, out);
    for (const auto& [known, member] : kSwitches) {
      if (found) break;
      if (name == known) {
        out.*member = true;
        found = true;
        break;
      }
    }
    if (!found) {
      std::string list;
      for (const auto& [known, member] : kSwitches) {
        if (!list.empty()) list += ", ";
        list += known;
      }
      // The fault names are spelled out here by hand, unlike the switches and pages, so a new row
      // in kPageFaults has to be added to this text too.
      list += ", {error-500|busy|busy-meta|hang|drip|cut}-{";
      std::string pages;
      for (const auto& [page, path] : page_fault_paths()) {
        if (!pages.empty()) pages += "|";
        pages += page;
      }
      list += pages + "}";
      throw std::invalid_argument("unknown scenario '" + name + "' (known: " + list + ")");
    }
  }
  return out;
}

}  // namespace printer_sim
