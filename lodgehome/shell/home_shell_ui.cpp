#include "lodgehome/shell/home_shell_ui.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/shell/small_form.h"
#include "common/shell/u_dx.h"
#include "common/shell/ukzt.h"
#include "common/shell/uwelcome.h"
#include "common/billing/readings/meter_forms_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/billing/payment/usf1_ui.h"
#include "common/billing/fees/u_pljs_ui.h"
#include "common/billing/commands/ucwjz_ui.h"
#include "common/billing/checkin/urz1_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/checkout/usftf1_ui.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/clients/ascidnum.h"
#include "common/clients/clients_forms_ui.h"
#include "common/clients/uga_ui.h"
#include "common/houses/ubaseinfo1_ui.h"
#include "common/reports/uqry_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/reports/uylfx_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/engine/home_functions.h"
#include "lodgehome/engine/home_repair.h"
#include "lodgehome/shell/home_houses_ui.h"
#include "lodgehome/online/online_session.h"
#include "lodgehome/windows/ubfy_cw_ui.h"
#include "lodgehome/windows/usel_fw_cw_ui.h"
#include "lodgehome/online/ufw_web_ui.h"
#include "lodgehome/shell/usystem2_ui.h"
#include "lodgehome/stats/ustat_ysss_ui.h"
#include "platform/ui/dialogs.h"
#include "common/engine/settings.h"

namespace home {

HomeShell::HomeShell(THomeDM& dm, Tclass_ctr_form& dispatcher)
    : dm_(dm),
      ctr_(dispatcher),
      functions_{dm.state.CurrentFunctionCode, dm.state.PreviousFunctionCode, dm.state.CurrentFunctionTitle} {
  ctr_.SetState(&functions_);
  // The check-in lets parking spaces chosen in lodgehome's picker.
  TfrmRz::SetSpacePicker([](DataModule& dm, QWidget* parent) {
    TfrmSel_fw_cw picker(dm, parent);
    ui::showModal(&picker);
  });
  ctr_.SetStatusSink([this](const QString& t) { window_.SetStatusText(0, t); });
  for (const auto& [action, title] : TitleOverrides()) ctr_.SetTitleOverride(action, title);
  ctr_.BindActions(&window_);

  // The shared form modules lodgehome carries; a code whose window comes later says so.
  RegisterSmallForm(ctr_, [this] { return SmallFormContextOf(dm_); });
  RegisterWelcomeForm(ctr_, &functions_, &dm_.cdsCs);
  TfrmDx::Register(ctr_, dm_);
  RegisterKztForm(ctr_, dm_);
  RegisterSystem2Form(ctr_, dm_);
  TfrmKzt::SetHomeRepair([](db::Connection& c, TidyProgress& bars) -> QString {
    bars.stageRange(6);
    bars.stagePosition(0);
    HomeRepairProgress progress{[&bars](int stage) { bars.stagePosition(stage); },
                                [&bars](int done, int total) {
                                  if (done == 1) bars.rowRange(total);
                                  bars.rowPosition(done);
                                  bars.rowDone();
                                }};
    const HomeRepairResult r = RunHomeRepair(c, progress);
    if (r.ok()) return {};
    return QStringLiteral("数据整理在第%1步（%2）停止：%3\n前面的步骤已完成，后面的步骤未执行。")
        .arg(r.failedStage)
        .arg(r.stageName, r.error);
  });
  RegisterCwjzForm(ctr_);
  RegisterBaseinfo1Form(ctr_, dm_);
  RegisterReportForms(ctr_, dm_);
  RegisterProfitAnalysisForm(ctr_, dm_);
  RegisterHomeStatForms(ctr_, dm_);
  RegisterStatMxForm(ctr_, dm_, dm_.appSettings());
  window_.SetDirectCommand(QStringLiteral("toolbtn_hmd"), [this] {
    TfrmStat_ysss stats(dm_);
    ui::showModal(&stats);
  });
  RegisterHomeHouseWindows(ctr_, dm_, {}, &window_);
  // 客户资料 (13) and 信息综合查询 (1).
  RegisterClientForms(ctr_, dm_);
  // 入住纠正 (26) and 退房信息纠正 (87) of the shared windows, as lodgehome's variants.
  RegisterCheckinRecordForms(ctr_, dm_);
  RegisterCheckoutRecordsForm(ctr_, dm_);
  // 租户交钱 (28), the cashier on the open bill, and the payment window after settling a house.
  RegisterPaymentForm(ctr_, dm_);
  RegisterCashierForm(ctr_, dm_);
  InstallPaymentWindowOpener(ctr_, dm_);
  // 收费数据纠正 (112), the extra fees and the ledger's parking-fee records.
  RegisterPaidBillsForm(ctr_, dm_);
  RegisterExtraFeeWindows(ctr_, dm_);
  RegisterParkingFeeForm(ctr_, dm_);
  // 每月抄表 (27), 批量抄表 (9), and the ledger's batch approval.
  RegisterHomeMeterReadingForms(ctr_, dm_);
  RegisterBatchApprovalForm(ctr_, dm_);
  ctr_.RegisterCommand(41, [this] {
    const auto children = window_.MdiArea()->subWindowList();
    for (QMdiSubWindow* child : children) child->close();
    window_.close();
  });
  ctr_.RegisterCommand(68, [this] {
    // Until the role's home window is built the main window stays as it is, without a message at
    // every login.
    if (!home_) return;
    // The home window's editing controls answer to this code.
    dm_.state.CurrentFunctionCode = 68;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(home_->parentWidget())) {
      sub->showMaximized();
      window_.MdiArea()->setActiveSubWindow(sub);
    }
  });
  // 公安局专用: the police query window.
  window_.SetDirectCommand(QStringLiteral("ToolButton18"), [this] {
    TfrmGa police(dm_);
    ui::showModal(&police);
  });
  // 闲置房推广 needs the online service; SetOnlineSession binds it.
  window_.SetDirectCommand(QStringLiteral("ToolButton15"), [this] {
    if (QToolButton* b = window_.Button(QStringLiteral("ToolButton15"))) ShowNotAvailable(b->text());
  });
}

HomeShell::~HomeShell() {
  SetPaymentWindowOpener({});
  ctr_.SetState(nullptr);
  ctr_.SetStatusSink({});
}

void HomeShell::createHomeWindow() {
  const int role = dm_.state.LoginRole;
  if (role == int(LoginRole::Administrator)) alarms_ = HomeAlarmCounts(*dm_.connection());
  if (home_ || !homeFactory_) return;
  QWidget* w = homeFactory_(role);
  if (!w) return;
  home_ = w;
  QMdiSubWindow* sub = window_.MdiArea()->addSubWindow(w);
  sub->showMaximized();
}

void HomeShell::SetOnlineSession(OnlineSession* session) {
  online_ = session;
  AttachOnlineSession(dm_, session);
  window_.SetTimerHandler([this] {
    if (online_ && dm_.connection() && !online_->TimerTick(*dm_.connection())) window_.Timer1()->stop();
  });
  window_.SetDirectCommand(QStringLiteral("ToolButton15"), [this] {
    if (!online_) return;
    TfrmFw_web promotion(dm_, online_->service());
    ui::showModal(&promotion);
  });
  // Runs while the window is destroyed, after this shell: it keeps the session itself.
  window_.SetDestroyHandler([session] {
    if (session) session->Close();
  });
}

TLoadForm::Hooks HomeShell::loginHooks() {
  TLoadForm::Hooks h;
  h.setCaption = [this](const QString& caption) { window_.setWindowTitle(caption); };
  h.createHomeWindow = [this] { createHomeWindow(); };
  h.setStatus = [this](int panel, const QString& text) { window_.SetStatusText(panel, text); };
  h.fetchServiceSettings = [this](const QString& account, const QString& password) {
    if (!online_) return;
    // The run goes on without the online features; the status bar says so, once, until a
    // later try of the login reaches the service.
    const bool reached = LoginToService(dm_, *online_, account, password);
    window_.SetServiceNote(reached ? QString() : kServiceUnreachableNote);
  };
  return h;
}

void HomeShell::StartRun() {
  window_.ToolBar()->setVisible(dm_.toolbarVisible);
  window_.ApplyToolbarRights(dm_.toolbarEnabled);
  LoadRegionCodeFile(AppDir() + QStringLiteral("regioncode.dat"));
  window_.StartButton()->click();
  window_.Timer1()->start();
  window_.SetButtonVisible(QStringLiteral("ToolButton15"), true);
}

}  // namespace home
