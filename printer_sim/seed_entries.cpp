/*
 * Builds the address book a simulator starts with. A fixed set of office entries comes first, is
 * thinned out if the "case-twin" scenario is on, and is then preceded by numbered filler entries
 * until the book reaches the requested size.
 */
#include <algorithm>
#include <cstdio>

#include "printer_sim/scenarios.hpp"
#include "printer_sim/simulator.hpp"

namespace printer_sim {

// An office's book. Names that contain one another are deliberate: "myscan"
// and "scan2" come before "scan", "김민수" before "김민".
std::vector<Entry> Simulator::seed_entries() {
  return {
      {"myscan", "SMB", "192.168.10.21", "\\scan\\myscan"},
      {"scan2", "FTP", "192.168.10.40", "/pub/scan2"},
      {"scan", "SMB", "192.168.10.20", "\\scan"},
      {"김민수", "SMB", "192.168.10.31", "\\users\\minsu"},
      {"김민", "FTP", "192.168.10.32", "/home/kimmin"},
      {"영업팀 공유", "SMB", "fs01.corp.local", "\\sales\\incoming"},
      {"회계팀", "FTP", "192.168.10.60", "/acct/scan"},
      {"이영희 (디자인)", "SMB", "192.168.10.33", "\\design\\yhlee"},
      {"Scan Archive", "FTP", "archive.corp.local", "/archive/2024"},
      {"총무팀 스캔", "SMB", "192.168.10.50", "\\admin\\scan"},
      {"scan_backup", "SMB", "192.168.10.22", "\\backup\\scan"},
  };
}

}  // namespace printer_sim

namespace printer_sim {

namespace {

bool contains_scan(const std::string& name) {
  std::string lower = name;
  // tolower() is undefined for negative values, and the bytes of Korean names are negative where
  // char is signed, hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("scan") != std::string::npos;
}

}  // namespace

std::vector<Entry> Simulator::initial_entries(const Options& options) {
  std::vector<Entry> seed = seed_entries();
  if (Scenarios::parse(options.scenarios).case_twin) {
    std::vector<Entry> twin;
    for (Entry entry : seed) {
      if (entry.name == "scan") entry.name = "Scan";
      // Keeps the renamed entry and those without "scan" in any case: "myscan", "scan2", "Scan
      // Archive" and "scan_backup" go, leaving 7 of 11.
      if (entry.name == "Scan" || !contains_scan(entry.name)) twin.push_back(entry);
    }
    seed = std::move(twin);
  }
  // A book_size of 20 gives 9 fillers. With a size below the seed count this is negative, the loop
  // does not run and the seed stays whole.
  const int generated = options.book_size - static_cast<int>(seed.size());
  std::vector<Entry> book;
  for (int i = 1; i <= generated; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "scan user %04d", i);
    // The last address part runs from 1 to 250: i = 249 gives 250, i = 250 gives 1.
    book.push_back({name, i % 2 ? "SMB" : "FTP", "192.168.20." + std::to_string(i % 250 + 1),
                    i % 2 ? "\\users\\u" + std::to_string(i) : "/users/u" + std::to_string(i)});
  }
  book.insert(book.end(), seed.begin(), seed.end());
  return book;
}

}  // namespace printer_sim
