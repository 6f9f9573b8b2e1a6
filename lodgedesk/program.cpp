#include "lodgedesk/program.h"

#include <tuple>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <optional>
#include <QToolBar>

#include "common/engine/backup.h"
#include "common/clients/ascidnum.h"
#include "common/clients/clients_forms_ui.h"
#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/commands/ucwfx_ui.h"
#include "common/billing/commands/ucwjz_ui.h"
#include "common/billing/fees/upldr_ui.h"
#include "common/billing/fees/u_pljs_ui.h"
#include "common/billing/fees/ubfy1_ui.h"
#include "common/billing/readings/meter_forms_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/checkout/usftf1_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "common/engine/form_codes.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "common/engine/snapshot.h"
#include "common/houses/ubaseinfo1_ui.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/reports/uqry_ui.h"
#include "common/reports/ustat_mx3_1_ui.h"
#include "common/reports/ustat_mx3_ui.h"
#include "common/reports/ustat_mx_ui.h"
#include "common/reports/house_overview.h"
#include "common/reports/analysis_forms_ui.h"
#include "common/reports/uylfx_ui.h"
#include "platform/core/clock.h"
#include "common/houses/u_df_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/houses/uyskbg_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/print_environment.h"
#include "lodgedesk/shell/sjql.h"
#include "common/shell/small_form.h"
#include "lodgedesk/shell/small_form_dm.h"
#include "common/shell/uhelp.h"
#include "common/shell/ukzt.h"
#include "lodgedesk/shell/uload.h"
#include "lodgedesk/shell/umain.h"
#include "lodgedesk/shell/umain_tp.h"
#include "lodgedesk/shell/rentdue_tab.h"
#include "common/shell/u_dx.h"
#include "cs_library/csAllClass.h"
#include <QTabWidget>
#include "lodgedesk/shell/usystem2.h"
#include "common/shell/uwelcome.h"
#include "lodgedesk/windows.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/report/default_templates.h"
#include "platform/report/template_editor_ui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program.h"
#include "platform/ui/qt_dialogs.h"

namespace {

// A new installation gets its data file with the settings row, the administrator and the starter
// base data, the default report templates and the region file of ID numbers. An installation that lost its data
// file gets no new one: the login says so and offers to restore a backup. Work files of killed
// restores are removed.
void prepareInstallation() {
  backup::removeStaleWork();
  QString error;
  if (IsNewInstallation(AppDir())) {
    const auto data = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"), &error);
    if (!data || !db::writeStarterData(data->handle(), &error)) ui::info(error);
  }
  report::installDefaultTemplates();
  InstallDefaultFieldNames(AppDir());
  InstallRegionCodeFile();
}

}  // namespace

struct DeskProgram::Parts {
  // The main window as the data module closes it.
  class MainWindowAdapter : public MainWindowApi {
   public:
    explicit MainWindowAdapter(TfrmMain& w) : w_(w) {}
    int childWindowCount() const override { return w_.MdiArea()->subWindowList().size(); }
    void closeChildWindow(int index) override {
      const auto list = w_.MdiArea()->subWindowList();
      if (index >= 0 && index < list.size()) list.at(index)->close();
    }
    void closeMainWindow() override { w_.close(); }

   private:
    TfrmMain& w_;
  };

  ui::Application app;
  std::optional<TDM> dataModule;
  std::optional<TfrmMain> window;
  std::optional<FunctionState> functions;
  std::optional<MainWindowAdapter> adapter;
  std::optional<DmPrintEnvironment> printEnvironment;
  QPointer<TfrmMain_tp> homePage;  // lives for the whole run once created
  TLoadForm::Hooks hooks;

  Parts(int& argc, char** argv) : app(argc, argv) {}
  // The home page reads the data module's datasets: it goes first.
  ~Parts() { delete homePage; }
};

DeskProgram::DeskProgram(int& argc, char** argv, const StepDone& stepDone) : d_(std::make_unique<Parts>(argc, argv)) {
  auto step = [&stepDone](const char* name) {
    if (stepDone) stepDone(name);
  };
  ui::startProgram(d_->app, QStringLiteral("lodgedesk"), TfrmMain::Caption());
  step("application");
  prepareInstallation();
  step("installation files");

  TDM& dataModule = d_->dataModule.emplace();
  DM = &dataModule;
  AppState& state = dataModule.state;
  state.Product = ProductKind::Desk;

  TfrmMain& window = d_->window.emplace();
  FunctionState& functions = d_->functions.emplace(state.CurrentFunctionCode, state.PreviousFunctionCode,
                                                   state.CurrentFunctionTitle);
  Tclass_ctr_form& ctr = *GetCtrForm();
  ctr.SetState(&functions);
  ctr.SetStatusSink([&window](const QString& t) { window.SetStatusText(0, t); });
  BindActions(&ctr, &window);

  Parts::MainWindowAdapter& adapter = d_->adapter.emplace(window);
  ctr.RegisterCommand(41, [&] { dataModule.CloseAllAndExit(adapter); });
  ctr.RegisterCommand(68, [&window] { window.ShowHome(); });
  RegisterWindows(ctr, dataModule, &functions);
  report::setPrintEnvironment(&d_->printEnvironment.emplace(dataModule));
  TfrmKzt::SetOpener(TfrmKzt::Opener::QuickCreate,
                     [&ctr] { ctr.OpenForm(formcode::kQuickImport, QStringLiteral("快速创建资料")); });
  TfrmKzt::SetOpener(TfrmKzt::Opener::TemplateEditor, [] {
    report::Tfrmxgdj editor(false);
    ui::showModal(&editor);
  });
  // The analysis drop-down opens the chart windows by their codes; the support page opens in the browser.
  const std::tuple<const char*, int, const char*> reportButtons[] = {
      {"N1", formcode::kPrepaidYear, "本年预收情况"},
      {"N3", formcode::kClientQuality, "客户优劣分析"},
      {"N5", formcode::kVacantArea, "每月面积闲置率"}};
  for (const auto& [name, code, title] : reportButtons) {
    const QString caption = QString::fromUtf8(title);
    const int form = code;
    window.SetDirectCommand(QString::fromLatin1(name), [&ctr, form, caption] { ctr.OpenForm(form, caption); });
  }
  // The toolbar button of the receivable overview opens the function "收费统计表" (116).
  window.SetDirectCommand(QStringLiteral("ToolButton3"), [&ctr] { ctr.OpenForm(116, QString()); });
  window.SetDirectCommand(QStringLiteral("ToolButton17"),
                          [&dataModule] { OpenSupportPage(dataModule.settings.CompanyWeb); });
  window.SetCloseHandler([&] {
    if (db::Connection* c = dataModule.connection()) snapshot::SaveDailySnapshot(*c);
  });

  step("main window");

  ui::showMainWindow(&window);
  // The updater asks running copies to close before it replaces the program file.
  ui::closeOnTerminateRequest(&window);
  step("main window shown");

  TLoadForm::Hooks& hooks = d_->hooks;
  QPointer<TfrmMain_tp>& homePage = d_->homePage;
  hooks.createHomePage = [&] {
    if (homePage) return;
    homePage = new TfrmMain_tp(dataModule, ctr);
    QMdiSubWindow* sub = window.MdiArea()->addSubWindow(homePage);
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowMinMaxButtonsHint | Qt::WindowTitleHint);
    sub->showMaximized();
    // The rent-due tab: the SMS account from the SMS window's stored fields, then the list.
    auto* rentDue = new RentDueTab;
    homePage->SetRentDueWidget(rentDue);
    QObject::connect(homePage->Pages(), &QTabWidget::currentChanged, rentDue, [rentDue](int index) {
      if (index != TfrmMain_tp::TabRentDue) return;
      auto& files = GetAllClass().FileBase;
      rentDue->setAccount(
          files.ReadIniString(SmsFormStorageFile(), QStringLiteral("TfrmDx"), QStringLiteral("edtCheck_Text")),
          files.ReadIniString(SmsFormStorageFile(), QStringLiteral("TfrmDx"), QStringLiteral("Edit1_Text")));
      rentDue->FillRentDueList(0);
    });
    homePage->SetOpener(QStringLiteral("系统错误智能识别"), [&dataModule] {
      TfrmCwfx checks(dataModule);
      ui::showModal(&checks);
    });
    homePage->SetOpener(QStringLiteral("短信平台"), [&dataModule] {
      Tfrm_dx_pt launcher(dataModule);
      ui::showModal(&launcher);
    });
    homePage->SetOpener(QStringLiteral("房屋信息强行变更"),
                        [&dataModule, homePage] { OpenForcedChange(dataModule, homePage); });
    // From the arrears list: the forced change of the house in the list's current row.
    homePage->SetOpener(QStringLiteral("修改租金有效期"), [&dataModule, homePage] {
      const db::Query& arrears = homePage->cdsQzbj;
      const bool row = arrears.isOpen() && !arrears.isEmpty();
      OpenForcedChange(dataModule, homePage, row ? arrears.asString(QStringLiteral("fw_code")) : QString());
    });
    homePage->SetOpener(QStringLiteral("退房处理"), [&ctr] { ctr.OpenForm(formcode::kCheckout, QStringLiteral("退房处理")); });
    // "切换到租户交钱功能": the payment window with nothing preset.
    homePage->SetOpener(QStringLiteral("租户交钱"), [&ctr, &dataModule] {
      AppState& state = dataModule.state;
      const int before = state.CurrentFunctionCode;
      state.CurrentFunctionCode = 28;
      ctr.OpenForm(28, QStringLiteral("租户交钱"));
      state.CurrentFunctionCode = before;
    });
    // A tenant card's open bill, already the current row of cdsCb, goes straight to the cashier.
    homePage->SetOpener(QStringLiteral("刷卡收费"), [&ctr] { ctr.OpenForm(formcode::kCashier, QStringLiteral("收费")); });
    // The ledger of the arrears row's house over the last year.
    homePage->SetOpener(QStringLiteral("查看详细情况"), [&dataModule, &ctr, homePage] {
      const db::Query& arrears = homePage->cdsQzbj;
      const QDate today = Clock::today();
      TfrmStat_mx ledger(dataModule, dataModule.settings, ctr);
      ledger.dtStart->setDate(overview::OneYearBack(today));
      ledger.dtEnd->setDate(today);
      if (arrears.isOpen() && !arrears.isEmpty()) ledger.edtCheck->setText(arrears.asString(QStringLiteral("fw_code")));
      ui::showModal(&ledger);
    });
    homePage->SetOpener(QStringLiteral("快速创建资料"),
                        [&ctr] { ctr.OpenForm(formcode::kQuickImport, QStringLiteral("快速创建资料")); });
    homePage->SetOpener(QStringLiteral("数据清零"), [&dataModule] {
      TfrmSjql clearing(SjqlContextOf(dataModule));
      ui::showModal(&clearing);
    });
  };
  // The business interface's home page: the year rent-status dashboard.
  hooks.createDashboard = [&] {
    // The dashboard is freed when it closes: "主页" makes it again.
    window.SetHomeMaker([&]() -> QWidget* {
      return ShowDashboardHome(window.MdiArea(), dataModule, dataModule.settings, ctr, dataModule.cdsCb);
    });
    window.ShowHome();
  };
  hooks.setToolbarVisible = [&window](bool v) { window.SetBusinessInterface(!v); };
  hooks.setStatus = [&window](int panel, const QString& t) { window.SetStatusText(panel, t); };
  hooks.showHelp = [] { ShowHelp(7); };
  hooks.terminate = [] {};
  hooks.restoreBackup = [&dataModule] {
    dataModule.Disconnect();
    return RestoreUnusableDataFile();
  };
}

DeskProgram::~DeskProgram() = default;

TDM& DeskProgram::dataModule() { return *d_->dataModule; }

TfrmMain& DeskProgram::window() { return *d_->window; }

TLoadForm::Hooks DeskProgram::loginHooks() { return d_->hooks; }

int DeskProgram::runAfterLogin() {
  // Native places of ID numbers; without the file they stay empty and nothing else changes.
  LoadRegionCodeFile(AppDir() + QStringLiteral("regioncode.dat"));
  d_->window->ApplyLoginCommands(d_->dataModule->loginCommands);
  return RunAfterLogin(*d_->dataModule, *GetCtrForm(), &*d_->functions);
}
