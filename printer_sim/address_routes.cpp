/*
 * Serves the address book pages of the simulated printer: the entry list and its JSON data, the
 * edit and folder forms, and folder changes and deletions with a confirm step. Handlers check the
 * session under the site's mutex, copy out what they need, and send the successful answer after
 * the lock is released. A folder change travels through the session: folder_confirm stores it as
 * pending, and folder_save takes it out and applies it, so saving needs a confirm first. Deletion
 * keeps no such state; its confirm page carries the ids as hidden inputs. Scenario flags alter
 * page settings, texts and replies along the way.
 */
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "printer_sim/html_escape.hpp"
#include "printer_sim/html_template.hpp"
#include "printer_sim/http_support.hpp"
#include "printer_sim/routes.hpp"
#include "printer_sim_embedded.hpp"

namespace printer_sim {

namespace {

constexpr char kNoSession[] = "로그인되어 있지 않거나 세션이 만료되었습니다. 다시 로그인하십시오.";
constexpr char kBadToken[] = "요청이 올바르지 않습니다. 화면을 다시 열어 주십시오.";
constexpr char kNoEntry[] = "지정한 항목을 찾을 수 없습니다.";
constexpr char kBadForm[] = "입력 내용이 올바르지 않습니다.";
constexpr char kBadServer[] = "서버 이름이 올바르지 않습니다.";
constexpr char kNothingPending[] = "확인할 변경 내용이 없습니다. 처음부터 다시 하십시오.";
constexpr char kNotice[] =
    "조작부에서 주소록을 사용하는 중에는 변경 내용이 반영되지 않을 수 있습니다.";
constexpr int kListFillDelayMs = 300;
// Counted in bytes after trimming: in UTF-8, 42 Hangul syllables of three bytes make 126 and pass,
// 43 make 129 and are refused.
constexpr std::size_t kMaxServerName = 128;

// What the stray dialog says, or "" for none.
std::string stray_notice(const Site& site) {
  // Pages receive the notice in either case; an empty text means that there is nothing to show.
  if (!site.scenarios.stray_dialog) return {};
  return site.options.stray_dialog_text.empty() ? kNotice : site.options.stray_dialog_text;
}

// A steady clock, so setting the system time neither ends nor prolongs a session.
AdminSession::Clock::time_point now() {
  return AdminSession::Clock::now();
}

// Pads with zeros to at least five digits: 7 gives "00007", while 123456 keeps all six.
std::string registration_number(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", id);
  return text;
}

// The session's form token when the request belongs to the active session.
// Call with the site's mutex held.
std::optional<std::string> session_token(Site& site, const httplib::Request& request) {
  // touch also restarts the idle timer, so every page view and data request that passes here keeps
  // the session alive. When the session has expired, touch clears it together with its pending
  // change.
  if (!site.session.touch(cookie_value(request, kSessionCookie), now())) return std::nullopt;
  return site.session.token();
}

// For a change: the active session and its form token. Sends the error page
// and returns false otherwise. Call with the site's mutex held.
bool change_allowed(Site& site, const httplib::Request& request, httplib::Response& response) {
  const auto token = session_token(site, request);
  if (!token) {
    send_error_page(response, 403, kNoSession);
    return false;
  }
  // A missing token field is an empty optional, which compares unequal and is refused like a wrong
  // token.
  if (field(request, kTokenField) != *token) {
    send_error_page(response, 403, kBadToken);
    return false;
  }
  return true;
}

// The record named by the request's entryIndexIn; sends the error page and
// returns null when there is none. Call with the site's mutex held.
const Record* requested_record(Site& site, const httplib::Request& request,
                               httplib::Response& response) {
  const auto id = parse_entry_id(field(request, "entryIndexIn").value_or(""));
  // The pointer leads into the book's own records, so it must not be used after the lock is
  // released or the book has changed. An id that does not parse and an id that is not in the book
  // end in the same 404.
  const Record* record = id ? site.book.find(*id) : nullptr;
  if (!record) send_error_page(response, 404, kNoEntry);
  return record;
}

// Sends the page without any entries; list_data delivers those in a separate request.
void list_page(Site& site, const httplib::Request& request, httplib::Response& response) {
  {
    std::lock_guard lock(site.mutex);
    if (!session_token(site, request)) return send_error_page(response, 403, kNoSession);
  }
  TemplateData data;
  if (!site.scenarios.no_refresh_link) data.flags.insert("refresh_link");
  const Scenarios& sc = site.scenarios;
  // script_json rather than json_text, because the notice can be a configured text: a "</script>"
  // in it must not end the script block.
  data.values["page_conf"] = script_json({{"fillDelayMs", kListFillDelayMs},
                                          {"locked", sc.no_dialog},
                                          {"notice", stray_notice(site)},
                                          {"nestedNameTable", sc.nested_name_table},
                                          {"hiddenRows", sc.hidden_rows},
                                          {"nbspNames", sc.nbsp_names},
                                          {"redrawOnPointer", sc.redraw_on_pointer}});
  send_html(response, render_template(pages::adrsList_html, data));
}

// Failures are answered in JSON too, unlike in the page handlers, which use send_error_page.
void list_data(Site& site, const httplib::Request& request, httplib::Response& response) {
  nlohmann::json entries = nlohmann::json::array();
  {
    std::lock_guard lock(site.mutex);
    if (!session_token(site, request)) {
      return send_json(response, R"({"result":"NG","reason":"session"})", 403);
    }
    // Comes after the session check, so a caller without a session gets the reason "session" and
    // not BUSY.
    if (site.scenarios.never_completes) {
      return send_json(response, R"({"result":"BUSY"})", 503);
    }
    for (const Record& record : site.book.records()) {
      entries.push_back({{"id", record.id},
                         {"number", registration_number(record.id)},
                         {"name", record.entry.name},
                         {"protocol", record.entry.protocol}});
    }
  }
  // Must run before entries is moved into the body below, since it reads the size. Under
  // no_completed_text, three entries give "전체 3건" in place of the completion text.
  const std::string status = site.scenarios.no_completed_text
                                 ? "전체 " + std::to_string(entries.size()) + "건"
                                 : std::string("완료됨");
  nlohmann::json body = {{"result", "OK"}, {"statusText", status}, {"entries", std::move(entries)}};
  send_json(response, json_text(body));
}

void edit_page(Site& site, const httplib::Request& request, httplib::Response& response) {
  TemplateData data;
  {
    std::lock_guard lock(site.mutex);
    const auto token = session_token(site, request);
    if (!token) return send_error_page(response, 403, kNoSession);
    const Record* record = requested_record(site, request, response);
    // requested_record has already sent the 404. The record's fields are copied into data here
    // because rendering happens after the lock is gone.
    if (!record) return;
    data.values["entry_id"] = std::to_string(record->id);
    data.values["number"] = registration_number(record->id);
    data.values["name"] = record->entry.name;
    data.values["token"] = *token;
  }
  data.values["page_conf"] = script_json({{"notice", stray_notice(site)}});
  send_html(response, render_template(pages::adrsGetUser_html, data));
}

void folder_page(Site& site, const httplib::Request& request, httplib::Response& response) {
  TemplateData data;
  {
    std::lock_guard lock(site.mutex);
    const auto token = session_token(site, request);
    if (!token) return send_error_page(response, 403, kNoSession);
    const Record* record = requested_record(site, request, response);
    if (!record) return;
    data.values["entry_id"] = std::to_string(record->id);
    data.values["name"] = record->entry.name;
    data.values["server"] = record->entry.server;
    data.values["path"] = record->entry.path;
    data.values["token"] = *token;
    // Whatever is not FTP counts as SMB; add and folder_confirm accept no third protocol.
    data.flags.insert(record->entry.protocol == "FTP" ? "is_ftp" : "is_smb");
  }
  const Scenarios& sc = site.scenarios;
  data.values["smb_label"] = sc.no_smb_text ? "Windows 공유 폴더" : "SMB";
  data.values["ftp_label"] = sc.ftp_radio_only ? "FTP 프로토콜" : "FTP";
  // The two server name settings differ in effect if their text comes back with the form:
  // folder_confirm trims surrounding blanks, but a trailing "0" would be stored as part of the
  // name.
  data.values["page_conf"] = script_json({{"locked", sc.no_dialog},
                                          {"serverNamePadding", sc.pad_server_name ? "  " : ""},
                                          {"serverNameSuffix", sc.mangle_server_name ? "0" : ""}});
  send_html(response, render_template(pages::adrsGetUserFolder_html, data));
}

// First step of a folder change: validates the form and parks the result in the session. The book
// stays unchanged until folder_save.
void folder_confirm(Site& site, const httplib::Request& request, httplib::Response& response) {
  TemplateData data;
  {
    std::lock_guard lock(site.mutex);
    if (!change_allowed(site, request, response)) return;
    const Record* record = requested_record(site, request, response);
    if (!record) return;
    const auto protocol = field(request, "folderProtocolIn");
    const auto server = field(request, "folderServerNameIn");
    const auto path = field(request, "folderPathIn");
    // The path has to be present but may be empty; the server name is checked again after
    // trimming, so one made of blanks is refused there.
    if (!protocol || (*protocol != "SMB" && *protocol != "FTP") || !server || !path) {
      return send_error_page(response, 400, kBadForm);
    }
    // The device stores the name without surrounding blanks.
    const std::string server_name = trim_ascii(*server);
    if (server_name.empty() || server_name.size() > kMaxServerName) {
      return send_error_page(response, 400, kBadServer);
    }
    // Replaces any earlier pending change, so only the form confirmed last can be saved. The
    // trimmed name is both stored and shown, so the administrator confirms exactly what will be
    // saved.
    site.session.set_pending({record->id, *protocol, server_name, *path});
    data.values["entry_id"] = std::to_string(record->id);
    data.values["name"] = record->entry.name;
    data.values["protocol"] = *protocol;
    data.values["server"] = server_name;
    data.values["path"] = *path;
    data.values["token"] = site.session.token();
  }
  send_html(response, render_template(pages::adrsFolderConfirm_html, data));
}

void folder_save(Site& site, const httplib::Request& request, httplib::Response& response) {
  {
    std::lock_guard lock(site.mutex);
    if (!change_allowed(site, request, response)) return;
    const auto id = parse_entry_id(field(request, "entryIndexIn").value_or(""));
    // Taken out before the checks, so a pending change serves one attempt: after a repeated save
    // or one with another id, the administrator has to start again. Comparing ids keeps a change
    // confirmed for entry 5 from being applied by a form that names entry 3.
    const auto pending = site.session.take_pending();
    if (!id || !pending || pending->entry_id != *id) {
      return send_error_page(response, 400, kNothingPending);
    }
    // The entry can have been deleted between confirming and saving; set_folder then returns
    // false.
    if (!site.book.set_folder(*id, pending->protocol, pending->server, pending->path)) {
      return send_error_page(response, 404, kNoEntry);
    }
  }
  // The browser follows with a GET of the list, so reloading that page does not send the change
  // again.
  send_see_other(response, kListPath);
}

// Every entryIndexIn of the request, when all name existing entries.
std::optional<std::vector<const Record*>> requested_records(Site& site,
                                                            const httplib::Request& request) {
  const std::size_t count = request.get_param_value_count("entryIndexIn");
  // All or nothing: no id at all, or a single bad one among several, refuses the whole request. An
  // id given twice yields the same pointer twice.
  if (count == 0) return std::nullopt;
  std::vector<const Record*> out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto id = parse_entry_id(request.get_param_value("entryIndexIn", i));
    const Record* record = id ? site.book.find(*id) : nullptr;
    if (!record) return std::nullopt;
    out.push_back(record);
  }
  return out;
}

void delete_confirm(Site& site, const httplib::Request& request, httplib::Response& response) {
  TemplateData data;
  {
    std::lock_guard lock(site.mutex);
    const auto token = session_token(site, request);
    if (!token) return send_error_page(response, 403, kNoSession);
    const auto records = requested_records(site, request);
    if (!records) return send_error_page(response, 404, kNoEntry);
    std::string rows;
    std::string inputs;
    for (const Record* record : *records) {
      const std::string id = std::to_string(record->id);
      // rows is finished markup, which a template has to insert unescaped, so the name must be
      // escaped here. The ids are plain numbers and need no escaping.
      rows += "<tr><td>" + registration_number(record->id) + "</td><td class=\"nameCell\">" +
              escape_html(record->entry.name) + "</td></tr>\n";
      inputs += "<input type=\"hidden\" name=\"entryIndexIn\" value=\"" + id + "\">\n";
    }
    data.values["rows"] = rows;
    data.values["id_inputs"] = inputs;
    data.values["token"] = *token;
    if (site.scenarios.confirm_link_moves) data.flags.insert("confirm_link_moves");
  }
  send_html(response, render_template(pages::adrsDeleteConfirm_html, data));
}

void delete_entries(Site& site, const httplib::Request& request, httplib::Response& response) {
  {
    std::lock_guard lock(site.mutex);
    if (!change_allowed(site, request, response)) return;
    const auto records = requested_records(site, request);
    if (!records) return send_error_page(response, 404, kNoEntry);
    // The ids are copied first because removing a record changes the book's vector and can leave
    // the remaining pointers aimed at the wrong record or at none. For an id given twice, the
    // second remove finds nothing and returns false.
    std::vector<int> ids;
    for (const Record* record : *records) ids.push_back(record->id);
    for (int id : ids) site.book.remove(id);
  }
  send_see_other(response, kListPath);
}

}  // namespace

void add_address_routes(httplib::Server& server, Site& site) {
  // Adapts a plain handler function to the callback that httplib expects. The callback copies the
  // function pointer but only refers to site, so site must outlive the server's use of these
  // routes.
  const auto bind = [&site](void (*handler)(Site&, const httplib::Request&, httplib::Response&)) {
    return [&site, handler](const httplib::Request& request, httplib::Response& response) {
      handler(site, request, response);
    };
  };
  // Pages and data are read with GET; the three POST handlers begin with change_allowed and so
  // also demand the form token.
  server.Get(kListPath, bind(list_page));
  server.Get(kListDataPath, bind(list_data));
  server.Get(kEditPath, bind(edit_page));
  server.Get(kFolderPath, bind(folder_page));
  server.Post(kFolderConfirmPath, bind(folder_confirm));
  server.Post(kFolderSavePath, bind(folder_save));
  server.Get(kDeleteConfirmPath, bind(delete_confirm));
  server.Post(kDeletePath, bind(delete_entries));
}

}  // namespace printer_sim
