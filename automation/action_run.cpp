#include "automation/action_run.hpp"

#include <array>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "automation/delete_flow.hpp"
#include "automation/element_steps.hpp"
#include "automation/failure_cause.hpp"
#include "automation/login_refusal.hpp"
#include "automation/printer_certificate.hpp"
#include "automation/printer_origin.hpp"
#include "automation/printer_pages.hpp"
#include "automation/update_flow.hpp"
#include "browser/browser.hpp"
#include "browser/certificate.hpp"
#include "browser/launcher.hpp"
#include "browser/origin.hpp"
#include "host/browser_policy.hpp"
#include "platform/utf8_path.hpp"
#include "text/printer_text.hpp"

namespace automation {

using namespace std::chrono_literals;

using browser::Role;
using browser::WaitState;

namespace {

using Flow = void (*)(browser::Page& page, const browser::FrameHandle& work, Log& log,
                      const std::string& target_name, const std::string& new_server_ip,
                      const EntryTicked& on_ticked);

struct ActionRow {
  const char* action;
  Flow flow;
};

const std::array<ActionRow, 2> kActionTable{{
    {"update",
     [](browser::Page& page, const browser::FrameHandle& work, Log& log,
        const std::string& target_name, const std::string& new_server_ip,
        const EntryTicked& on_ticked) {
       flow_update_server_only(page, work, log, target_name, new_server_ip, on_ticked);
     }},
    {"delete",
     [](browser::Page& page, const browser::FrameHandle& work, Log& log,
        const std::string& target_name, const std::string&,
        const EntryTicked& on_ticked) { flow_delete(page, work, log, target_name, on_ticked); }},
}};

void enter_phase(const RunOptions& options, const char* phase) {
  if (options.on_phase) options.on_phase(phase);
}

// Logged before the run starts when a proxy policy (host::proxy_policy) is
// set: it overrides the switches that send the browser straight to the
// printer, so only the run's page check keeps it there.
std::string proxy_policy_warning(const std::string& policy) {
  return "주의: 브라우저 정책(" + policy +
         ")이 프록시 설정을 정합니다. 요청이 프린터로 바로 가지 않을 수 있고, 다른 주소로 가는 "
         "요청은 페이지 검사로만 막습니다.";
}

}  // namespace

void run_action(const std::string& printer_ip, const std::string& admin_id,
                const std::string& admin_pw, const std::string& action,
                const std::string& target_name, const std::string& new_server_ip, bool headful,
                Log& log, const RunOptions& options) {
  run_logged_in(printer_ip, admin_id, admin_pw, headful, log, options,
                [&](browser::Page& page, const browser::FrameHandle& work, Log& step_log) {
                  const ActionRow* row = nullptr;
                  for (const ActionRow& candidate : kActionTable) {
                    if (action == candidate.action) row = &candidate;
                  }
                  // Checked only now, after login, as the printer sees it: an
                  // unknown action leaves the session open like any other
                  // failure inside the run.
                  if (row == nullptr) throw std::runtime_error("알 수 없는 동작(action)");
                  row->flow(page, work, step_log, target_name, new_server_ip,
                            options.on_entry_ticked);
                });
}

namespace {

// How long the browser may take to report the certificate of a document it
// has just loaded or refused.
constexpr std::chrono::milliseconds kCertificateReportWait{5000};

// What the entry page taught a run, for its next start: where the printer
// is, and the certificate to accept by its key.
struct StartOver {
  std::string printer;  // "host[:port]" or "https://host[:port]"
  std::string key_pin;  // browser::public_key_pin; empty: none
};

// The certificate of the page's top-level document and its fingerprint;
// both empty when the browser reported none.
struct SeenCertificate {
  std::string der;
  std::string fingerprint;
};

SeenCertificate seen_certificate(const browser::Page& page) {
  std::string der = page.certificate(kCertificateReportWait);
  if (der.empty()) return {};
  const std::string fingerprint = browser::certificate_fingerprint(der);
  return {std::move(der), fingerprint};
}

// One launch of the browser, from the start to the end or to what makes the
// run start over.
std::optional<StartOver> run_once(const host::BrowserLocation& chosen, const StartOver& start,
                                  const std::string& admin_id, const std::string& admin_pw,
                                  bool headful, Log& log, const RunOptions& options,
                                  const LoggedInStep& step) {
  const std::string& printer_ip = start.printer;
  // Everything of the run stays within the printer's own origin.
  const std::string origin = printer_origin(printer_ip);
  const std::string host = browser::origin_host(origin);

  // The entry page may move the run to https on its own host, or meet a
  // certificate to be judged by its fingerprint; the run starts over then.
  // With a pinned key, the certificate served is checked again: a pin
  // accepts every certificate with that key.
  std::optional<StartOver> start_over;
  const EntryOpener open_entry = [&](browser::Page& page, const std::string& address) {
    try {
      page.navigate(address);
    } catch (const browser::ForeignOriginError& e) {
      if (browser::origin_scheme(origin) == "http" &&
          browser::origin_scheme(e.origin()) == "https" &&
          browser::origin_host(e.origin()) == host) {
        start_over = StartOver{e.origin(), {}};
        log.log("프린터가 HTTPS로 안내합니다: " + e.origin());
      }
      throw;
    } catch (const browser::NavigationError& e) {
      if (!is_certificate_error(e.net_error())) throw;
      const SeenCertificate seen = seen_certificate(page);
      if (seen.fingerprint.empty()) throw;
      if (!start.key_pin.empty() || !is_trusted(seen.fingerprint, options.trusted_certificates)) {
        throw UntrustedCertificate(host, seen.fingerprint, e.what());
      }
      // Read only now: the DER is the printer's, and an untrusted one is
      // only ever fingerprinted.
      start_over = StartOver{printer_ip, browser::public_key_pin(seen.der)};
      log.log("신뢰한 인증서입니다(SHA-256 " + seen.fingerprint + "): 처음부터 다시 접속합니다");
      throw;
    }
    if (!start.key_pin.empty()) {
      const SeenCertificate seen = seen_certificate(page);
      if (!is_trusted(seen.fingerprint, options.trusted_certificates)) {
        throw UntrustedCertificate(
            host, seen.fingerprint.empty() ? std::string("?") : seen.fingerprint,
            "the certificate served after its key was pinned is not the one trusted");
      }
    }
  };

  const browser::IdleHookScope idle(options.idle_hook);
  // Its destructor ends the browser and everything it started on every way
  // out, exceptions included.
  browser::Launcher launcher;
  // Kept past the run's scope: a failure is worded from what its frames
  // knew before the browser ends.
  std::optional<browser::Page> run_page;
  try {
    enter_phase(options, "launch");
    browser::LaunchOptions launch;
    launch.headless = !headful;
    launch.extra_args = options.extra_browser_args;
    launch.only_origin = origin;
    if (!start.key_pin.empty()) launch.trusted_key_pins = {start.key_pin};
    browser::Browser browser = launcher.launch(chosen.path, launch);
    if (options.on_launch) options.on_launch(browser.pid(), browser.profile_dir());
    // The pages' refusals are the printer's doing; the browser's own
    // background requests are refused as well, without a word.
    browser.on_refused_request([&log](const std::string& refused, bool from_pages) {
      if (from_pages) log.log("차단한 요청: " + text_rule::printer_text(refused));
    });
    browser::Context context = browser.new_context();
    browser::Page page = context.new_page();
    run_page = page;
    // A printer's error page ends the step that waits in it at once, rather
    // than at that step's time-out.
    page.fail_on_error_documents(true);
    if (options.on_page) options.on_page(page);
    // A dialog nobody expected is often the printer's reason for what
    // follows ("항목을 선택하세요."): the log keeps it.
    page.on_dialog([&log](const browser::Dialog& dialog) {
      if (!dialog.accepted)
        log.log("알림창: " + text_rule::printer_text(dialog.message) + " (닫음)");
    });

    enter_phase(options, "login");
    auto [header, work, logged_in_page] =
        ricoh_login(page, log, printer_ip, admin_id, admin_pw, open_entry);

    enter_phase(options, "flow");
    step(logged_in_page, work, log);

    enter_phase(options, "logout");
    ricoh_logout(header, log);
    // A logout that found the header led away is no success.
    logged_in_page.check_origin();

    enter_phase(options, "close");
    context.close();
    browser.close();
  } catch (const browser::ForeignOriginError& e) {
    launcher.stop();
    if (start_over) return start_over;
    enter_phase(options, "done");
    throw std::runtime_error(led_away_message(e.origin(), origin));
  } catch (...) {
    const std::vector<browser::FrameLoadState> frames =
        run_page ? run_page->frame_loads() : std::vector<browser::FrameLoadState>{};
    const std::exception_ptr failure = std::current_exception();
    launcher.stop();
    if (start_over) return start_over;
    enter_phase(options, "done");
    std::rethrow_exception(with_cause(failure, facts_of(failure, frames), printer_ip));
  }
  launcher.stop();
  enter_phase(options, "done");
  return std::nullopt;
}

}  // namespace

void run_logged_in(const std::string& printer_ip, const std::string& admin_id,
                   const std::string& admin_pw, bool headful, Log& log, const RunOptions& options,
                   const LoggedInStep& step) {
  // Before any launch: a browser that policy bars would start and never
  // answer, and the operator would see only a time-out.
  const host::PcLookup pc = options.pc ? *options.pc : host::this_pc();
  const host::BrowserLocation chosen = host::choose_browser(
      options.browser_candidates ? *options.browser_candidates : host::system_browser_locations(pc),
      pc);
  // The log is UTF-8 whatever the system's code page (a user folder may
  // carry Hangul).
  log.log("시스템 브라우저 사용: " + chosen.kind + " (" + platform::utf8_path(chosen.path) + ")");
  if (const auto policy = host::proxy_policy(chosen.kind, pc); !policy.empty()) {
    log.log(proxy_policy_warning(policy));
  }

  // At most two starts over: http to https, then a key to accept; neither
  // happens twice, so the loop ends.
  std::optional<StartOver> next = StartOver{printer_ip, {}};
  while (next) {
    next = run_once(chosen, *next, admin_id, admin_pw, headful, log, options, step);
  }
}

std::tuple<browser::FrameHandle, browser::FrameHandle, browser::Page> ricoh_login(
    browser::Page& page, Log& log, const std::string& printer_ip, const std::string& admin_id,
    const std::string& admin_pw, const EntryOpener& open_entry) {
  const std::string address = pages::entry_url(printer_ip);
  log.log("접속: " + address);
  if (open_entry) {
    open_entry(page, address);
  } else {
    page.navigate(address);
  }

  const browser::FrameHandle header = page.frame(page.get_by_title(pages::kHeaderFrameTitle));
  safe_click(header.get_by_role(Role::Link, pages::kLoginLink), log, "로그인", true, 15000ms);

  page.locator(pages::kUserIdInputCss).fill(admin_id);
  page.locator(pages::kPasswordInputCss).fill(admin_pw);
  safe_click(page.get_by_role(Role::Button, pages::kLoginButton), log, "로그인 버튼", true,
             15000ms);

  // A handle on a frame that the login response has yet to create.
  const browser::FrameHandle work = page.frame(page.locator(pages::kWorkFrameCss));
  try {
    goto_addressbook(work, log);
  } catch (const browser::TimeoutError&) {
    // Said before the failure, which stays as it is.
    report_refused_login(page, work, log, admin_pw);
    throw;
  }
  wait_completed(work, log);
  return {header, work, page};
}

void goto_addressbook(const browser::FrameHandle& work, Log& log) {
  const browser::Locator device = work.get_by_role(Role::Link, pages::kDeviceManagementLink);
  const browser::Locator address_book = work.get_by_role(Role::Link, pages::kAddressBookLink);
  device.wait_for(WaitState::Visible, 20000ms);

  // On some models the menu entry shows only while its parent is hovered.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const std::string n = std::to_string(attempt);
    bool hovered = false;
    try {
      device.hover(5000ms);
      hovered = true;
    } catch (const std::exception&) {
    }
    if (hovered) {
      log.log("hover: 장치 관리 (try " + n + ")");
    } else {
      safe_click(device, log, "장치 관리 클릭(hover 대체) try " + n, true, 8000ms);
    }
    try {
      address_book.wait_for(WaitState::Visible, 3000ms);
      safe_click(address_book, log, "주소록", true, 15000ms);
      return;
    } catch (const std::exception&) {
    }
  }
  safe_click(work.get_by_text(pages::kAddressBookText), log, "주소록(fallback text)", true,
             15000ms);
}

void ricoh_logout(const browser::FrameHandle& header, Log& log) noexcept {
  try {
    safe_click(header.get_by_role(Role::Link, pages::kLogoutLink), log, "로그아웃", true, 15000ms);
  } catch (...) {
    log.log("주의: 로그아웃 클릭 실패(이미 로그아웃일 수 있음)");
  }
}

}  // namespace automation
