#pragma once
// --printers-file: the printers of an office kept in a file, one host[:port]
// a line, so that a scheduled task need not repeat them on its command line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct PrintersFile {
  // Each printer line, trimmed, in the file's order, as written (checked by
  // is_printer_address, not yet canonical).
  std::vector<std::string> printers;
  // Empty when every line is a printer, a comment or blank; otherwise what is
  // wrong, naming the line by its number (from 1).
  std::string error;
};

// A file larger than this is refused: no office has that many printers, and
// a mistaken path (a log, a disk image) must not be read whole.
inline constexpr std::size_t kMaxPrintersFileBytes = 1024 * 1024;

// The lines of `content`: "#" starts a comment that runs to the end of its
// line; lines blank once the comment is gone and Unicode white space trimmed
// are skipped; a leading UTF-8 byte-order mark is ignored; lines end at LF or
// CRLF. The first line that is not a printer address is the error, quoted as
// printer text (escaped, cut). Never throws but std::bad_alloc.
PrintersFile parse_printers_file(std::string_view content);

// Reads the file at `path` (UTF-8) and parses it; a file that cannot be read
// or is larger than kMaxPrintersFileBytes is the error. Errors name the file.
// Never throws but std::bad_alloc.
PrintersFile read_printers_file(const std::string& path);

}  // namespace cli
