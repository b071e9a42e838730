/*
 * Resolves a key name to the codes and text of its keyboard event: a fixed table first, then a
 * rule for single characters, else nothing.
 */
#include "browser/tab/keys.hpp"

#include <array>
#include <cctype>

namespace browser::detail {

std::optional<KeyDefinition> key_definition(const std::string& name) {
  // The array size must equal the number of rows: a spare element would have an empty key and
  // match an empty name.
  static const std::array<KeyDefinition, 14> kNamed = {{
      {"Tab", "Tab", 9, ""},
      {"Enter", "Enter", 13, "\r"},
      {"Delete", "Delete", 46, ""},
      {"Backspace", "Backspace", 8, ""},
      {"Escape", "Escape", 27, ""},
      {"ArrowLeft", "ArrowLeft", 37, ""},
      {"ArrowUp", "ArrowUp", 38, ""},
      {"ArrowRight", "ArrowRight", 39, ""},
      {"ArrowDown", "ArrowDown", 40, ""},
      {"Home", "Home", 36, ""},
      {"End", "End", 35, ""},
      {"PageUp", "PageUp", 33, ""},
      {"PageDown", "PageDown", 34, ""},
      {" ", "Space", 32, " "},
  }};
  const std::string wanted = name == "Space" ? " " : name;
  for (const auto& key : kNamed) {
    if (key.key == wanted) return key;
  }
  if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0]))) {
    const char c = name[0];
    // "a" gives KeyA and 65 and types "a"; "A" differs only in key and text; "7" gives Digit7 and
    // 55. Others, such as "?", keep an empty code and 0 but still carry their text.
    KeyDefinition key{name, "", 0, name};
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      key.code = std::string("Key") + upper;
      key.key_code = upper;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      key.code = std::string("Digit") + c;
      key.key_code = c;
    }
    return key;
  }
  return std::nullopt;
}

}  // namespace browser::detail
