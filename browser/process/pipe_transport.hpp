#pragma once
// The two pipes to the browser: one it reads commands from, one it writes
// replies and events to.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

namespace browser::detail {

class PipeTransport {
 public:
  virtual ~PipeTransport() = default;
  // Writes every byte. Throws Error if the browser's end is closed, or if the
  // browser has not taken them all by the deadline (it stopped reading); the
  // stream may then hold part of them and is unusable.
  virtual void write(std::string_view bytes, std::chrono::steady_clock::time_point deadline) = 0;
  // Blocks until bytes arrive. Returns 0 at the end of the stream, on a read
  // error, or once interrupt() has been called.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Makes a blocked read() return 0, now and from then on. Thread-safe.
  virtual void interrupt() noexcept = 0;
};

// The transport over the two pipe ends that a launch hands the browser.
#ifdef _WIN32
// Takes ownership of both handles.
std::unique_ptr<PipeTransport> make_windows_pipe_transport(void* write_handle, void* read_handle);
#else
// Takes ownership of both descriptors.
std::unique_ptr<PipeTransport> make_posix_pipe_transport(int write_fd, int read_fd);
#endif

}  // namespace browser::detail
