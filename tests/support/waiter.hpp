#pragma once
// A condition another thread brings about that nobody can signal (a
// simulator's state, a process's life): re-checked every few milliseconds
// until it holds, the deadline passes, or cancel() is called. Header-only.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace test_support {

class Waiter {
 public:
  // True when `condition` held; false on the deadline or cancel().
  bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (cancelled_) return false;
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(2), [this] { return cancelled_; });
    }
  }

  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
};

}  // namespace test_support
