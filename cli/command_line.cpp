/*
 * Turns the command-line arguments into a checked Request, or into help, the version or a usage
 * error; it runs no command itself. parse_command_line first refuses a --password option, then
 * lets CLI11 write the raw values into one Given that the commands share, and then has the checks
 * trim and validate them and complete the Request inside it. The checks run after the single
 * command is known, because what they ask for depends on it, and the first failure is the one
 * reported. is_printer_address tests the syntax of one address, and canonical_printer_address
 * rewrites an address that has passed.
 */
#include "cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "automation/run_inputs.hpp"
#include "browser/certificate.hpp"
#include "cli/printers_file.hpp"
#include "text/dotted_quad.hpp"
#include "text/white_space.hpp"

#ifndef TAVEMIR_VERSION
// Used when the build defines no version.
#define TAVEMIR_VERSION "0"
#endif

namespace cli {

namespace {

constexpr char kFooter[] =
    "비밀번호는 명령줄로 받지 않습니다. 환경 변수 TAVEMIR_PASSWORD(읽은 뒤 지움),\n"
    "--password-stdin(표준 입력의 첫 줄), 또는 터미널에서 묻는 입력(화면에 보이지 않음)으로 "
    "줍니다.\n"
    "진행 로그는 표준 오류로, 결과(항목 이름, JSON 줄, 요약 표)는 표준 출력으로 나갑니다.\n"
    "종료 코드: 0 모두 성공, 1 하나 이상 실패, 2 잘못된 사용, 130 중단(Ctrl-C, SIGTERM).\n"
    "\n"
    "예: TAVEMIR_PASSWORD=... tavemir-cli update --target scan --printer 192.168.0.21 \\\n"
    "      --printer 192.168.0.22 --printer 192.168.0.23:8080\n"
    "    tavemir-cli update --target scan --printers-file printers.txt --jobs 4";

// False for an empty text, which is how an empty port is refused. The plain range test keeps to
// ASCII digits, whatever the locale.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decimal digits only, no sign, value at most `max`, whatever zeros pad it.
bool number_at_most(std::string_view text, std::uint32_t max) {
  if (!all_digits(text)) return false;
  // In a text of zeros alone the search finds nothing: npos is clamped to the size, the whole text
  // goes and the value stays 0, which passes. "00080" becomes "80".
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  // Five digits reach 99999 at most, so the sum below cannot overflow. It also means that `max`
  // has to stay under 100000 for the answer to be right.
  if (text.size() > 5) return false;
  std::uint32_t value = 0;
  for (const char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value <= max;
}

// is_dotted_quad settles the shape; the loop then holds each of the four parts to 255.
bool is_ipv4(std::string_view host) {
  if (!text_rule::is_dotted_quad(host)) return false;
  std::size_t start = 0;
  for (int octet = 0; octet < 4; ++octet) {
    // The last part has no dot after it, so npos is clamped to the end of the host.
    const std::size_t end = std::min(host.find('.', start), host.size());
    if (!number_at_most(host.substr(start, end - start), 255)) return false;
    start = end + 1;
  }
  return true;
}

// The limits are those of DNS: 253 characters for the name, 63 for a label. Underscores and
// non-ASCII letters are refused, so an internationalised name has to be given in its xn-- form.
bool is_dns_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  std::string_view last;
  // The `<=` gives a trailing dot one more round: in "printer." `start` reaches 8, the size, the
  // label there is empty and the name is refused. Without a trailing dot `start` ends at size + 1
  // and the loop stops.
  while (start <= host.size()) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (const char c : label) {
      const bool ok =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok) return false;
    }
    last = label;
    start = end + 1;
  }
  // A browser reads an all-digit last label as an IPv4 address.
  return !all_digits(last);
}

std::string trimmed(const std::string& text) {
  return text_rule::trim_white_space(text);
}

ParsedCommandLine usage_error(std::string text) {
  ParsedCommandLine out;
  out.outcome = ParsedCommandLine::Outcome::kUsageError;
  out.text = std::move(text);
  return out;
}

// The name of the first argument that looks like an option ("--name",
// "--name=value", "-x", "-xvalue") and is none of `app`'s or its commands'.
// Only the name: whatever follows a mistyped option ("--pass abc") is most
// likely a password, and CLI11's messages would repeat it. The value of a
// known option is skipped, whatever it looks like.
std::optional<std::string> unknown_option(CLI::App& app, const std::vector<std::string>& args) {
  std::vector<const CLI::Option*> options;
  const auto collect = [&options](CLI::App* from) {
    for (const CLI::Option* option : from->get_options()) options.push_back(option);
  };
  collect(&app);
  // The filter accepts every command, parsed or not. So "entries --target x" is not called unknown
  // here, because update has that option, and CLI11's own message is used.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) collect(command);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;
    const bool long_form = arg[1] == '-';
    const std::string name = long_form ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
    const auto known = std::find_if(options.begin(), options.end(),
                                    [&name](const CLI::Option* o) { return o->check_name(name); });
    if (known == options.end()) return name;
    const bool value_attached = long_form ? arg.find('=') != std::string::npos : arg.size() > 2;
    // Steps over a value that stands in the next argument: in "--admin --pass", --pass is the ID.
    // A flag takes no value and "--admin=x" already holds its own, so after those the next
    // argument is examined.
    if ((*known)->get_type_size_max() > 0 && !value_attached) ++i;
  }
  return std::nullopt;
}

// A printer that serves its pages over https only.
constexpr char kHttps[] = "https://";

// A checked host[:port] in canonical form: an IPv4 host and the port read as
// decimal numbers, whatever zeros pad them ("010.0.0.5:080" is
// "10.0.0.5:80"); a DNS name as typed.
std::string canonical_printer_address(std::string_view address) {
  if (address.rfind(kHttps, 0) == 0) {
    return kHttps + canonical_printer_address(address.substr(std::string_view(kHttps).size()));
  }
  const std::size_t colon = address.find(':');
  const std::string_view host = address.substr(0, colon);
  std::string out = text_rule::canonical_dotted_quad(host).value_or(std::string(host));
  if (colon != std::string_view::npos) {
    out += ':' + text_rule::canonical_decimal(address.substr(colon + 1)).value_or("");
  }
  return out;
}

// Refused before CLI11 sees it, whose messages repeat unexpected arguments:
// the value after it is most likely a password.
std::optional<ParsedCommandLine> refuse_password_option(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // Both forms are matched exactly, so --password-stdin passes. What an argument belongs to is
    // not considered: "--target --password" is refused too.
    if (arg == "--password" || arg.rfind("--password=", 0) == 0) {
      return usage_error(
          "--password 옵션은 없습니다. 비밀번호는 TAVEMIR_PASSWORD 또는 --password-stdin으로 "
          "주거나, 터미널에서 물을 때 입력하세요.");
    }
  }
  return std::nullopt;
}

// What the options hold as CLI11 fills them in, before the checks; the
// request's own fields where no check stands between.
struct Given {
  Request request;
  std::vector<std::string> printers;
  std::vector<std::string> trusted;
  std::string printers_file;
  // Kept as text so that check_jobs can refuse a bad number in its own words.
  std::string jobs;
  std::string server_ip;
  // Owned by the CLI::App and set by add_commands. Its count tells whether --server-ip was given
  // at all.
  CLI::Option* server_ip_option = nullptr;
};

// The options every command takes, before or after it.
void add_common_options(CLI::App& app, Given& given) {
  app.set_version_flag("--version", std::string("tavemir-cli ") + TAVEMIR_VERSION);
  // Without a command the parse fails, and parse_failure words the message.
  app.require_subcommand(1);
  app.footer(kFooter);
  // Common options may stand before or after the command.
  app.fallthrough();
  Request& request = given.request;
  app.add_option("--admin", request.admin_id, "관리자 ID (기본값: admin)");
  app.add_flag("--headful", request.headful, "브라우저 창을 보이게 실행");
  app.add_flag("--json", request.json, "프린터마다 결과를 JSON 한 줄로 출력");
  app.add_flag("--password-stdin", request.password_stdin, "비밀번호를 표준 입력의 첫 줄에서 읽음");
  app.add_option("--trust-cert", given.trusted,
                 "이 SHA-256 지문의 프린터 인증서를 신뢰함 (16진수, 여러 번 줄 수 있음)")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The process a fleet starts for one of its printers (fleet.hpp).
  app.add_flag("--fleet-member", request.fleet_member)->group("");
}

CLI::Option* add_printer_option(CLI::App& command, Given& given) {
  // One value for each --printer, and as many --printer as wanted. Without the limit, an option
  // that fills a vector would also take the arguments after it as addresses.
  return command
      .add_option("--printer", given.printers,
                  "프린터 주소 HOST[:PORT] 또는 https://HOST[:PORT], 여러 번 줄 수 있음")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Many printers: a file of them, and how many run at once. Returns the file's
// option.
CLI::Option* add_fleet_options(CLI::App& command, Given& given) {
  command.add_option("--jobs", given.jobs, "동시에 실행할 프린터 수 (기본값: 1, 최대 32)")
      ->type_name("N")
      ->expected(1);
  return command
      .add_option("--printers-file", given.printers_file,
                  "프린터 주소 파일: 한 줄에 HOST[:PORT] 하나, # 뒤는 주석")
      ->type_name("FILE")
      ->expected(1);
}

// The app owns the commands, so these pointers are good only while it lives.
struct Commands {
  CLI::App* update = nullptr;
  CLI::App* remove = nullptr;
  CLI::App* entries = nullptr;
  CLI::App* printers = nullptr;
};

// update, delete and entries bind the same fields of Given. That works because parse_command_line
// refuses more than one command, so values of two commands are never used together.
Commands add_commands(CLI::App& app, Given& given) {
  Request& request = given.request;
  Commands commands;
  commands.update =
      app.add_subcommand("update", "대상 항목의 폴더 수신처를 FTP로, 서버 이름을 새 IP로");
  commands.update->add_option("--target", request.target_name, "주소록 항목 이름")->expected(1);
  given.server_ip_option = commands.update->add_option("--server-ip", given.server_ip,
                                                       "새 FTP 서버 IP (기본값: 이 PC의 IP)");
  CLI::Option* update_printers = add_printer_option(*commands.update, given);
  CLI::Option* update_printers_file = add_fleet_options(*commands.update, given);
  // CLI11 refuses --all-printers next to either way of naming printers, so the flag never arrives
  // together with a list.
  commands.update
      ->add_flag("--all-printers", request.all_printers, "이 PC에 설치된 프린터 포트 모두")
      ->excludes(update_printers)
      ->excludes(update_printers_file);

  commands.remove = app.add_subcommand("delete", "대상 항목 삭제 (--yes가 없으면 터미널에서 확인)");
  commands.remove->add_option("--target", request.target_name, "주소록 항목 이름")->expected(1);
  add_printer_option(*commands.remove, given);
  add_fleet_options(*commands.remove, given);
  commands.remove->add_flag("--yes", request.yes, "확인 질문 없이 삭제");

  commands.entries =
      app.add_subcommand("entries", "주소록 항목 이름을 한 줄에 하나씩 출력 (읽기만 함)");
  add_printer_option(*commands.entries, given);
  add_fleet_options(*commands.entries, given);

  commands.printers = app.add_subcommand("printers", "설치된 프린터 포트의 IP와 이 PC의 IP 출력");
  return commands;
}

int parsed_count(const Commands& commands) {
  return static_cast<int>(commands.update->parsed()) + static_cast<int>(commands.remove->parsed()) +
         static_cast<int>(commands.entries->parsed()) +
         static_cast<int>(commands.printers->parsed());
}

// The last line means `printers` only because the caller has made sure that exactly one command
// was parsed; with none parsed it would be returned as well.
Command chosen_command(const Commands& commands) {
  if (commands.update->parsed()) return Command::kUpdate;
  if (commands.remove->parsed()) return Command::kDelete;
  if (commands.entries->parsed()) return Command::kEntries;
  return Command::kPrinters;
}

// What is wrong with a command line CLI11 refused.
ParsedCommandLine parse_failure(CLI::App& app, const std::vector<std::string>& args,
                                const CLI::ParseError& error) {
  // Comes before any use of error.what() or `args` below, so that neither can print what follows a
  // mistyped option.
  if (const std::optional<std::string> unknown = unknown_option(app, args)) {
    return usage_error("알 수 없는 옵션: '" + *unknown + "' (옵션에 붙여 준 값은 보이지 않습니다)");
  }
  // Without a filter, get_subcommands lists only the parsed commands. Once a command was
  // recognised, CLI11's own text says what is wrong with it.
  if (!app.get_subcommands().empty()) return usage_error(error.what());
  // CLI11 would only say that a command is missing.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--admin") {
      ++i;
    } else if (!args[i].empty() && args[i][0] != '-') {
      return usage_error("알 수 없는 명령: '" + args[i] +
                         "' (update, delete, entries, printers 중 하나)");
    }
  }
  return usage_error("명령이 없습니다 (update, delete, entries, printers 중 하나).");
}

// Lets CLI11 fill in `app`'s options; nothing when it took the command line,
// else help, the version or a usage error.
std::optional<ParsedCommandLine> run_parser(CLI::App& app, const std::vector<std::string>& args) {
  // CLI11 skips argv[0], so a name has to fill that place. The pointers lead into `args`, which
  // outlives the parse.
  std::vector<const char*> argv{"tavemir-cli"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    // Help and version are ParseErrors in CLI11 too, so their handlers have to stand before the
    // general one.
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return ParsedCommandLine{ParsedCommandLine::Outcome::kHelp, {}, app.help()};
  } catch (const CLI::CallForVersion&) {
    return ParsedCommandLine{ParsedCommandLine::Outcome::kVersion, {}, app.version()};
  } catch (const CLI::ParseError& e) {
    return parse_failure(app, args, e);
  }
  return std::nullopt;
}

// Checked, then used and listed once in one form.
void add_printer(Request& request, const std::string& checked) {
  const std::string printer = canonical_printer_address(checked);
  if (std::find(request.printers.begin(), request.printers.end(), printer) ==
      request.printers.end()) {
    request.printers.push_back(printer);
  }
}

// Takes the typed addresses first, then those of the file; add_printer drops duplicates across the
// two.
std::optional<std::string> check_printers(Given& given, const CLI::App& command) {
  Request& request = given.request;
  for (const std::string& printer : given.printers) {
    if (!is_printer_address(trimmed(printer))) {
      return "프린터 주소 형식이 올바르지 않습니다: '" + printer +
             "' (HOST, HOST:PORT 또는 https://HOST[:PORT])";
    }
    add_printer(request, trimmed(printer));
  }
  // count() looks the option up by name and throws when the command does not define it. The three
  // commands that get this far all do.
  if (command.count("--printers-file") > 0) {
    const PrintersFile file = read_printers_file(given.printers_file);
    if (!file.error.empty()) return file.error;
    // No address test here: the entries are used as read_printers_file returned them.
    for (const std::string& printer : file.printers) add_printer(request, printer);
  }
  // Also catches a file that yielded no address. With --all-printers an empty list is right, as
  // its printers are not named on the command line.
  if (request.printers.empty() && !request.all_printers) {
    return std::string(automation::kNoPrinterText) + " (--printer HOST[:PORT])";
  }
  return std::nullopt;
}

std::optional<std::string> check_certificates(Given& given) {
  std::vector<std::string>& accepted = given.request.trusted_certificates;
  for (const std::string& text : given.trusted) {
    const std::optional<std::string> fingerprint = browser::normalized_fingerprint(trimmed(text));
    if (!fingerprint) {
      return "인증서 지문 형식이 올바르지 않습니다: '" + text +
             "' (--trust-cert: SHA-256 16진수 64자리, 콜론은 있어도 없어도 됨)";
    }
    // Compared in normalised form, so two spellings of one fingerprint are kept once.
    if (std::find(accepted.begin(), accepted.end(), *fingerprint) == accepted.end()) {
      accepted.push_back(*fingerprint);
    }
  }
  return std::nullopt;
}

// The administrator ID is required of every command that gets here. entries stops after it, since
// it has no --target; update and delete go on to the target.
std::optional<std::string> check_names(Request& request) {
  request.admin_id = trimmed(request.admin_id);
  if (request.admin_id.empty()) return automation::kNoAdminIdText;
  if (request.command == Command::kEntries) return std::nullopt;
  request.target_name = trimmed(request.target_name);
  if (request.target_name.empty()) return std::string(automation::kNoTargetText) + " (--target)";
  return std::nullopt;
}

std::optional<std::string> check_jobs(Given& given, const CLI::App& command) {
  // When the option is absent, request.jobs keeps its initial value.
  if (command.count("--jobs") == 0) return std::nullopt;
  const std::string text = trimmed(given.jobs);
  // number_at_most lets zero through, so the second test refuses "0" and "00". "008" is taken as
  // 8.
  if (!number_at_most(text, kMaxJobs) || text.find_first_not_of('0') == std::string::npos) {
    return "--jobs: 1에서 " + std::to_string(kMaxJobs) + " 사이의 수를 주세요.";
  }
  // Cannot throw: the text is digits only and within the limit by now.
  given.request.jobs = std::stoi(text);
  return std::nullopt;
}

std::optional<std::string> check_server_ip(Given& given) {
  // Only update has this option. Presence goes by the count and not by the text, so an empty value
  // is not mistaken for an absent option.
  if (given.request.command != Command::kUpdate || given.server_ip_option->count() == 0) {
    return std::nullopt;
  }
  const std::optional<std::string> canonical = automation::checked_server_ip(given.server_ip);
  if (!canonical) return automation::kBadServerIpText;
  given.request.server_ip = *canonical;
  return std::nullopt;
}

// The checks in the window's order: printer, administrator, target, server
// address; the first failure's text, or nothing once the request is complete.
std::optional<std::string> checked_inputs(Given& given, const CLI::App& command) {
  // Each check also fills in its part of the request, so after a failure the request is incomplete
  // and must not be run.
  if (auto failure = check_printers(given, command)) return failure;
  if (auto failure = check_certificates(given)) return failure;
  if (auto failure = check_names(given.request)) return failure;
  if (auto failure = check_jobs(given, command)) return failure;
  return check_server_ip(given);
}

}  // namespace

std::string usage_line() {
  return "사용법: tavemir-cli {update|delete|entries|printers} [옵션]  (자세히: tavemir-cli "
         "--help)";
}

bool is_printer_address(std::string_view text) {
  if (text.rfind(kHttps, 0) == 0) text.remove_prefix(std::string_view(kHttps).size());
  // The first colon ends the host. An IPv6 address is therefore refused, since a further colon
  // lands in its port.
  const std::size_t colon = text.find(':');
  std::string_view host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    // Port 0 passes number_at_most, so the second test refuses it, "000" included. "host:" already
    // fails the first, its port being empty.
    if (!number_at_most(port, 65535) || port.find_first_not_of('0') == std::string_view::npos) {
      return false;
    }
  }
  // A dotted quad gets the IPv4 test alone; one with a part above 255 is not tried again as a
  // name.
  return is_ipv4(host) || (!text_rule::is_dotted_quad(host) && is_dns_name(host));
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
  if (const std::optional<ParsedCommandLine> refused = refuse_password_option(args)) {
    return *refused;
  }
  CLI::App app("프린터 주소록 항목의 FTP 서버 이름 수정, 삭제, 목록 보기를 명령줄에서 합니다.",
               "tavemir-cli");
  // CLI11 keeps references to these fields, so the object has to stay in place until run_parser
  // has returned.
  Given given;
  // Has to come before add_commands: a command copies the app's fall-through setting when it is
  // created, and one created earlier would refuse common options after it.
  add_common_options(app, given);
  const Commands commands = add_commands(app, given);
  if (std::optional<ParsedCommandLine> ended = run_parser(app, args)) return *ended;
  // Common options may follow a command, and so could a second command.
  if (parsed_count(commands) != 1) {
    return usage_error("명령(update, delete, entries, printers)은 하나만 줍니다.");
  }
  given.request.command = chosen_command(commands);
  // Leaves before the checks, because `printers` defines neither --printers-file nor --jobs, which
  // they count, and needs no address, ID or target.
  if (given.request.command == Command::kPrinters) {
    return {ParsedCommandLine::Outcome::kRun, given.request, {}};
  }
  // The parsed commands again; the count above guarantees that there is one.
  const CLI::App& command = *app.get_subcommands().front();
  if (std::optional<std::string> failure = checked_inputs(given, command)) {
    return usage_error(std::move(*failure));
  }
  return {ParsedCommandLine::Outcome::kRun, given.request, {}};
}

}  // namespace cli
