#pragma once
// The address form the tool accepts and lists: four groups of one to three
// decimal digits separated by dots, nothing before or after.
#include <string_view>

namespace text_rule {

// True when all of `text` matches ^(\d{1,3}\.){3}\d{1,3}$ with ASCII digits.
// Octets are not range-checked: "300.1.1.1" matches.
bool is_dotted_quad(std::string_view text);

}  // namespace text_rule
