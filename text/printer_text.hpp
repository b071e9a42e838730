#pragma once
// Text a printer sent (a dialog's message, an entry's name, a page's text) is
// data, never layout: before it goes into one of our lines it loses whatever
// could break that line, hide part of it, reorder it on screen or drive the
// terminal that shows it.
//
// The escapes, the same in every form below:
//   - C0 controls (NUL and ESC included) and DEL: "\x1b";
//   - C1 controls (U+0080..U+009F, U+0085 included), the bidirectional marks,
//     embeddings, overrides and isolates (U+061C, U+200E, U+200F,
//     U+202A..U+202E, U+2066..U+2069) and the line and paragraph separators
//     U+2028, U+2029: "\u202e";
//   - a byte that is not part of well-formed UTF-8: "\xff".
// Everything else is kept as it is: ordinary text comes out unchanged. A
// backslash is not escaped, so a name printed whole can be typed back as is.
//
// None of these functions throws but std::bad_alloc.
#include <cstddef>
#include <string>
#include <string_view>

namespace text_rule {

// The longest printer text a message carries, in characters.
inline constexpr std::size_t kPrinterTextLimit = 200;

// For a printer's text inside one of our lines: line breaks (LF, CR, CRLF)
// and tabs become one space each, the rest is escaped as above, and the
// result is at most `limit` characters (code points) long: a longer one is cut
// between characters, never inside one or inside an escape, and ends in "…"
// within the limit.
std::string printer_text(std::string_view text, std::size_t limit = kPrinterTextLimit);

// The same, whole: for names that a script or an operator must see complete.
std::string printer_name(std::string_view text);

// For a message of our own that may quote a printer: the escapes above, but
// LF, CRLF and tabs are kept (our own messages may have several lines) and
// nothing is cut.
std::string without_controls(std::string_view text);

}  // namespace text_rule
