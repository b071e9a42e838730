#pragma once
// An in-memory browser end of the pipe: the test pushes what the browser
// "sends", and may answer what it is sent from a write hook.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "browser/process/pipe_transport.hpp"

class FakeTransport : public browser::detail::PipeTransport {
 public:
  using WriteHook = std::function<void(std::string_view bytes)>;

  // Called with each write, on the writing thread, before write() returns;
  // it may push() answers. Set it before the connection writes.
  void on_write(WriteHook hook) { hook_ = std::move(hook); }

  void write(std::string_view bytes, std::chrono::steady_clock::time_point) override {
    {
      std::lock_guard lock(mutex_);
      written_.append(bytes);
    }
    if (hook_) hook_(bytes);
  }
  std::size_t read(char* buffer, std::size_t size) override {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !incoming_.empty() || ended_; });
    if (incoming_.empty()) return 0;
    auto& front = incoming_.front();
    const auto n = std::min(size, front.size() - offset_);
    std::copy_n(front.data() + offset_, n, buffer);
    offset_ += n;
    if (offset_ == front.size()) {
      incoming_.pop_front();
      offset_ = 0;
    }
    return n;
  }
  void interrupt() noexcept override { end(); }
  void push(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    incoming_.push_back(bytes);
    ready_.notify_all();
  }
  // The browser's end closes: what was pushed is still read, then the end.
  void end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> incoming_;
  std::size_t offset_ = 0;
  std::string written_;
  bool ended_ = false;
  WriteHook hook_;
};
