#include "browser/protocol/frame_parser.hpp"

#include <charconv>

#include "browser/errors.hpp"

namespace browser::detail {

void FrameParser::feed(std::string_view bytes, std::vector<std::string>& out) {
  while (!bytes.empty()) {
    const auto nul = bytes.find('\0');
    const auto chunk = bytes.substr(0, nul);
    // Checked before appending, so partial_ never holds more than the limit, even when the NUL is
    // in the same bytes. With a limit of 10, 8 bytes buffered and a chunk of 3, 11 > 10 throws.
    if (partial_.size() + chunk.size() > max_message_bytes_) {
      partial_.clear();
      throw Error("protocol message larger than " + std::to_string(max_message_bytes_) + " bytes");
    }
    partial_.append(chunk);
    if (nul == std::string_view::npos) return;
    out.push_back(std::move(partial_));
    // A moved-from string has an unspecified value, so it is emptied before the next message.
    partial_.clear();
    bytes.remove_prefix(nul + 1);
  }
}

namespace {

std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  // For an unsigned value from_chars takes no sign and no 0x prefix, and it stops at the first
  // non-digit; comparing end rejects 12G4, which would otherwise read as 0x12.
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
  if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return value;
}

bool is_high_surrogate(unsigned v) {
  return v >= 0xD800 && v <= 0xDBFF;
}
bool is_low_surrogate(unsigned v) {
  return v >= 0xDC00 && v <= 0xDFFF;
}

}  // namespace

std::string replace_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i++]);
      continue;
    }
    // A backslash only ever starts an escape: JSON allows it nowhere else.
    if (text[i + 1] != 'u') {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    const auto unit = hex4(text, i + 2);
    if (!unit || !(is_high_surrogate(*unit) || is_low_surrogate(*unit))) {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (is_high_surrogate(*unit) && i + 12 <= text.size() && text[i + 6] == '\\' &&
        text[i + 7] == 'u') {
      if (const auto next = hex4(text, i + 8); next && is_low_surrogate(*next)) {
        out.append(text.substr(i, 12));
        i += 12;
        continue;
      }
    }
    out.append("\\ufffd");
    i += 6;
  }
  return out;
}

std::optional<long long> message_id(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  bool expect_key = false;
  std::size_t key_start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
        if (key_start == std::string_view::npos) continue;
        const auto key = text.substr(key_start, i - key_start);
        key_start = std::string_view::npos;
        if (key != "id") continue;
        std::size_t j = text.find_first_not_of(" \t\r\n", i + 1);
        if (j == std::string_view::npos || text[j] != ':') return std::nullopt;
        j = text.find_first_not_of(" \t\r\n", j + 1);
        if (j == std::string_view::npos) return std::nullopt;
        long long id = 0;
        const auto [end, error] = std::from_chars(text.data() + j, text.data() + text.size(), id);
        if (error != std::errc()) return std::nullopt;
        return id;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        // Only a string at depth 1 where a key may stand counts: in {"params":{"id":5},"id":7} the
        // inner id is at depth 2, so the result is 7.
        if (depth == 1 && expect_key) key_start = i + 1;
        expect_key = false;
        break;
      case '{':
        ++depth;
        expect_key = depth == 1;
        break;
      case '[':
        ++depth;
        break;
      case '}':
      case ']':
        --depth;
        break;
      case ',':
        expect_key = depth == 1;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

nlohmann::json parse_message(std::string_view text) {
  auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() && text.find("\\u") != std::string_view::npos) {
    // Rare: only a failed parse pays for the second pass.
    message = nlohmann::json::parse(replace_lone_surrogates(text), nullptr, false);
  }
  if (message.is_discarded() || !message.is_object()) {
    const auto shown = text.substr(0, 80);
    throw Error("malformed protocol message: '" + std::string(shown) +
                (text.size() > shown.size() ? "...'" : "'"));
  }
  return message;
}

std::string frame_message(const nlohmann::json& message) {
  // Invalid UTF-8 in a value (it can only come from our caller) is replaced
  // rather than thrown on: the browser would reject the whole message.
  std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\0');
  return text;
}

}  // namespace browser::detail
