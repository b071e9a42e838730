#include "platform/windows_api.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "browser/errors.hpp"
#include "browser/process/pipe_transport.hpp"

namespace browser::detail {
namespace {

class WindowsPipeTransport final : public PipeTransport {
 public:
  WindowsPipeTransport(HANDLE write_handle, HANDLE read_handle)
      : write_(write_handle), read_(read_handle) {}
  ~WindowsPipeTransport() override {
    CloseHandle(write_);
    CloseHandle(read_);
    if (reader_thread_) CloseHandle(reader_thread_);
  }

  void write(std::string_view bytes, std::chrono::steady_clock::time_point deadline) override {
    // An anonymous pipe only writes synchronously: a timer cancels the
    // write of a browser that stopped reading once the deadline passes.
    HANDLE thread = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
      throw Error("cannot write to the browser: error " + std::to_string(GetLastError()));
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    HANDLE timer = nullptr;
    const BOOL armed = CreateTimerQueueTimer(
        &timer, nullptr,
        [](PVOID writer, BOOLEAN) { CancelSynchronousIo(static_cast<HANDLE>(writer)); }, thread,
        static_cast<DWORD>(std::max<long long>(left.count(), 1)), 0, WT_EXECUTEONLYONCE);
    DWORD error = 0;
    while (!bytes.empty() && error == 0) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
      if (!WriteFile(write_, bytes.data(), chunk, &written, nullptr)) error = GetLastError();
      bytes.remove_prefix(written);
    }
    // Waits for a callback under way, so that no late cancellation can hit
    // this thread's next I/O.
    if (armed) DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
    CloseHandle(thread);
    if (error == ERROR_OPERATION_ABORTED) throw Error("the browser stopped reading commands");
    if (error != 0) throw Error("cannot write to the browser: error " + std::to_string(error));
  }

  std::size_t read(char* buffer, std::size_t size) override {
    remember_reader_thread();
    reading_ = true;
    if (interrupted_) {
      reading_ = false;
      return 0;
    }
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
    const BOOL ok = ReadFile(read_, buffer, chunk, &got, nullptr);
    reading_ = false;
    return ok && !interrupted_ ? got : 0;
  }

  void interrupt() noexcept override {
    interrupted_ = true;
    std::lock_guard lock(thread_mutex_);
    if (!reader_thread_) return;
    // Either the reader sees the flag before it reads, or we see it reading.
    // A cancellation that comes just before its ReadFile starts is lost, so
    // cancel until the read has returned.
    while (reading_) {
      CancelSynchronousIo(reader_thread_);
      if (reading_) Sleep(1);
    }
  }

 private:
  void remember_reader_thread() {
    std::lock_guard lock(thread_mutex_);
    if (reader_thread_) return;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &reader_thread_,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
  }

  HANDLE write_;
  HANDLE read_;
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> reading_{false};
  std::mutex thread_mutex_;
  HANDLE reader_thread_ = nullptr;
};

}  // namespace

std::unique_ptr<PipeTransport> make_windows_pipe_transport(void* write_handle, void* read_handle) {
  return std::make_unique<WindowsPipeTransport>(static_cast<HANDLE>(write_handle),
                                                static_cast<HANDLE>(read_handle));
}

}  // namespace browser::detail
