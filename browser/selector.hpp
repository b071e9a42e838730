#pragma once
// Element descriptions: chains of steps evaluated by the injected selector
// engine, in order, each step starting from the elements the previous one
// found. Values (names, texts, CSS) are carried as data; they are never
// spliced into script text.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace browser {

enum class Role { Link, Button, Checkbox, Radio };

const char* role_name(Role role);

struct SelectorStep {
  enum class Kind { Css, Role, Text, Title, HasText, First, Nth, Pinned };
  Kind kind = Kind::Css;
  std::string value{};  // CSS, accessible name, text or a pinned element's key
  Role role = Role::Link;
  bool exact = false;
  int index = 0;  // Nth
};

using Selector = std::vector<SelectorStep>;

// The steps as the engine reads them.
nlohmann::json selector_to_json(const Selector& selector);
// Readable form for error messages, e.g. frame[name="work"] >> role=link[name="주소록"].
std::string describe_selector(const Selector& selector);

}  // namespace browser
