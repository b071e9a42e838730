/*
 * Builds one command line out of a program path and UTF-8 arguments. windows_command_line puts the
 * program first, then widens each argument, quotes it where needed and joins the parts with single
 * spaces. The functions share no state.
 */
#include "browser/win_command_line.hpp"

namespace browser::detail {

// An empty argument is quoted too, or it would vanish from the line.
std::wstring quote_windows_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      // Held back until the next character shows whether they need doubling; before an ordinary
      // one they stand for themselves.
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Backslashes before a quote are doubled, and the quote escaped.
      out.append(backslashes * 2 + 1, L'\\');
      out.push_back(L'"');
    } else {
      out.append(backslashes, L'\\');
      out.push_back(c);
    }
    backslashes = 0;
  }
  // Backslashes before the closing quote are doubled.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring widen_utf8(const std::string& text) {
  std::wstring out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                         : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                               : lead & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) ||
                          (length == 4 && cp < 0x10000);
    // Overlong forms and lone surrogates are refused as well. Only one byte is skipped, so the
    // rest is read afresh: a cut-off E2 82 gives two U+FFFD.
    if (!valid || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      ++i;
      continue;
    }
    // U+1F600 becomes 0xF600 here, then the pair D83D DE00. A four-byte wchar_t takes the code
    // point whole.
    if (cp >= 0x10000 && sizeof(wchar_t) == 2) {
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(cp));
    }
    i += length;
  }
  return out;
}

std::wstring windows_command_line(const std::wstring& program,
                                  const std::vector<std::string>& arguments) {
  // The program name follows simpler rules: quoted whole, no escapes.
  std::wstring line = L"\"" + program + L"\"";
  for (const auto& argument : arguments) {
    line.push_back(L' ');
    line += quote_windows_argument(widen_utf8(argument));
  }
  return line;
}

}  // namespace browser::detail
