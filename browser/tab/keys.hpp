#pragma once
// Key names as the keyboard events of the protocol need them.
#include <optional>
#include <string>

namespace browser::detail {

struct KeyDefinition {
  std::string key;   // DOM key value: "Tab", "a"
  std::string code;  // DOM code: "Tab", "KeyA"
  int key_code = 0;  // Windows virtual key code
  std::string text;  // what the key types, if anything
};

// Named keys ("Tab", "Enter", "Delete", "Backspace", "Escape", arrows, "Home",
// "End", "Space") and single printable characters; nothing for anything else.
std::optional<KeyDefinition> key_definition(const std::string& name);

}  // namespace browser::detail
