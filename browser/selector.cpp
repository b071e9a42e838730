/*
 * Turns a selector into two forms: selector_to_json gives the data that the page's engine
 * evaluates, describe_selector the text shown in failures. Both walk the steps in order. The JSON
 * takes its words from kind_name and role_name, so a word changed there changes what the engine
 * receives.
 */
#include "browser/selector.hpp"

namespace browser {

const char* role_name(Role role) {
  switch (role) {
    case Role::Link: return "link";
    case Role::Button: return "button";
    case Role::Checkbox: return "checkbox";
    case Role::Radio: return "radio";
  }
  // Reached only by a value outside the enum; without a default label, compilers that check
  // switches can flag an enumerator left out above.
  return "link";
}

namespace {

const char* kind_name(SelectorStep::Kind kind) {
  switch (kind) {
    case SelectorStep::Kind::Css: return "css";
    case SelectorStep::Kind::Role: return "role";
    case SelectorStep::Kind::Text: return "text";
    case SelectorStep::Kind::Title: return "title";
    case SelectorStep::Kind::HasText: return "has_text";
    case SelectorStep::Kind::First: return "first";
    case SelectorStep::Kind::Nth: return "nth";
    case SelectorStep::Kind::Pinned: return "pinned";
  }
  return "css";
}

// JSON string quoting keeps quotes, backslashes and control characters in a
// name readable and unambiguous in messages.
std::string quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string describe_step(const SelectorStep& step) {
  // The suffix follows the closing quote: a Text step with value Save gives text="Save"s when
  // exact and text="Save"i when not.
  const std::string exact = step.exact ? "s" : "i";
  switch (step.kind) {
    case SelectorStep::Kind::Css: return step.value;
    case SelectorStep::Kind::Role:
      return std::string("role=") + role_name(step.role) + "[name=" + quoted(step.value) + exact +
             "]";
    case SelectorStep::Kind::Text: return "text=" + quoted(step.value) + exact;
    case SelectorStep::Kind::Title: return "title=" + quoted(step.value) + exact;
    case SelectorStep::Kind::HasText: return "has-text=" + quoted(step.value);
    case SelectorStep::Kind::First: return "first";
    case SelectorStep::Kind::Nth: return "nth=" + std::to_string(step.index);
    case SelectorStep::Kind::Pinned: return "pinned=" + step.value;
  }
  return {};
}

}  // namespace

nlohmann::json selector_to_json(const Selector& selector) {
  // Made as an array from the start, so an empty selector goes out as [] and not as null.
  auto steps = nlohmann::json::array();
  for (const auto& step : selector) {
    nlohmann::json s = {{"kind", kind_name(step.kind)}, {"value", step.value},
                        {"exact", step.exact}, {"index", step.index}};
    // Role steps alone carry a role; value, exact and index go out for every kind, used or not.
    if (step.kind == SelectorStep::Kind::Role) s["role"] = role_name(step.role);
    steps.push_back(std::move(s));
  }
  return steps;
}

std::string describe_selector(const Selector& selector) {
  std::string out;
  for (const auto& step : selector) {
    if (!out.empty()) out += " >> ";
    out += describe_step(step);
  }
  return out;
}

}  // namespace browser
