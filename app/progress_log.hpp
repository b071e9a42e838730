#pragma once
// The progress log: every message becomes one time-stamped line on standard
// output and at the end of the window's read-only log view.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

#include <QPlainTextEdit>
#include <QPointer>

#include "automation/log.hpp"

namespace app {

class UILogger final : public automation::Log {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Does not own `view`; the view may be destroyed before the logger, which
  // then writes standard output only. `clock` and `out` are for tests.
  explicit UILogger(QPlainTextEdit* view, Clock clock = &std::chrono::system_clock::now);
  UILogger(QPlainTextEdit* view, Clock clock, std::ostream& out);

  // Writes "[HH:MM:SS] message" and a line break to standard output (UTF-8, no
  // explicit flush), then appends the same line to the view, scrolls to the
  // end, leaves the view read-only and lets Qt run its pending redraws and
  // re-layouts without handling any user input. Call on the GUI thread only.
  // Never throws; a failure with the view is swallowed.
  void log(const std::string& message) override;

  // The log's redraw step: lets Qt run its pending redraws and re-layouts
  // without handling any user input. A run that blocks the GUI thread calls
  // it while it waits, so that the window never looks hung. Does nothing
  // once the program is told to stop (stop_request.hpp). GUI thread only.
  static void redraw() noexcept;

 private:
  void write_out(const std::string& line) noexcept;
  void append_to_view(const std::string& line) noexcept;

  QPointer<QPlainTextEdit> view_;
  Clock clock_;
  std::ostream& out_;
};

}  // namespace app
