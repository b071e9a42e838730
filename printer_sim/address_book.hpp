#pragma once
// The printer's address book: entries in list order, each under a fixed
// registration number (its id) that pages use to refer to it. Not
// thread-safe; the simulator guards it with its state mutex.
#include <string>
#include <vector>

#include "printer_sim/simulator.hpp"

namespace printer_sim {

struct Record {
  int id = 0;
  Entry entry;
};

class AddressBook {
 public:
  explicit AddressBook(const std::vector<Entry>& entries = {});

  // Returns an empty text when the entry may be stored, else why not (Korean,
  // shown on error pages): empty name, protocol other than "SMB"/"FTP".
  static std::string check(const Entry& entry);

  const std::vector<Record>& records() const { return records_; }
  std::vector<Entry> entries() const;
  const Record* find(int id) const;

  // Appends and returns the new id. Throws std::invalid_argument when check()
  // refuses the entry.
  int add(const Entry& entry);
  // Replaces the folder destination. False when no entry has this id.
  bool set_folder(int id, const std::string& protocol, const std::string& server,
                  const std::string& path);
  // False when no entry has this id.
  bool remove(int id);

 private:
  std::vector<Record> records_;
  int next_id_ = 1;
};

}  // namespace printer_sim
