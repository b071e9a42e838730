#pragma once
// Figures of this process, read from the operating system. Linux: the /proc
// readers return -1 where /proc cannot be read. Never throw.

namespace bench {

long peak_rss_kb();   // the largest resident set so far
double cpu_ms();      // user and system CPU time so far, every thread
long rss_kb();        // the resident set now (/proc/self/status VmRSS)
int open_fd_count();  // entries of /proc/self/fd, the reading one excluded
int thread_count();   // /proc/self/status Threads

}  // namespace bench
