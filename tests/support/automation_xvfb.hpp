#pragma once
// An X display for a test that shows the browser: the one in DISPLAY, or a
// private Xvfb started here (on a free display it picks itself) and ended
// with this object. Linux only.
#include <string>

namespace test_support {

class XDisplay {
 public:
  // Blocks until Xvfb is ready, at most 30 s.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool available() const { return available_; }
  // Why there is no display, when there is none.
  const std::string& reason() const { return reason_; }

 private:
  bool available_ = false;
  std::string reason_;
  long xvfb_pid_ = 0;
};

}  // namespace test_support
