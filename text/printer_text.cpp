#include "text/printer_text.hpp"

#include <cstdio>
#include <limits>

#include "text/utf8.hpp"

namespace text_rule {

namespace {

constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

enum class Breaks { kToSpace, kKept };

bool is_hidden_format(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

std::string escaped(const char* form, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, form, value);
  return text;
}

// The output, piece by piece, bounded to `limit` characters. A piece (one
// character or one escape) is never split; when the text does not fit, the
// pieces that fit in limit - 1 characters are kept and "…" follows.
class BoundedText {
 public:
  explicit BoundedText(std::size_t limit) : limit_(limit) {}

  // False once the text is full: nothing more is taken.
  bool add(std::string_view piece, std::size_t characters) {
    if (full_) return false;
    if (!cut_marked_ && characters_ + characters >= limit_) {
      cut_at_ = out_.size();
      cut_marked_ = true;
    }
    if (characters_ + characters > limit_) {
      full_ = true;
      return false;
    }
    out_.append(piece);
    characters_ += characters;
    return true;
  }

  std::string take() {
    if (full_) {
      out_.resize(cut_at_);
      if (limit_ > 0) out_ += "…";
    }
    return std::move(out_);
  }

 private:
  std::size_t limit_;
  std::string out_;
  std::size_t characters_ = 0;
  bool cut_marked_ = false;
  std::size_t cut_at_ = 0;  // where "…" goes if the text does not fit
  bool full_ = false;
};

std::string cleaned(std::string_view text, Breaks breaks, std::size_t limit) {
  BoundedText out(limit);
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_utf8(text, at);
    const std::string_view bytes = text.substr(at, d.length);
    at += d.length;
    bool kept = true;
    if (!d.valid) {
      kept = out.add(escaped("\\x%02x", static_cast<unsigned char>(bytes[0])), 4);
    } else if (d.code_point == '\n' || d.code_point == '\r' || d.code_point == '\t') {
      const bool crlf = d.code_point == '\r' && at < text.size() && text[at] == '\n';
      if (crlf) ++at;
      if (breaks == Breaks::kToSpace) {
        kept = out.add(" ", 1);
      } else if (d.code_point == '\r' && !crlf) {
        // A lone CR would send the terminal back over the line's start.
        kept = out.add("\\x0d", 4);
      } else {
        kept = out.add(crlf ? "\r\n" : bytes, crlf ? 2 : 1);
      }
    } else if (d.code_point < 0x20 || d.code_point == 0x7F) {
      kept = out.add(escaped("\\x%02x", static_cast<unsigned>(d.code_point)), 4);
    } else if ((d.code_point >= 0x80 && d.code_point <= 0x9F) || is_hidden_format(d.code_point)) {
      kept = out.add(escaped("\\u%04x", static_cast<unsigned>(d.code_point)), 6);
    } else {
      kept = out.add(bytes, 1);
    }
    if (!kept) break;
  }
  return out.take();
}

}  // namespace

std::string printer_text(std::string_view text, std::size_t limit) {
  return cleaned(text, Breaks::kToSpace, limit);
}

std::string printer_name(std::string_view text) {
  return cleaned(text, Breaks::kToSpace, kWhole);
}

std::string without_controls(std::string_view text) {
  return cleaned(text, Breaks::kKept, kWhole);
}

}  // namespace text_rule
