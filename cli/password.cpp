#include "cli/password.hpp"

#include "cli/fleet_member.hpp"
#include "cli/interrupt.hpp"
#include "cli/terminal.hpp"

namespace cli {
namespace {

constexpr char kPrompt[] = "관리자 PW: ";

PasswordSource read(std::string password) {
  return {PasswordSource::Outcome::kRead, std::move(password), {}};
}

PasswordSource missing(std::string problem) {
  return {PasswordSource::Outcome::kMissing, {}, std::move(problem)};
}

// A line the operator typed (or a pipe gave), unless a stop request came
// meanwhile.
PasswordSource typed(const std::optional<std::string>& line, const char* problem) {
  if (stop_requested()) return {PasswordSource::Outcome::kStopped, {}, {}};
  return line ? read(*line) : missing(problem);
}

}  // namespace

PasswordSource take_password(bool from_stdin, bool fleet_member,
                             const std::optional<std::string>& environment_password) {
  if (from_stdin) {
    // A terminal on standard input would echo what is typed.
    const bool terminal = stdin_is_terminal();
    PasswordSource source =
        typed(terminal ? ask_on_terminal(kPrompt, true) : read_first_stdin_line(),
              "--password-stdin: 표준 입력에서 비밀번호를 읽지 못했습니다.");
    // What follows on a member's input is its parent's word.
    if (source.outcome == PasswordSource::Outcome::kRead && fleet_member && !terminal) {
      watch_parent_for_stop();
    }
    return source;
  }
  if (environment_password) return read(*environment_password);
  if (stdin_is_terminal()) {
    return typed(ask_on_terminal(kPrompt, true), "비밀번호를 읽지 못했습니다.");
  }
  return missing("비밀번호가 없습니다. TAVEMIR_PASSWORD 환경 변수나 --password-stdin으로 주세요.");
}

}  // namespace cli
