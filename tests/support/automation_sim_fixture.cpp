/*
 * Starts a simulator for a test, builds run requests that match it and spells out the log such a
 * run should leave. Expected logs are put together from short lists in the order of the flow:
 * browser and login, row choice with the update or delete steps, log-out. The entry helpers work
 * on copies of the address book and report a missing name as a test failure. A simulator has to be
 * started before a request or the login lines are asked for, because sim_ is null until then.
 */
#include "tests/support/automation_sim_fixture.hpp"

#include <algorithm>

#include "automation/printer_pages.hpp"
#include "automation/row_choice.hpp"
#include "tests/support/browser_session.hpp"

namespace test_support {

printer_sim::Simulator& SimulatorTest::start_simulator(const std::set<std::string>& scenarios,
                                                       int book_size) {
  printer_sim::Options options;
  options.scenarios = scenarios;
  options.book_size = book_size;
  return start_simulator_with(std::move(options));
}

printer_sim::Simulator& SimulatorTest::start_simulator_with(printer_sim::Options options) {
  // Overwrites any password already in `options`, since request() signs in with this same
  // constant.
  options.password = kAdminPassword;
  // A second start in one test destroys the previous simulator, and references obtained to it
  // earlier become invalid.
  sim_ = std::make_unique<printer_sim::Simulator>(std::move(options));
  sim_->start();
  return *sim_;
}

RunRequest SimulatorTest::request(const std::string& action, const std::string& target_name,
                                  const std::string& new_server_ip) const {
  RunRequest request;
  // A simulator that serves only https is named so, as an operator would.
  const std::string base = sim_->base_url();
  request.printer_ip = base.rfind("https://", 0) == 0 ? base : sim_->address();
  request.admin_pw = kAdminPassword;
  request.action = action;
  request.target_name = target_name;
  request.new_server_ip = new_server_ip;
  return request;
}

RunOutcome SimulatorTest::run_action(const std::string& action, const std::string& target_name,
                                     const std::string& new_server_ip) {
  return run(request(action, target_name, new_server_ip));
}

std::vector<std::string> SimulatorTest::start_lines() const {
  // The path comes from test_browser_path(), as in chromium_candidates(), so the expected line
  // follows whichever browser the tests use.
  return lines(
      {{"시스템 브라우저 사용: chromium (" + test_browser_path().string() + ")"}, login_lines()});
}

std::vector<std::string> SimulatorTest::login_lines() const {
  // "(try 1)" expects the menu to open at the first hover.
  return lines({{"접속: " + automation::pages::entry_url(sim_->address()), "클릭: 로그인 (force)",
                 "클릭: 로그인 버튼 (force)", "hover: 장치 관리 (try 1)", "클릭: 주소록 (force)"},
                completion_lines()});
}

std::vector<std::string> SimulatorTest::select_lines(const std::string& target_name,
                                                     const std::string& partial_match) {
  // A partial match adds a line and changes the name shown afterwards: for the target "Scan" and
  // the entry "Scan 2F" there are four lines, and the third names "Scan 2F". An exact match gives
  // three.
  if (!partial_match.empty()) {
    return {"대상 찾기: '" + target_name + "'",
            "대상: '" + partial_match + "' ('" + target_name + "'을(를) 포함하는 유일한 항목)",
            "대상 항목: '" + partial_match + "'", "✅ 대상 체크 완료"};
  }
  // The log shows the name cell as the row choice compares it.
  return {"대상 찾기: '" + target_name + "'",
          "대상 항목: '" + automation::shown_text(target_name) + "'", "✅ 대상 체크 완료"};
}

std::vector<std::string> SimulatorTest::completion_lines() {
  // Login, update and delete all end with this pair, so its wording is kept in one place.
  return {"대기: '완료됨'...", "✅ '완료됨' 감지"};
}

std::vector<std::string> SimulatorTest::update_lines(const std::string& target_name,
                                                     const std::string& partial_match) {
  // An exact name gives 3 choice lines, 9 steps and 2 completion lines, 14 in all; a partial match
  // makes it 15.
  return lines({select_lines(target_name, partial_match),
                {"클릭: 변경 (force)", "체크: 폴더 수신처", "클릭: 다음으로 이동(수신처) (force)",
                 "클릭: SMB(프로토콜 화면) (force)", "클릭: FTP(프로토콜 확정) (force)",
                 "✅ 서버 이름(필수) 입력 OK", "클릭: 다음으로 이동 (force)",
                 "클릭: 확인(페이지 버튼) (force)", "클릭: 새로 고침 (force)"},
                completion_lines()});
}

std::vector<std::string> SimulatorTest::delete_lines(const std::string& target_name,
                                                     const std::string& partial_match) {
  // Shorter than an update: 3 choice lines, 3 steps and 2 completion lines for an exact name.
  return lines(
      {select_lines(target_name, partial_match),
       {"클릭: 삭제 (force)", "클릭: 확인(페이지 링크) (force)", "클릭: 새로 고침 (force)"},
       completion_lines()});
}

std::vector<std::string> SimulatorTest::logout_lines() {
  return {"클릭: 로그아웃 (force)"};
}

std::vector<std::string> describe(const std::vector<printer_sim::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(e.name + "|" + e.protocol + "|" + e.server + "|" + e.path);
  return out;
}

std::vector<printer_sim::Entry> with_entry_replaced(std::vector<printer_sim::Entry> entries,
                                                    const std::string& name,
                                                    const printer_sim::Entry& replacement) {
  // Takes the first entry with that name; later duplicates stay as they are.
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const printer_sim::Entry& e) { return e.name == name; });
  EXPECT_NE(it, entries.end()) << "no entry named " << name;
  // EXPECT_NE records the failure without leaving the function, so end() must not be dereferenced
  // here. An absent name returns the list unchanged.
  if (it != entries.end()) *it = replacement;
  return entries;
}

std::vector<printer_sim::Entry> without_entry(std::vector<printer_sim::Entry> entries,
                                              const std::string& name) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const printer_sim::Entry& e) { return e.name == name; });
  EXPECT_NE(it, entries.end()) << "no entry named " << name;
  // Erasing end() is undefined behaviour, and the expectation above does not stop the function.
  if (it != entries.end()) entries.erase(it);
  return entries;
}

printer_sim::Entry entry_named(const std::vector<printer_sim::Entry>& entries,
                               const std::string& name) {
  for (const auto& e : entries) {
    if (e.name == name) return e;
  }
  ADD_FAILURE() << "no entry named " << name;
  // The test has failed by now but goes on, so the caller still needs an Entry, here a
  // value-initialized one.
  return {};
}

SplitLog split_dialog_lines(const std::vector<std::string>& log) {
  // Each half keeps its own order, but where a dialog fell among the steps is lost. Steps can thus
  // be compared exactly whenever the dialog came.
  SplitLog split;
  for (const auto& line : log) {
    (line.rfind("알림창: ", 0) == 0 ? split.dialogs : split.steps).push_back(line);
  }
  return split;
}

std::string stray_dialog_line() {
  // Starts with the prefix that split_dialog_lines() looks for, so this line lands in `dialogs`.
  return "알림창: 조작부에서 주소록을 사용하는 중에는 변경 내용이 반영되지 않을 수 있습니다. "
         "(닫음)";
}

std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace test_support
