#include "browser/frame_parser.hpp"

#include "browser/errors.hpp"

namespace browser::detail {

void FrameParser::feed(std::string_view bytes, std::vector<std::string>& out) {
  while (!bytes.empty()) {
    const auto nul = bytes.find('\0');
    const auto chunk = bytes.substr(0, nul);
    if (partial_.size() + chunk.size() > max_message_bytes_) {
      partial_.clear();
      throw Error("protocol message larger than " + std::to_string(max_message_bytes_) +
                  " bytes");
    }
    partial_.append(chunk);
    if (nul == std::string_view::npos) return;
    out.push_back(std::move(partial_));
    partial_.clear();
    bytes.remove_prefix(nul + 1);
  }
}

nlohmann::json parse_message(std::string_view text) {
  auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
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
