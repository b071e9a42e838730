#pragma once
// Splits the pipe's byte stream into protocol messages. Each message is one
// JSON text followed by a NUL byte. Pure logic: no I/O.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace browser::detail {

inline constexpr std::size_t kMaxMessageBytes = 64u * 1024u * 1024u;

class FrameParser {
 public:
  explicit FrameParser(std::size_t max_message_bytes = kMaxMessageBytes)
      : max_message_bytes_(max_message_bytes) {}

  // Appends `bytes`; every message completed by them is appended to `out`.
  // Throws Error when a message grows past the limit (the stream is then
  // unusable).
  void feed(std::string_view bytes, std::vector<std::string>& out);

  std::size_t buffered() const { return partial_.size(); }

 private:
  std::size_t max_message_bytes_;
  std::string partial_;
};

// The message as JSON; it must be an object. Lone UTF-16 surrogate escapes
// (JavaScript strings may hold them; the browser sends them as "\ud83d")
// become U+FFFD. Throws Error otherwise.
nlohmann::json parse_message(std::string_view text);

// The text with every \uXXXX escape of a lone surrogate replaced by \ufffd;
// escaped pairs and every other byte unchanged.
std::string replace_lone_surrogates(std::string_view text);

// The top-level "id" of a message that could not be parsed as a whole, if
// it carries one (a reply), so that only the call waiting for it fails.
std::optional<long long> message_id(std::string_view text);

// One message ready to write: the JSON text and its NUL terminator.
std::string frame_message(const nlohmann::json& message);

}  // namespace browser::detail
