#pragma once
// One run of an action against one printer, from locating the browser to
// closing it: launch, login, address book, the action's flow, logout, close.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "automation/element_steps.hpp"
#include "automation/log.hpp"
#include "browser/idle_hook.hpp"
#include "browser/page.hpp"
#include "host/browser_location.hpp"
#include "host/pc_lookup.hpp"

namespace automation {

// Knobs that tests and benchmarks need, and the run's trust in certificates.
struct RunOptions {
  // Candidates for host::choose_browser; this system's search when empty.
  std::optional<std::vector<host::BrowserLocation>> browser_candidates;
  // What the search and the policy check read; this PC when empty.
  std::optional<host::PcLookup> pc;
  std::vector<std::string> extra_browser_args;
  // Called once the browser runs, with its process id and profile directory,
  // so that tests can prove both are gone afterwards.
  std::function<void(long pid, const std::filesystem::path& profile_dir)> on_launch;
  // Called as the run enters each phase: "launch", "login", "flow", "logout",
  // "close", and "done" when it has ended (benchmarks time them).
  std::function<void(const char* phase)> on_phase;
  // Called once the run's page exists (benchmarks read what its operations
  // cost).
  std::function<void(const browser::Page& page)> on_page;
  // Called about every 100 ms while the run waits on the browser, on the
  // run's own thread: the window draws with it (browser/idle_hook.hpp).
  browser::IdleHook idle_hook;
  // Called once the action's entry is ticked and verified, with its name
  // whole (a partial match names the entry actually taken); not called when
  // nothing was ticked.
  EntryTicked on_entry_ticked;
  // SHA-256 fingerprints ("AA:BB:...", as browser::certificate_fingerprint
  // writes them) of printer certificates that the run accepts although the
  // browser cannot verify them. Another certificate the browser cannot
  // verify stops the run before its login (UntrustedCertificate).
  std::vector<std::string> trusted_certificates;
};

// Blocks until the run ends. `printer_ip` is "host[:port]" (http) or
// "https://host[:port]". Every failure passes to the caller as its kind
// (browser::TimeoutError for time-outs, UntrustedCertificate for a printer
// certificate not trusted, browser::Error or std::runtime_error otherwise),
// its message led by its cause where the browser knew one (failure_cause.hpp:
// a connection, an error page, a page that never came whole); the browser and
// everything it started end before it returns.
//
// The run stays in its printer's origin, with two exceptions, both met on
// the entry page before anything is typed, after which the run starts over
// with a browser of its own: an http entry page that leads to https on the
// same host moves the run there; and a certificate that the browser cannot
// verify but whose fingerprint is trusted is accepted by its public key, and
// checked again before the login.
void run_action(const std::string& printer_ip, const std::string& admin_id,
                const std::string& admin_pw, const std::string& action,
                const std::string& target_name, const std::string& new_server_ip, bool headful,
                Log& log, const RunOptions& options = {});

// What run_action does around its flow, for a caller with a step of its own:
// locates and launches the browser, logs in, opens the address book, calls
// `step` (page, work frame, log), logs out, closes. Failures and the browser's
// end on every path as for run_action; a failure of `step` skips the logout.
using LoggedInStep =
    std::function<void(browser::Page& page, const browser::FrameHandle& work, Log& log)>;
void run_logged_in(const std::string& printer_ip, const std::string& admin_id,
                   const std::string& admin_pw, bool headful, Log& log, const RunOptions& options,
                   const LoggedInStep& step);

// Loads the entry page at `address` into the page; the run's own checks
// around it go here.
using EntryOpener = std::function<void(browser::Page& page, const std::string& address)>;

// Logs in as administrator and opens the address book. Returns (header, work,
// page). `open_entry` loads the entry page (by default: navigates there).
std::tuple<browser::FrameHandle, browser::FrameHandle, browser::Page> ricoh_login(
    browser::Page& page, Log& log, const std::string& printer_ip, const std::string& admin_id,
    const std::string& admin_pw, const EntryOpener& open_entry = {});

void goto_addressbook(const browser::FrameHandle& work, Log& log);

// Never throws: a failed logout is a warning line.
void ricoh_logout(const browser::FrameHandle& header, Log& log) noexcept;

}  // namespace automation
