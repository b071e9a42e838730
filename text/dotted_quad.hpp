#pragma once
// The address form the tool accepts and lists: four groups of one to three
// decimal digits separated by dots, nothing before or after; and its one
// canonical spelling.
#include <optional>
#include <string>
#include <string_view>

namespace text_rule {

// True when all of `text` matches ^(\d{1,3}\.){3}\d{1,3}$ with ASCII digits.
// Octets are not range-checked: "300.1.1.1" matches.
bool is_dotted_quad(std::string_view text);

// `text` read as four decimal octets whatever zeros pad them, written without
// the padding: "192.168.000.021" is "192.168.0.21", never octal. A browser
// reads a leading 0 as octal and would reach another host, so every address
// is put in this form before anything uses it. Octets are not range-checked
// ("999.001.1.1" is "999.1.1.1"). Nothing when `text` is no dotted quad.
std::optional<std::string> canonical_dotted_quad(std::string_view text);

// ASCII decimal `digits` without leading zeros ("080" is "80", "000" is
// "0"), for port numbers. Nothing when `digits` is empty or holds anything
// else.
std::optional<std::string> canonical_decimal(std::string_view digits);

}  // namespace text_rule
