// The pipe's framing and message parsing on arbitrary bytes: the same stream
// fed whole or in pieces yields the same messages (or fails at the same one),
// every message either parses to an object or is refused with
// browser::Error, and an object framed again reads back equal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "browser/errors.hpp"
#include "browser/protocol/frame_parser.hpp"

namespace {

using browser::detail::FrameParser;

struct Fed {
  std::vector<std::string> messages;
  bool overflowed = false;
  std::size_t buffered = 0;
};

// Feeds `stream` in pieces of the given sizes, cycling; stops at an overflow.
Fed feed_in_pieces(std::string_view stream, std::size_t limit,
                   const std::vector<std::size_t>& sizes) {
  Fed fed;
  FrameParser parser(limit);
  std::size_t next = 0;
  while (!stream.empty()) {
    const std::size_t n = std::min(stream.size(), sizes[next++ % sizes.size()]);
    try {
      parser.feed(stream.substr(0, n), fed.messages);
    } catch (const browser::Error&) {
      fed.overflowed = true;
      return fed;
    }
    stream.remove_prefix(n);
  }
  fed.buffered = parser.buffered();
  return fed;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the size limit and the piece sizes; small
  // limits reach the overflow path.
  const std::size_t limit = 16 + static_cast<std::size_t>(data[0]) * 8;
  const std::vector<std::size_t> sizes = {1u + data[1] % 7u, 1u + data[1] / 7u % 13u, 64};
  const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

  const Fed whole = feed_in_pieces(stream, limit, {stream.size() + 1});
  const Fed pieces = feed_in_pieces(stream, limit, sizes);
  check(whole.messages == pieces.messages);
  check(whole.overflowed == pieces.overflowed);
  check(whole.buffered == pieces.buffered);
  for (const auto& message : whole.messages) {
    check(message.size() <= limit);
    check(message.find('\0') == std::string::npos);
  }

  for (const auto& message : whole.messages) {
    nlohmann::json parsed;
    try {
      parsed = browser::detail::parse_message(message);
    } catch (const browser::Error&) {
      continue;
    }
    check(parsed.is_object());
    // Dumping recurses once per level of nesting; keep to what the browser
    // could plausibly send.
    if (message.size() > 4096) continue;
    const std::string framed = browser::detail::frame_message(parsed);
    check(!framed.empty() && framed.back() == '\0');
    check(framed.find('\0') == framed.size() - 1);
    std::vector<std::string> again;
    FrameParser parser;
    parser.feed(framed, again);
    check(again.size() == 1);
    check(browser::detail::parse_message(again[0]) == parsed);
  }
  return 0;
}
