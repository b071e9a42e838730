#include "automation/row_choice.hpp"

#include <stdexcept>

#include "automation/text_trim.hpp"

namespace automation {

namespace {

constexpr std::size_t kMaxNamedRows = 10;
constexpr std::size_t kMaxLabelCodePoints = 60;

std::string collapse_white_space(const std::string& text) {
  std::string out;
  bool pending_space = false;
  for (char c : trim_white_space(text)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      pending_space = true;
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += c;
  }
  return out;
}

std::string shorten(const std::string& text) {
  std::size_t code_points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++code_points > kMaxLabelCodePoints) return text.substr(0, i) + "…";
  }
  return text;
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// How a row is named in a message: the cell that holds the name (as typed,
// else in any letter case), or else the row's whole text.
std::string row_label(const RowSnapshot& row, const std::string& name) {
  for (const std::string& cell : row.cells) {
    if (cell.find(name) != std::string::npos) return shorten(collapse_white_space(cell));
  }
  const std::string lower_name = ascii_lower(name);
  for (const std::string& cell : row.cells) {
    if (ascii_lower(cell).find(lower_name) != std::string::npos) {
      return shorten(collapse_white_space(cell));
    }
  }
  return shorten(collapse_white_space(row.text));
}

std::string name_rows(const std::vector<RowSnapshot>& rows, const std::vector<std::size_t>& which,
                      const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < which.size() && i < kMaxNamedRows; ++i) {
    if (i > 0) out += ", ";
    out += "'" + row_label(rows[which[i]], name) + "'";
  }
  if (which.size() > kMaxNamedRows) {
    out += " 외 " + std::to_string(which.size() - kMaxNamedRows) + "개";
  }
  return out;
}

bool has_cell_equal_to(const RowSnapshot& row, const std::string& name) {
  for (const std::string& cell : row.cells) {
    if (trim_white_space(cell) == name) return true;
  }
  return false;
}

}  // namespace

std::size_t choose_row(const std::vector<RowSnapshot>& rows, const std::string& name) {
  std::vector<std::size_t> candidates;
  std::vector<std::size_t> exact;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].holds_matching_row) continue;
    candidates.push_back(i);
    if (has_cell_equal_to(rows[i], name)) exact.push_back(i);
  }
  if (exact.size() == 1) return exact.front();
  if (exact.size() > 1) {
    throw std::runtime_error("이름이 '" + name + "'인 항목이 " + std::to_string(exact.size()) +
                             "개 있어 대상을 정할 수 없습니다: " + name_rows(rows, exact, name) +
                             ". 아무것도 체크하지 않았습니다.");
  }
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) {
    throw std::runtime_error("'" + name + "'을(를) 포함하는 항목을 찾지 못했습니다.");
  }
  throw std::runtime_error("'" + name + "'을(를) 포함하는 항목이 " +
                           std::to_string(candidates.size()) +
                           "개이고 이름이 정확히 같은 항목이 없어 대상을 정할 수 없습니다: " +
                           name_rows(rows, candidates, name) + ". 아무것도 체크하지 않았습니다.");
}

}  // namespace automation
