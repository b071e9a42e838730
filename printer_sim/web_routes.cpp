/*
 * Serves the printer's frame pages and its admin login and logout. The entry page frames the
 * others; a login posted from the form is checked against the options, opens a session and sends
 * the browser back to the entry page with a cookie. The header page then finds the session by that
 * cookie and gives its page the token that logout demands. Scenarios bend single steps, mostly by
 * leading to another address. Handlers hold the site's mutex just for the session calls and build
 * their answers outside it.
 */
#include <chrono>
#include <mutex>

#include "printer_sim/html_escape.hpp"
#include "printer_sim/html_template.hpp"
#include "printer_sim/http_support.hpp"
#include "printer_sim/routes.hpp"
#include "printer_sim_embedded.hpp"
#include "text/base64.hpp"

namespace printer_sim {

namespace {

constexpr char kWrongCredentials[] = "로그인 사용자 이름 또는 로그인 암호가 올바르지 않습니다.";
constexpr char kSessionBusy[] =
    "다른 관리자가 로그인되어 있어 로그인할 수 없습니다. 잠시 후 다시 시도하십시오.";

AdminSession::Clock::time_point now() {
  return AdminSession::Clock::now();
}

// `leave_by` "meta" or "script" makes the page leave for `leave_for` at once.
void send_login_page(httplib::Response& response, const std::string& error,
                     const std::string& leave_for = "", const std::string& leave_by = "") {
  TemplateData data;
  // The target goes in twice, as it is and through script_json for use inside a script. `leave_by`
  // picks the template's branch by name: "meta" sets the flag "leave_meta".
  if (!leave_for.empty()) {
    data.values["leave_for"] = leave_for;
    data.values["leave_for_js"] = script_json(leave_for);
    data.flags.insert("leave_" + leave_by);
  }
  data.values["model"] = kModelName;
  data.values["form_token"] = random_hex_token();
  if (!error.empty()) {
    data.values["error"] = error;
    data.flags.insert("error");
  }
  send_html(response, render_template(pages::authForm_html, data));
}

void header_page(Site& site, const httplib::Request& request, httplib::Response& response) {
  TemplateData data;
  data.values["model"] = kModelName;
  data.values["admin_id"] = site.options.admin_id;
  // Copied out under the lock so that rendering needs none. It stays empty when the cookie matches
  // no live session, and that alone decides whether the page shows as logged in.
  std::string token;
  {
    std::lock_guard lock(site.mutex);
    if (site.session.touch(cookie_value(request, kSessionCookie), now())) {
      token = site.session.token();
    }
  }
  if (!token.empty()) data.flags.insert("logged_in");
  if (!site.scenarios.no_logout_link) data.flags.insert("logout_link");
  // The token is present even when empty; `loginUrl` appears only in its scenario.
  nlohmann::json conf = {{"token", token}};
  if (site.scenarios.login_link_away) conf["loginUrl"] = site.away_url + kLoginFormPath;
  data.values["page_conf"] = script_json(conf);
  send_html(response, render_template(pages::header_html, data));
}

void login(Site& site, const httplib::Request& request, httplib::Response& response) {
  // Both fields arrive as base64: "YWRtaW4=" stands for "admin". A value that does not decode
  // gives no result and is refused below like a wrong one.
  const auto user = text_rule::decode_base64(field(request, "userid").value_or(""));
  const auto password = text_rule::decode_base64(field(request, "password").value_or(""));
  // Tells a missing field from an empty one, which value_or("") above makes look alike.
  const bool user_given = field(request, "userid").has_value();
  if (!user_given || !user || !password || *user != site.options.admin_id ||
      *password != site.options.password) {
    send_login_page(response, kWrongCredentials);
    return;
  }
  AdminSession::LoginResult result;
  {
    // Reached only with the right credentials, so a wrong password never touches the session. The
    // browser's present cookie goes along, and the outcome is copied out so the answer can be
    // written unlocked.
    std::lock_guard lock(site.mutex);
    result = site.session.login(cookie_value(request, kSessionCookie), now());
  }
  if (!result.accepted) {
    send_login_page(response, kSessionBusy);
    return;
  }
  // Path=/ makes the browser send the cookie to all the pages, whichever directory they are in.
  response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + result.session_id +
                                        "; Path=/; HttpOnly; SameSite=Lax");
  // A 303 makes the browser fetch the entry page with GET, so reloading it does not post the login
  // again.
  send_see_other(response, site.scenarios.login_redirect_away ? site.away_url + kEntryPath
                                                              : std::string(kEntryPath));
}

// Ends the session only for a request with both the live session's cookie and its token. Checks
// and ending share one lock, so no other request can change the session between them. A missing
// token field is an empty optional, which never equals a string. Any failure answers 403 and
// leaves the cookie alone.
void logout(Site& site, const httplib::Request& request, httplib::Response& response) {
  const std::string session_id = cookie_value(request, kSessionCookie);
  bool ended = false;
  {
    std::lock_guard lock(site.mutex);
    const bool token_ok = site.session.touch(session_id, now()) &&
                          field(request, kTokenField) == site.session.token();
    ended = token_ok && site.session.logout(session_id, now());
  }
  if (!ended) {
    send_error_page(response, 403, "로그인되어 있지 않습니다.");
    return;
  }
  // Max-Age=0 makes the browser drop the cookie; name and path must match those set at login, or
  // the old one would stay.
  response.set_header("Set-Cookie",
                      std::string(kSessionCookie) + "=; Path=/; Max-Age=0; SameSite=Lax");
  send_html(response, "OK");
}

// Reads only the constant scenarios, so it takes no lock.
void top_page(Site& site, httplib::Response& response) {
  TemplateData data;
  data.values["model"] = kModelName;
  if (site.scenarios.menu_visible) data.flags.insert("menu_visible");
  if (site.scenarios.hover_broken) data.flags.insert("hover_broken");
  send_html(response, render_template(pages::topPage_html, data));
}

void static_page(httplib::Response& response, std::string_view page) {
  TemplateData data;
  data.values["model"] = kModelName;
  send_html(response, render_template(page, data));
}

// The redirect to another printer wins over the one to https. The latter applies to plain requests
// only; otherwise the https site would redirect to itself without end.
void entry_page(Site& site, const httplib::Request& request, httplib::Response& response) {
  if (site.scenarios.entry_redirect_away) {
    response.set_redirect(site.away_url + kEntryPath);
    return;
  }
  // The https site itself (a listener of its own) serves the page.
  if (site.scenarios.https_redirect && request.ssl == nullptr) {
    response.set_redirect(site.https_url + kEntryPath);
    return;
  }
  TemplateData data;
  data.values["model"] = kModelName;
  // In this scenario the frame page itself stays here and just its work frame loads from
  // elsewhere.
  data.values["work_src"] =
      site.scenarios.work_frame_away ? site.away_url + kTopPagePath : std::string(kTopPagePath);
  send_html(response, render_template(pages::mainFrame_html, data));
}

// Three ways to lead the browser to another login form: an HTTP redirect, or this form with a meta
// or script departure in it. With several scenarios set, the first in this order wins.
void login_form(Site& site, httplib::Response& response) {
  const std::string away_form = site.away_url + kLoginFormPath;
  if (site.scenarios.auth_redirect_away) {
    response.set_redirect(away_form);
  } else if (site.scenarios.auth_meta_away) {
    send_login_page(response, "", away_form, "meta");
  } else if (site.scenarios.auth_script_away) {
    send_login_page(response, "", away_form, "script");
  } else {
    send_login_page(response, "");
  }
}

}  // namespace

// The handlers keep a reference to `site`, so it must outlive the server. They run on the server's
// threads, and those that use the session lock for themselves.
void add_web_routes(httplib::Server& server, Site& site) {
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(kEntryPath);
  });
  server.Get(kEntryPath, [&site](const httplib::Request& request, httplib::Response& response) {
    entry_page(site, request, response);
  });
  server.Get(kFooterPath, [](const httplib::Request&, httplib::Response& response) {
    static_page(response, pages::footer_html);
  });
  server.Get(kHeaderPath, [&site](const httplib::Request& request, httplib::Response& response) {
    header_page(site, request, response);
  });
  server.Get(kLoginFormPath, [&site](const httplib::Request&, httplib::Response& response) {
    login_form(site, response);
  });
  server.Post(kLoginPath, [&site](const httplib::Request& request, httplib::Response& response) {
    login(site, request, response);
  });
  server.Post(kLogoutPath, [&site](const httplib::Request& request, httplib::Response& response) {
    logout(site, request, response);
  });
  server.Get(kTopPagePath, [&site](const httplib::Request&, httplib::Response& response) {
    top_page(site, response);
  });
}

}  // namespace printer_sim
