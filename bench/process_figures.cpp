/*
 * Takes CPU time and peak memory from getrusage, and the current figures from /proc/self, where
 * each call reads afresh and nothing is cached.
 */
#include "bench/process_figures.hpp"

#include <dirent.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace bench {

namespace {

long status_field(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    // For "VmRSS:   1234 kB" the key read includes the colon, and the extraction below stops at
    // 1234, leaving the unit.
    if (key == name + ":") {
      long value = -1;
      status >> value;
      return value;
    }
    // Drops the rest of the line, so the next word read is again a key.
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

}  // namespace

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    // 1 s and 250000 us give 1250.0 ms.
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long rss_kb() {
  return status_field("VmRSS");
}

int open_fd_count() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the directory stream's own descriptor
}

int thread_count() {
  return static_cast<int>(status_field("Threads"));
}

}  // namespace bench
