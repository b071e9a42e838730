#include "app/main_window.hpp"

#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/char_width.hpp"
#include "app/stop_request.hpp"
#include "automation/action_run.hpp"
#include "automation/printer_certificate.hpp"
#include "automation/run_inputs.hpp"
#include "automation/stopped_run.hpp"
#include "browser/errors.hpp"
#include "text/white_space.hpp"

namespace app {
namespace {

constexpr int kLogLines = 12;

QString from_utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A grid cell whose widget keeps `left`/`right` (and `top`/`bottom`) pixels of
// free space around it, as the layout's own spacing is zero.
QHBoxLayout* padded(QWidget* widget, int left, int right, int top = 0, int bottom = 0,
                    Qt::Alignment alignment = {}) {
  auto* cell = new QHBoxLayout;
  cell->setContentsMargins(left, top, right, bottom);
  cell->setSpacing(0);
  cell->addWidget(widget, 0, alignment);
  return cell;
}

QGridLayout* bare_grid(QWidget* owner, int padding) {
  auto* grid = new QGridLayout(owner);
  grid->setContentsMargins(padding, padding, padding, padding);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  return grid;
}

// The look-ups report no errors of their own but one (a socket that cannot be
// created); at start-up that leaves the field empty rather than no window.
std::string local_ip_or_empty(const WindowServices& services) {
  try {
    return services.get_local_ip ? services.get_local_ip() : std::string();
  } catch (...) {
    return {};
  }
}

}  // namespace

App::App(WindowServices services, QWidget* parent)
    : QWidget(parent),
      log_text(new LogView(kLogLines, this)),
      logger(log_text),
      services_(std::move(services)) {
  // A run blocks this thread for up to a minute without a log line; the
  // log's redraw step while it waits keeps the window drawn and answering.
  services_.run_options.idle_hook = &UILogger::redraw;
  if (services_.boxes) {
    boxes_ = services_.boxes.get();
  } else {
    own_boxes_ = std::make_unique<ModalMessageBoxes>(this);
    boxes_ = own_boxes_.get();
  }

  log_text->setObjectName(QStringLiteral("log_text"));
  setWindowTitle(QStringLiteral("Tavemir"));
  resize(860, 640);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(build_top_bar());
  // Both boxes keep 10 pixels of margin on every side; margins of neighbours
  // add up, as between the two boxes.
  auto* boxes = new QVBoxLayout;
  boxes->setContentsMargins(10, 10, 10, 10);
  boxes->setSpacing(20);
  boxes->addWidget(build_settings_box());
  boxes->addWidget(build_log_box(), 1);
  column->addLayout(boxes, 1);
  column->addWidget(build_bottom_bar());

  // The printer list and the detected address stay the first two lines; why
  // the list fell back follows them.
  const QString lookup_failure = refresh_ip_choices();
  log(automation::local_ip_line(server_ip_var->text().toStdString()));
  log_lookup_failure(lookup_failure);
  set_keyboard_order();
}

App::~App() = default;

QWidget* App::build_top_bar() {
  auto* bar = new QFrame(this);
  auto* grid = bare_grid(bar, 10);

  ip_cb = new QComboBox(bar);
  ip_cb->setObjectName(QStringLiteral("ip_cb"));
  ip_cb->setEditable(false);
  set_width_in_chars(ip_cb, 24);
  // A kept address that is no longer offered is shown as the placeholder; it
  // must not look like a hint.
  QPalette palette = ip_cb->palette();
  palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
  ip_cb->setPalette(palette);

  auto* refresh = new QPushButton(QStringLiteral("IP 새로고침"), bar);
  connect(refresh, &QPushButton::clicked, this, [this] { refresh_ips(); });
  refresh_button_ = refresh;

  admin_id_var = new QLineEdit(QStringLiteral("admin"), bar);
  admin_id_var->setObjectName(QStringLiteral("admin_id_var"));
  set_width_in_chars(admin_id_var, 12);

  admin_pw_var = new QLineEdit(bar);
  admin_pw_var->setObjectName(QStringLiteral("admin_pw_var"));
  admin_pw_var->setEchoMode(QLineEdit::Password);
  // Qt's own mask character depends on the style (a bullet in most); the
  // operator is used to "*".
  admin_pw_var->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  set_width_in_chars(admin_pw_var, 12);

  grid->addWidget(new QLabel(QStringLiteral("프린터 IP"), bar), 0, 0, Qt::AlignLeft);
  grid->addLayout(padded(ip_cb, 8, 8, 0, 0, Qt::AlignLeft), 0, 1);
  grid->addLayout(padded(refresh, 6, 6), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("관리자 ID"), bar), 0, 3, Qt::AlignLeft);
  grid->addLayout(padded(admin_id_var, 6, 6), 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("관리자 PW"), bar), 0, 5, Qt::AlignLeft);
  grid->addLayout(padded(admin_pw_var, 6, 6), 0, 6);
  grid->setColumnStretch(7, 1);
  return bar;
}

QWidget* App::build_settings_box() {
  auto* box = new QGroupBox(QStringLiteral("설정"), this);
  auto* grid = bare_grid(box, 10);

  target_name_var = new QLineEdit(box);
  target_name_var->setObjectName(QStringLiteral("target_name_var"));
  set_width_in_chars(target_name_var, 30);

  server_ip_var = new QLineEdit(box);
  server_ip_var->setObjectName(QStringLiteral("server_ip_var"));
  set_width_in_chars(server_ip_var, 30);
  server_ip_var->setText(QString::fromStdString(local_ip_or_empty(services_)));

  auto* reload = new QPushButton(QStringLiteral("내 IP 다시읽기"), box);
  connect(reload, &QPushButton::clicked, this, [this] { reload_local_ip(); });
  reload_button_ = reload;

  grid->addLayout(padded(new QLabel(QStringLiteral("대상 이름"), box), 0, 0, 4, 4), 0, 0,
                  Qt::AlignLeft);
  grid->addWidget(target_name_var, 0, 1, Qt::AlignLeft);
  grid->addLayout(
      padded(new QLabel(QStringLiteral("서버 IP(수정값) - 내 PC IP 기본"), box), 0, 0, 4, 4), 1, 0,
      Qt::AlignLeft);
  grid->addWidget(server_ip_var, 1, 1, Qt::AlignLeft);
  grid->addLayout(padded(reload, 6, 6), 1, 2);
  grid->setColumnStretch(3, 1);
  return box;
}

QWidget* App::build_log_box() {
  auto* box = new QGroupBox(QStringLiteral("콘솔(진행/에러 로그)"), this);
  auto* inside = new QHBoxLayout(box);
  inside->setContentsMargins(10, 10, 10, 10);
  inside->setSpacing(0);
  // The view carries its own vertical scroll bar, always shown, full height.
  inside->addWidget(log_text);
  return box;
}

QWidget* App::build_bottom_bar() {
  auto* bar = new QFrame(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(0);

  headful_var = new QCheckBox(QStringLiteral("브라우저 표시(Headful)"), bar);
  headful_var->setObjectName(QStringLiteral("headful_var"));
  headful_var->setChecked(true);

  auto* middle = new QFrame(bar);
  auto* centred = new QHBoxLayout(middle);
  centred->setContentsMargins(0, 0, 0, 0);
  auto* update = new QPushButton(QStringLiteral("서버이름만 수정"), middle);
  set_width_in_chars(update, 18);
  centred->addWidget(update, 0, Qt::AlignCenter);
  connect(update, &QPushButton::clicked, this, [this] { on_update(); });
  update_button_ = update;

  auto* remove = new QPushButton(QStringLiteral("삭제"), bar);
  set_width_in_chars(remove, 10);
  connect(remove, &QPushButton::clicked, this, [this] { on_delete(); });
  delete_button_ = remove;

  row->addWidget(headful_var);
  row->addWidget(middle, 1);
  row->addWidget(remove);
  return bar;
}

QString App::printer_ip_var() const {
  return ip_cb->currentIndex() >= 0 ? ip_cb->currentText() : ip_cb->placeholderText();
}

void App::show_printer_ip(const QString& address) {
  const int index = ip_cb->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
  ip_cb->setPlaceholderText(index >= 0 ? QString() : address);
  ip_cb->setCurrentIndex(index);
}

void App::refresh_ips() {
  log_lookup_failure(refresh_ip_choices());
}

QString App::refresh_ip_choices() {
  host::PortQuery query;
  try {
    if (services_.get_installed_printer_ips) query = services_.get_installed_printer_ips();
  } catch (const std::exception& e) {
    query = {};
    query.failure = e.what();
  } catch (...) {
    query = {};
    query.failure = automation::kUnknownErrorText;
  }
  std::vector<std::string>& ips = query.addresses;
  if (ips.empty()) ips.emplace_back(kFallbackPrinterIp);

  QString chosen = printer_ip_var();
  ip_cb->clear();
  for (const auto& ip : ips) ip_cb->addItem(QString::fromStdString(ip));
  if (chosen.isEmpty()) chosen = QString::fromStdString(ips.front());
  show_printer_ip(chosen);

  log(automation::printer_list_line(ips));
  return QString::fromStdString(query.failure);
}

void App::log_lookup_failure(const QString& failure) {
  // A look-up that ran and found nothing is no failure and says nothing.
  if (!failure.isEmpty()) log(automation::port_query_failure_line(failure.toStdString()));
}

void App::set_keyboard_order() {
  // Reading order, left to right and top to bottom; the log view is left out
  // (it takes focus by a click only, for selecting and copying).
  const QList<QWidget*> order = {ip_cb,           refresh_button_, admin_id_var,   admin_pw_var,
                                 target_name_var, server_ip_var,   reload_button_, headful_var,
                                 update_button_,  delete_button_};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  ip_cb->setFocus(Qt::OtherFocusReason);
}

void App::reload_local_ip() {
  std::string address;
  try {
    address = services_.get_local_ip ? services_.get_local_ip() : std::string();
  } catch (const std::exception& e) {
    boxes_->error(QString::fromUtf8(automation::kErrorTitle), QString::fromStdString(e.what()));
    return;
  } catch (...) {
    boxes_->error(QString::fromUtf8(automation::kErrorTitle),
                  QString::fromUtf8(automation::kUnknownErrorText));
    return;
  }
  server_ip_var->setText(QString::fromStdString(address));
  log((QStringLiteral("내 IP 다시 읽음: ") + server_ip_var->text()).toStdString());
}

std::optional<CommonInputs> App::_common() {
  CommonInputs inputs;
  inputs.printer_ip = text_rule::trim_white_space(printer_ip_var().toStdString());
  inputs.admin_id = text_rule::trim_white_space(admin_id_var->text().toStdString());
  inputs.admin_pw = admin_pw_var->text().toStdString();
  inputs.target_name = text_rule::trim_white_space(target_name_var->text().toStdString());
  inputs.headful = headful_var->isChecked();

  const char* failure = inputs.printer_ip.empty()    ? automation::kNoPrinterText
                        : inputs.admin_id.empty()    ? automation::kNoAdminIdText
                        : inputs.target_name.empty() ? automation::kNoTargetText
                                                     : nullptr;
  if (failure == nullptr) return inputs;
  boxes_->error(QString::fromUtf8(automation::kErrorTitle), QString::fromUtf8(failure));
  return std::nullopt;
}

void App::on_update() {
  const std::optional<CommonInputs> inputs = _common();
  if (!inputs) return;
  const std::optional<std::string> server_ip =
      automation::checked_server_ip(server_ip_var->text().toStdString());
  if (!server_ip) {
    boxes_->error(QString::fromUtf8(automation::kErrorTitle),
                  QString::fromUtf8(automation::kBadServerIpText));
    return;
  }
  run_and_report(automation::RunKind::kUpdate, *inputs, *server_ip,
                 QStringLiteral("서버 이름 수정 완료(로그아웃 포함)"));
}

void App::on_delete() {
  const std::optional<CommonInputs> inputs = _common();
  if (!inputs) return;
  const QString question = QString::fromStdString(automation::delete_question(inputs->target_name));
  if (!boxes_->ask_yes_no(QStringLiteral("삭제 확인"), question)) return;
  run_and_report(automation::RunKind::kDelete, *inputs, std::string(),
                 QStringLiteral("삭제 완료(로그아웃 포함)"));
}

void App::run_and_report(automation::RunKind kind, const CommonInputs& inputs,
                         const std::string& new_server_ip, const QString& success_text) {
  const std::vector<std::string> header =
      automation::header_lines(kind, inputs.printer_ip, inputs.target_name, new_server_ip);
  const std::string action = kind == automation::RunKind::kUpdate ? "update" : "delete";
  const std::string success_line = automation::success_line(kind);
  // What the operator trusted for this run, once asked: nothing outlives it.
  std::vector<std::string> trusted;
  for (;;) {
    // Told to stop while a box was open: no new run.
    if (stop_request() != nullptr) return;
    for (const std::string& line : header) log(line);
    // Set once the run has failed: with what, and whether it ran out of time.
    std::optional<std::string> error_text;
    bool timed_out = false;
    std::optional<automation::UntrustedCertificate> untrusted;
    // Where a stop request met the run: "done" comes on every way out.
    std::string phase;
    automation::RunOptions options = services_.run_options;
    options.on_phase = [&phase, &given = services_.run_options.on_phase](const char* name) {
      if (std::string_view(name) != "done") phase = name;
      if (given) given(name);
    };
    options.trusted_certificates.insert(options.trusted_certificates.end(), trusted.begin(),
                                        trusted.end());
    running_ = true;
    try {
      automation::run_action(inputs.printer_ip, inputs.admin_id, inputs.admin_pw, action,
                             inputs.target_name, new_server_ip, inputs.headful, logger, options);
    } catch (const browser::TimeoutError& e) {
      timed_out = true;
      error_text = e.what();
    } catch (const automation::UntrustedCertificate& e) {
      untrusted = e;
      error_text = e.what();
    } catch (const std::exception& e) {
      error_text = e.what();
    } catch (...) {
      error_text = automation::kUnknownErrorText;
    }
    running_ = false;
    if (const char* stop = stop_request()) {
      // The run's browser was ended under it, whatever the run reported; a
      // box would wait for a person who asked to stop.
      if (!error_text && phase == "close") {
        log(success_line);
      } else {
        log(automation::stopped_run_line(stop, phase));
      }
      QCoreApplication::exit(stop_exit_status());
      return;
    }
    if (!error_text) {
      log(success_line);
      boxes_->info(QStringLiteral("완료"), success_text);
    } else {
      log(automation::failure_line(timed_out, *error_text));
      // Asked once a run: a certificate that fails again once trusted is
      // an error like any other.
      if (untrusted && trusted.empty() && !close_requested_) {
        const QString question =
            QStringLiteral("이 프린터의 인증서를 이번 실행에서만 신뢰할까요?\n\n") +
            QString::fromStdString(untrusted->host()) + QStringLiteral("\nSHA-256: ") +
            QString::fromStdString(untrusted->fingerprint());
        if (boxes_->ask_yes_no(QStringLiteral("인증서 확인"), question)) {
          trusted.push_back(untrusted->fingerprint());
          continue;
        }
      } else {
        boxes_->error(from_utf8(automation::failure_title(timed_out)),
                      QString::fromStdString(*error_text));
      }
    }
    break;
  }
  if (close_requested_) {
    close_requested_ = false;
    close();
  }
}

void App::on_stop_request() {
  if (!running_) QCoreApplication::exit(stop_exit_status());
}

void App::closeEvent(QCloseEvent* event) {
  // The log's redraws during a run let the window manager's close request
  // through (it is not user input to Qt); the run must not lose its window.
  if (running_) {
    close_requested_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void App::log(const std::string& message) {
  // Error texts may carry a printer's bytes: standard output gets the same
  // valid UTF-8 as the view (a stray byte becomes U+FFFD).
  logger.log(QString::fromStdString(message).toStdString());
}

}  // namespace app
