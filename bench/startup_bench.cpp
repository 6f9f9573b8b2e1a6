// Start-up of lodgedesk and lodgehome on a large landlord's file (5,000 houses, two years of bills up to this month): the time from the start
// of the program to the login window on the screen, and from 确定 on the login window to the home
// page on the screen, for each interface mode (财务界面: the home page; 业务界面: the year
// dashboard), and for lodgehome from the start to its login window and from 确定 to the home window
// of each role (管理员 the home page with its counters, 员工 the house window, 领导 the
// browse-only house list). Each start is a new process over the same data
// file, as the program starts.
//
//   startup_bench [houses] [runs]
//
// The child run (startup_bench --child DIR MODE LAUNCH_MS) does what the program's main does up
// to the home page and prints "login <ms>" and "home <ms>". With STARTUP_PARTS set, each start
// also prints the time of the connection, the start-up maintenance and the home page alone.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/clients/ascidnum.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/shell/home_windows_ui.h"
#include "common/engine/backup.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "common/reports/ustat_mx3_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/print_environment.h"
#include "lodgedesk/shell/rentdue_tab.h"
#include "lodgedesk/shell/uload.h"
#include "lodgedesk/shell/umain.h"
#include "lodgedesk/shell/umain_tp.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/ui/program.h"
#include "platform/ui/qt_dialogs.h"
#include "large_landlord.h"

namespace {

// Lets the window system show and paint what was just shown.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int child(int argc, char** argv) {
  const qint64 launched = QByteArray(argv[4]).toLongLong();
  const bool business = QByteArray(argv[3]) == "2";
  qputenv("LODGE_HOME", argv[2]);
  const bool parts = qEnvironmentVariableIsSet("STARTUP_PARTS");
  QElapsedTimer step;
  step.start();
  auto part = [&](const char* what) {
    if (parts) std::printf("part %s %lld\n", what, step.restart());
  };
  ui::Application app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgedesk"), TfrmMain::Caption());
  part("application");
  backup::removeStaleWork();
  report::installDefaultTemplates();
  InstallDefaultFieldNames(AppDir());
  InstallRegionCodeFile();
  part("installation files");

  TDM dataModule;
  DM = &dataModule;
  TfrmMain window;
  FunctionState functions{dataModule.state.CurrentFunctionCode, dataModule.state.PreviousFunctionCode,
                          dataModule.state.CurrentFunctionTitle};
  Tclass_ctr_form& ctr = *GetCtrForm();
  ctr.SetState(&functions);
  BindActions(&ctr, &window);
  part("main window");
  DmPrintEnvironment printEnvironment(dataModule);
  report::setPrintEnvironment(&printEnvironment);
  report::TFrmPreView::instance();
  part("preview");
  ui::showMainWindow(&window);
  settle();
  part("main window shown");

  // The same hooks as the program's: the home page with its rent-due tab, or the dashboard.
  TLoadForm::Hooks hooks;
  TfrmMain_tp* homePage = nullptr;
  hooks.createHomePage = [&] {
    homePage = new TfrmMain_tp(dataModule, ctr);
    QMdiSubWindow* sub = window.MdiArea()->addSubWindow(homePage);
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowMinMaxButtonsHint | Qt::WindowTitleHint);
    sub->showMaximized();
    homePage->SetRentDueWidget(new RentDueTab);
  };
  hooks.createDashboard = [&] {
    ShowDashboardHome(window.MdiArea(), dataModule, dataModule.settings, ctr, dataModule.cdsCb);
  };
  hooks.setToolbarVisible = [&window](bool v) { window.ToolBar()->setVisible(v); };
  hooks.setStatus = [&window](int panel, const QString& t) { window.SetStatusText(panel, t); };

  TLoadForm login(dataModule, hooks);
  login.setWindowModality(Qt::ApplicationModal);
  login.show();
  settle();
  part("login window shown");
  // With LODGE_SHOTS naming a folder, pictures of the login window and of the home page.
  const QString shots = qEnvironmentVariable("LODGE_SHOTS");
  if (!shots.isEmpty()) login.grab().save(shots + QStringLiteral("/startup_login.png"));
  const qint64 loginShown = QDateTime::currentMSecsSinceEpoch();
  std::printf("login %lld\n", loginShown - launched);

  QElapsedTimer t;
  if (parts) {
    t.start();
    dataModule.ConnectDatabase(dataModule.settings.ServerIp);
    std::printf("part connect %lld\n", t.elapsed());
    t.restart();
    dataModule.StartupMaintenance();
    std::printf("part maintenance %lld\n", t.elapsed());
    t.restart();
    { TfrmMain_tp page(dataModule, ctr); std::printf("part home page %lld\n", t.elapsed()); }
    dataModule.state.StartupMaintenanceDone = false;
  }
  t.start();
  login.findChild<QRadioButton*>(business ? QStringLiteral("RadioButton2") : QStringLiteral("RadioButton1"))->setChecked(true);
  login.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
  settle();
  const qint64 home = t.elapsed();
  const bool shown = login.isHidden() && window.MdiArea()->subWindowList().size() == 1;
  std::printf("home %lld\n", shown ? home : -1);
  if (!shots.isEmpty())
    window.grab().save(shots + (business ? QStringLiteral("/startup_business.png") : QStringLiteral("/startup_home.png")));
  std::fflush(stdout);
  delete homePage;
  return shown ? 0 : 1;
}

// lodgehome up to the home window of the role (mode 3 管理员, 4 员工, 5 领导), as its main does.
int homeChild(int argc, char** argv) {
  const qint64 launched = QByteArray(argv[4]).toLongLong();
  const int role = QByteArray(argv[3]) == "4" ? 0 : QByteArray(argv[3]) == "5" ? 2 : 1;
  qputenv("LODGE_HOME", argv[2]);
  ui::Application app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgehome"), QStringLiteral("云栖宝(安居版)"));
  report::installDefaultTemplates(nullptr, report::kHomeTemplates);
  InstallDefaultFieldNames(AppDir());
  THomeDM dataModule;
  dataModule.state.Product = ProductKind::Home;
  home::HomeShell shell(dataModule, *GetCtrForm());
  home::InstallRoleHomeWindows(shell, dataModule, {});
  DmPrintEnvironment printEnvironment(dataModule);
  report::setPrintEnvironment(&printEnvironment);
  report::TFrmPreView::instance();
  ui::showMainWindow(&shell.window());
  settle();
  home::TLoadForm login(dataModule, shell.loginHooks());
  login.setWindowModality(Qt::ApplicationModal);
  login.show();
  settle();
  std::printf("login %lld\n", QDateTime::currentMSecsSinceEpoch() - launched);

  QElapsedTimer t;
  t.start();
  login.findChild<QLineEdit*>(QStringLiteral("code9"))->setText(QString::fromUtf8(db::kAdminCode));
  login.findChild<QRadioButton*>(QStringLiteral("RzRadioGroup1_%1").arg(role))->setChecked(true);
  login.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
  const bool accepted = login.isHidden() && login.result() == QDialog::Accepted;
  if (accepted) shell.StartRun();
  settle();
  const qint64 home = t.elapsed();
  const int homeWindows = shell.window().MdiArea()->subWindowList().size();
  const bool shown = accepted && homeWindows == 1 && (role != 1 || !shell.alarms().vacant.isEmpty());
  std::printf("home %lld\n", shown ? home : -1);
  std::fflush(stdout);
  return shown ? 0 : 1;
}

// One start of the program in a new process; false when it failed.
bool runOnce(const QString& dir, int mode, qint64& loginMs, qint64& homeMs) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const qint64 launched = QDateTime::currentMSecsSinceEpoch();
  p.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--child"), dir, QString::number(mode), QString::number(launched)});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
  loginMs = homeMs = -1;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    if (line.startsWith("login ")) loginMs = line.mid(6).toLongLong();
    if (line.startsWith("home ")) homeMs = line.mid(5).toLongLong();
    if (line.startsWith("part ")) std::printf("  %s\n", line.constData());
  }
  return loginMs >= 0 && homeMs >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--child")
    return QByteArray(argv[3]).toInt() >= 3 ? homeChild(argc, argv) : child(argc, argv);
  QCoreApplication app(argc, argv);
  bench::LargeLandlordOptions options;
  if (argc > 1) {
    options.houses = QByteArray(argv[1]).toInt();
    options.vacant = options.houses / 10;
  }
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

  QTemporaryDir dir;
  bench::MakeLargeLandlordFile(dir.filePath(QStringLiteral("fw.mdb")), options);

  bool fast = true;
  // 1 and 2: lodgedesk's two interface modes; 3, 4, 5: lodgehome as 管理员, 员工, 领导.
  static const char* const names[] = {"", "lodgedesk 财务界面", "lodgedesk 业务界面", "lodgehome 管理员", "lodgehome 员工",
                                      "lodgehome 领导"};
  for (int mode : {1, 2, 3, 4, 5}) {
    std::vector<qint64> login, home;
    for (int i = 0; i < runs; ++i) {
      qint64 l = 0, h = 0;
      if (!runOnce(dir.path(), mode, l, h)) {
        std::fprintf(stderr, "start %d of mode %d failed\n", i + 1, mode);
        return 1;
      }
      login.push_back(l);
      home.push_back(h);
    }
    std::sort(login.begin(), login.end());
    std::sort(home.begin(), home.end());
    const qint64 loginMedian = login[login.size() / 2], homeMedian = home[home.size() / 2];
    fast = fast && loginMedian < 500 && homeMedian < 1000;
    std::printf("%s: start to login window %lld ms (fastest %lld, slowest %lld), target < 500 ms; "
                "login to home page %lld ms (fastest %lld, slowest %lld), target < 1000 ms; median of %d starts\n",
                names[mode], loginMedian, login.front(), login.back(), homeMedian,
                home.front(), home.back(), runs);
  }
  return fast ? 0 : 1;
}
