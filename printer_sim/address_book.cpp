/*
 * Keeps address entries as records under numeric ids, in the order they were added. Ids come from
 * a counter that moves on with each addition, so removing a record does not free its id for reuse.
 * Entries pass through check() on their way in, and lookups, changes and removals search by id,
 * reporting an unknown one with null or false.
 */
#include "printer_sim/address_book.hpp"

#include <algorithm>
#include <stdexcept>

namespace printer_sim {

AddressBook::AddressBook(const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) add(entry);
}

// Returns the message for the first problem found, or an empty string when the entry is
// acceptable. The protocol is compared exactly, so "smb" is refused.
std::string AddressBook::check(const Entry& entry) {
  if (entry.name.empty()) return "이름을 입력하십시오.";
  if (entry.protocol != "SMB" && entry.protocol != "FTP") {
    return "프로토콜은 SMB 또는 FTP여야 합니다.";
  }
  return {};
}

std::vector<Entry> AddressBook::entries() const {
  std::vector<Entry> out;
  out.reserve(records_.size());
  for (const Record& record : records_) out.push_back(record.entry);
  return out;
}

// The pointer refers to the stored record, not a copy, so it must not be used once that record is
// removed.
const Record* AddressBook::find(int id) const {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [id](const Record& record) { return record.id == id; });
  return it == records_.end() ? nullptr : &*it;
}

int AddressBook::add(const Entry& entry) {
  std::string problem = check(entry);
  if (!problem.empty()) throw std::invalid_argument(problem);
  records_.push_back({next_id_, entry});
  // Returns the id just stored and then advances; a refused entry uses up no id.
  return next_id_++;
}

bool AddressBook::set_folder(int id, const std::string& protocol, const std::string& server,
                             const std::string& path) {
  for (Record& record : records_) {
    if (record.id != id) continue;
    record.entry.protocol = protocol;
    record.entry.server = server;
    record.entry.path = path;
    return true;
  }
  return false;
}

bool AddressBook::remove(int id) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [id](const Record& record) { return record.id == id; });
  if (it == records_.end()) return false;
  records_.erase(it);
  return true;
}

}  // namespace printer_sim
