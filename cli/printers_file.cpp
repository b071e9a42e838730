/*
 * Turns the text of a printer list into checked addresses or a single error message. The reader
 * loads the file in one piece, under a size limit, and hands the bytes to the parser, which works
 * line by line. The reader then puts the file's name in front of whatever error the parser
 * reports.
 */
#include "cli/printers_file.hpp"

#include <fstream>

#include "cli/command_line.hpp"
#include "platform/utf8_path.hpp"
#include "text/printer_text.hpp"
#include "text/white_space.hpp"

namespace cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

PrintersFile parse_printers_file(std::string_view content) {
  PrintersFile out;
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    content.remove_prefix(kByteOrderMark.size());
  }
  std::size_t number = 0;
  while (!content.empty()) {
    // Counted before blank and comment lines are skipped, so the number matches the line an editor
    // shows.
    ++number;
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    line = line.substr(0, line.find('#'));
    const std::string printer = text_rule::trim_white_space(line);
    if (printer.empty()) continue;
    if (!is_printer_address(printer)) {
      // An error goes back without the addresses collected so far.
      out.printers.clear();
      out.error = std::to_string(number) + "번째 줄: 프린터 주소 형식이 올바르지 않습니다: '" +
                  text_rule::printer_text(printer) + "' (HOST 또는 HOST:PORT)";
      return out;
    }
    out.printers.push_back(printer);
  }
  return out;
}

PrintersFile read_printers_file(const std::string& path) {
  const std::string name = "--printers-file '" + text_rule::printer_text(path) + "'";
  std::ifstream file(platform::path_from_utf8(path), std::ios::binary);
  std::string content;
  if (file) {
    // The extra byte tells a file over the limit from one exactly at it.
    content.resize(kMaxPrintersFileBytes + 1);
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));
  }
  PrintersFile out;
  // A file shorter than the buffer sets eofbit along with failbit, so only failbit without eofbit
  // is an error.
  if (!file && !file.eof()) {
    out.error = name + ": 파일을 읽을 수 없습니다.";
  } else if (content.size() > kMaxPrintersFileBytes) {
    out.error = name + ": 파일이 너무 큽니다(1 MiB 초과).";
  } else {
    out = parse_printers_file(content);
    if (!out.error.empty()) out.error = name + ", " + out.error;
  }
  return out;
}

}  // namespace cli
