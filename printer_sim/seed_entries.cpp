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
