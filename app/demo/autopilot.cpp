/*
 * Drives the window as a person would, by filling its fields and clicking its buttons, then judges
 * the outcome from two independent sides: the boxes the window showed and the entries and session
 * counts the simulator holds. The entries are copied before the first click, as the later
 * comparison needs that baseline. A failed step is printed and remembered but does not end the
 * sequence, so one pass reports on both runs, the screenshots and the final state.
 */
#include "app/demo/autopilot.hpp"

#include <algorithm>
#include <iostream>
#include <vector>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPixmap>

#include "text/dotted_quad.hpp"
#include "text/white_space.hpp"

namespace app::demo {
namespace {

// Stands in for this PC's address when the machine has none to offer.
constexpr char kStandInServerIp[] = "10.0.0.99";

// Matches the whole caption exactly, so a reworded button in the window is no longer found. If two
// buttons share a caption, the first one found is used. Returns null when there is none.
QAbstractButton* find_button(App& window, const QString& text) {
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

bool save_screenshot(App& window, const std::filesystem::path& file) {
  // Lets pending layout and paint events take effect first, so that the picture shows the window's
  // current state.
  QCoreApplication::processEvents();
  const bool saved = window.grab().save(QString::fromStdString(file.string()), "PNG");
  std::cout << (saved ? "-- screenshot: " : "-- screenshot FAILED: ") << file.string() << std::endl;
  return saved;
}

// Presses the button and tells whether the run ended in the expected
// information box.
bool press_and_expect(App& window, const ScriptedBoxes& boxes, const QString& button_text,
                      const std::string& expected_text) {
  QAbstractButton* button = find_button(window, button_text);
  if (button == nullptr) {
    std::cout << "-- no button " << button_text.toStdString() << std::endl;
    return false;
  }
  // The recorded boxes pile up over both runs. Without this count, a click that showed no box
  // could be judged by the box of an earlier run.
  const size_t before = boxes.shown().size();
  // The window's click handler runs inside this call, so the run is over and its last box recorded
  // when click() returns.
  button->click();
  const auto& shown = boxes.shown();
  // Only the last box counts: a deletion shows its question first, and an error box at the end
  // fails the check. The size comparison comes first and also keeps back() off an empty list.
  return shown.size() > before && shown.back().kind == "info" && shown.back().title == "완료" &&
         shown.back().text == expected_text;
}

// The result points into the given vector and is valid only while that vector lives unchanged.
// Null means no entry has the name; with duplicates the first one wins.
const printer_sim::Entry* find_entry(const std::vector<printer_sim::Entry>& entries,
                                     const std::string& name) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const printer_sim::Entry& e) { return e.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

// The simulator's book must be the one before, with exactly the two changes.
bool state_as_expected(const std::vector<printer_sim::Entry>& before,
                       const std::vector<printer_sim::Entry>& after, const DemoEntries& entries,
                       const std::string& new_server_ip) {
  // Each check clears this flag without returning, so every difference is printed.
  bool ok = true;
  const printer_sim::Entry* updated = find_entry(after, entries.to_update);
  if (updated == nullptr || updated->protocol != "FTP" || updated->server != new_server_ip) {
    std::cout << "-- state: \"" << entries.to_update << "\" is not FTP to " << new_server_ip
              << std::endl;
    ok = false;
  }
  if (find_entry(after, entries.to_delete) != nullptr) {
    std::cout << "-- state: \"" << entries.to_delete << "\" is still there" << std::endl;
    ok = false;
  }
  // Entries outside the two runs must be equal in full, not just present under the same name.
  for (const printer_sim::Entry& entry : before) {
    if (entry.name == entries.to_update || entry.name == entries.to_delete) continue;
    const printer_sim::Entry* now = find_entry(after, entry.name);
    if (now == nullptr || !(*now == entry)) {
      std::cout << "-- state: \"" << entry.name << "\" changed" << std::endl;
      ok = false;
    }
  }
  // The loop above looks only at names known before, so an added entry shows up only here. With
  // two entries before, one must remain: 1 + 1 == 2. Adding on the left avoids subtracting from an
  // unsigned size.
  if (after.size() + 1 != before.size()) {
    std::cout << "-- state: " << after.size() << " entries, expected " << before.size() - 1
              << std::endl;
    ok = false;
  }
  return ok;
}

}  // namespace

bool run_autopilot(App& window, const ScriptedBoxes& boxes, const printer_sim::Simulator& sim,
                   const DemoEntries& entries, const std::string& password,
                   const std::filesystem::path& screenshots) {
  std::filesystem::create_directories(screenshots);
  bool ok = save_screenshot(window, screenshots / "tavemir-start.png");

  const std::vector<printer_sim::Entry> before = sim.entries();
  // The inputs by their object names, as the operator's guide names them.
  auto* const admin_pw = window.findChild<QLineEdit*>(QStringLiteral("admin_pw_var"));
  auto* const server_ip = window.findChild<QLineEdit*>(QStringLiteral("server_ip_var"));
  auto* const target_name = window.findChild<QLineEdit*>(QStringLiteral("target_name_var"));
  admin_pw->setText(QString::fromStdString(password));
  // The window filled this field when it was built and leaves it empty if the address look-up
  // failed. An update with an invalid address would end in an error box before any run starts.
  if (!text_rule::is_dotted_quad(text_rule::trim_white_space(server_ip->text().toStdString()))) {
    std::cout << "-- this machine offers no IPv4 address; using " << kStandInServerIp << std::endl;
    server_ip->setText(QString::fromLatin1(kStandInServerIp));
  }
  // Read back after the possible replacement, so the later check expects the address actually in
  // the field, without surrounding white space.
  const std::string new_server_ip = text_rule::trim_white_space(server_ip->text().toStdString());

  target_name->setText(QString::fromStdString(entries.to_update));
  const bool updated = press_and_expect(window, boxes, QStringLiteral("서버이름만 수정"),
                                        "서버 이름 수정 완료(로그아웃 포함)");
  // The other inputs keep their values from the update; a deletion does not use the server
  // address.
  target_name->setText(QString::fromStdString(entries.to_delete));
  const bool deleted =
      press_and_expect(window, boxes, QStringLiteral("삭제"), "삭제 완료(로그아웃 포함)");
  // The call stands before && so that this picture is taken even when the first one failed.
  ok = save_screenshot(window, screenshots / "tavemir-done.png") && ok;

  const bool state = state_as_expected(before, sim.entries(), entries, new_server_ip);
  // Each of the two runs must log in and out exactly once; a retry with a second login would fail
  // here, as would a session left open.
  const bool sessions = sim.logins() == 2 && sim.logouts() == 2 && !sim.admin_logged_in();
  std::cout << "-- update: " << (updated ? "ok" : "FAILED")
            << ", deletion: " << (deleted ? "ok" : "FAILED")
            << ", printer state: " << (state ? "ok" : "WRONG")
            << ", logins/logouts: " << sim.logins() << "/" << sim.logouts()
            << (sim.admin_logged_in() ? " (still logged in)" : "") << std::endl;
  return ok && updated && deleted && state && sessions;
}

}  // namespace app::demo
