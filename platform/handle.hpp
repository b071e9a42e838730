#pragma once
// Ownership of one Windows handle. Windows only. The handle is held as the
// void* that HANDLE is, so that this header needs no <windows.h>.
namespace platform {

class Handle {
 public:
  explicit Handle(void* handle = nullptr) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  void* get() const { return handle_; }
  // Neither null nor INVALID_HANDLE_VALUE.
  bool valid() const;
  // Gives the handle up without closing it.
  void* release() {
    void* handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  // Closes the handle held, if valid, and takes `handle`. Never throws.
  void reset(void* handle = nullptr);

 private:
  void* handle_;
};

}  // namespace platform
