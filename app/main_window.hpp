#pragma once
// The operator's window: printer, credentials, entry name and new server
// address, two commands, and the progress log.
//
// Everything runs on the GUI thread. A command blocks the event loop until its
// run has ended; only the log's redraws happen meanwhile, so no second run can
// start inside the first.
#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "app/log_view.hpp"
#include "app/progress_log.hpp"
#include "app/window_services.hpp"
#include "automation/run_report.hpp"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace app {

// Offered as the only printer when this PC has no printer port with an IPv4
// address.
inline constexpr char kFallbackPrinterIp[] = "192.168.0.100";

// What both commands need, read from the inputs.
struct CommonInputs {
  std::string printer_ip;   // trimmed
  std::string admin_id;     // trimmed
  std::string admin_pw;     // exactly as typed
  std::string target_name;  // trimmed
  bool headful = true;
};

class App : public QWidget {
  Q_OBJECT

 public:
  // Builds the window, fills the printer list and the local address (both
  // look-ups block until they return) and logs both. Does not show it.
  explicit App(WindowServices services = default_window_services(), QWidget* parent = nullptr);
  ~App() override;

  // Replaces the printer choices with this PC's printer addresses (or the
  // fallback address); the chosen address stays, even if no longer offered.
  // Logs the list, then, if the look-up failed, why.
  void refresh_ips();
  // Reads this PC's address again into the server address field.
  void reload_local_ip();
  // The inputs both commands share, or nothing after showing the first failed
  // check in an error box.
  std::optional<CommonInputs> _common();
  // Run the update or the deletion; block until the run has ended. Every
  // failure is logged and shown; none escapes.
  void on_update();
  void on_delete();

  // The chosen printer address as shown in the printer list (possibly one
  // that is no longer among its choices).
  QString printer_ip_var() const;

  // The program was told to stop (stop_request.hpp): between runs, leaves
  // the event loop (a message box's included) at once; during a run, does
  // nothing, as the run leaves it once its browser is gone and its profile
  // removed, with its outcome logged and no box shown.
  void on_stop_request();

  // Adds a line to the progress log (progress_log.hpp), as valid UTF-8.
  void log(const std::string& message);

 protected:
  // Closing the window during a run takes effect once the run has ended and
  // its outcome has been shown, never in the middle of it.
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* build_top_bar();
  QWidget* build_settings_box();
  QWidget* build_log_box();
  QWidget* build_bottom_bar();
  void show_printer_ip(const QString& address);
  // Offers the printer list and logs it; returns why the look-up failed, or
  // an empty text.
  QString refresh_ip_choices();
  void log_lookup_failure(const QString& failure);
  // Tab order in reading order and the first focus on the printer list.
  void set_keyboard_order();
  // Logs the run's header, calls run_action and reports its outcome; never
  // throws. A printer certificate that the run could not verify is offered to
  // the operator by its fingerprint; trusted, the run starts again (header
  // included), trusting that certificate alone, and nothing is kept after.
  void run_and_report(automation::RunKind kind, const CommonInputs& inputs,
                      const std::string& new_server_ip, const QString& success_text);

  // The inputs, named as the operator's guide names them, each widget's
  // object name its member's name. Owned by the window.
  QLineEdit* admin_id_var = nullptr;
  QLineEdit* admin_pw_var = nullptr;
  QLineEdit* target_name_var = nullptr;
  QLineEdit* server_ip_var = nullptr;
  QCheckBox* headful_var = nullptr;
  QComboBox* ip_cb = nullptr;
  LogView* log_text = nullptr;
  UILogger logger;

  QPushButton* refresh_button_ = nullptr;
  QPushButton* reload_button_ = nullptr;
  QPushButton* update_button_ = nullptr;
  QPushButton* delete_button_ = nullptr;
  WindowServices services_;
  std::unique_ptr<MessageBoxes> own_boxes_;
  MessageBoxes* boxes_ = nullptr;
  bool running_ = false;
  bool close_requested_ = false;
};

}  // namespace app
