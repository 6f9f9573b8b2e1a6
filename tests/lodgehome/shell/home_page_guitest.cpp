// The administrator's home page: counters that open their tabs, lists filled on selection,
// buttons by rights, the reading reminders, and the listing site in the embedded browser.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWebEngineView>
#include <unistd.h>

#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/engine/home_alarms.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/online/online_service.h"
#include "lodgehome/shell/umain_tp_ui.h"
#include "lodgehome/web/web_view.h"
#include "platform/core/clock.h"
#include "platform/core/modules.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "tests/lodgepatch/http_server_fixture.h"

namespace {

using testdata::u;

// Screenshots are taken only when LODGE_SCREENSHOTS names a directory; otherwise the widget is
// left untouched. The resize, show and event processing come before grab so that the layout is
// settled at a fixed size. The directory has to exist already, and a failed save does not fail the
// test.
void KeepScreenshot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w->resize(1366, 768);
  w->show();
  QApplication::processEvents();
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Three houses, one per situation: 101 is let and in arrears, 102 is let and paid ahead, 201 is
// vacant. Members are destroyed in reverse order, so dm goes with its connection before install
// does.
struct HomePage : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;
  Tclass_ctr_form ctr;
  qlonglong overdue = 0, dueSoon = 0, vacant = 0;

  void SetUp() override {
    // The dates below are chosen relative to this day; with the real clock the expected counters
    // and lists would change from day to day.
    Clock::setFixed(QDate(2025, 4, 28));
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    // A fatal failure here leaves SetUp and gtest skips the test body, so the connection below is
    // never reached through an empty result.
    ASSERT_TRUE(file);
    db::Connection& c = *file;
    testdata::House h;
    h.room = "101";
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = QDate(2025, 4, 20);  // paid up to before today: arrears, due for reading this month
    overdue = testdata::addHouse(c, h);
    // These dates place house 101 in further lists: the rent increase of 2025-05-10 is 12 days
    // ahead, inside the month that Label4 counts, and the contract end of 2025-05-31 brings it
    // into gridDq.
    c.execute(QStringLiteral("update client_into set jfdate=30,enddate='2025-05-31',zjdzrq='2025-05-10' where fw_id=") +
              QString::number(overdue));
    h.room = "102";
    h.rentPaidTo = QDate(2025, 6, 10);  // let, paid beyond this month
    dueSoon = testdata::addHouse(c, h);
    // The end date in 2027 keeps house 102 out of gridDq, while the start on 3 April, in the
    // current month, puts it into gridRz.
    c.execute(QStringLiteral("update client_into set enddate='2027-01-01',startdate='2025-04-03' where fw_id=") +
              QString::number(dueSoon));
    testdata::House v;
    v.room = "201";
    // The house type is a baseinfo row of its own, and the vacant house keeps that row's id in
    // expand8. The vacant list has to turn the id back into the name.
    const qlonglong type = testdata::insertRow(c, "baseinfo", {{"flag", 13}, {"code", u("一室一厅")}});
    vacant = testdata::addHouse(c, v, {{"expand8", type}});
    dm.AttachConnection(std::move(file));
    // The export action triggered in the first test depends on this right, so it is set before a
    // page is built.
    dm.state.RightExport = true;
  }
  // The fixed date is shared by the whole process and would otherwise carry over into the tests
  // that run next. TearDown runs even when SetUp has failed.
  void TearDown() override { Clock::reset(); }

  // Reads the text the view would display, so looked-up names are compared rather than stored ids.
  // Column numbers are the model's and count hidden columns too. Comparing the whole list also
  // checks the number of rows: an extra house fails the test.
  QStringList column(home::TfrmMain_tp& page, const char* grid, int col) {
    QTableView* v = page.Grid(QLatin1String(grid));
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(); ++r) out << v->model()->index(r, col).data().toString();
    return out;
  }
};

TEST_F(HomePage, EachCounterOpensAndFillsItsTab) {
  home::TfrmMain_tp page(dm, ctr);
  page.ShowCounters(HomeAlarmCounts(*dm.connection()));
  EXPECT_EQ(page.findChild<QLabel*>("Label9")->text(), u("欠费报警：1"));
  EXPECT_EQ(page.findChild<QLabel*>("Label12")->text(), u("空房数：1"));
  EXPECT_EQ(page.findChild<QLabel*>("Label1")->text(), u("五天内抄表提醒：1"));
  EXPECT_EQ(page.findChild<QLabel*>("Label4")->text(), u("一月内租金递增：1"));
  page.resize(1366, 768);
  page.show();
  KeepScreenshot(&page, "home_tab0");

  // Label9 and Label10 lead to the same tab, because the arrears grid gridQf and the grid gridDq
  // both sit there.
  const std::pair<const char*, int> counters[] = {{"Label9", home::TfrmMain_tp::TabAlarms},
                                                  {"Label10", home::TfrmMain_tp::TabAlarms},
                                                  {"Label1", home::TfrmMain_tp::TabReadings},
                                                  {"Label12", home::TfrmMain_tp::TabVacant},
                                                  {"Label4", home::TfrmMain_tp::TabIncreases}};
  for (const auto& [label, tab] : counters) {
    // Going back to the flow tab first makes each click prove itself. Without it Label10 would
    // pass on the tab that Label9 had just opened.
    page.Pages()->setCurrentIndex(home::TfrmMain_tp::TabFlow);
    QTest::mouseClick(page.findChild<QLabel*>(label), Qt::LeftButton);
    EXPECT_EQ(page.Pages()->currentIndex(), tab) << label;
  }
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();

  page.SelectTab(home::TfrmMain_tp::TabVacant);
  EXPECT_EQ(column(page, "gridKf", 2), QStringList{u("A#201")});
  EXPECT_EQ(column(page, "gridKf", 3), QStringList{u("一室一厅")});
  KeepScreenshot(&page, "home_tab2");
  page.SelectTab(home::TfrmMain_tp::TabAlarms);
  EXPECT_EQ(column(page, "gridQf", 1), QStringList{u("A#101")});
  EXPECT_EQ(column(page, "gridQf", 3), QStringList{u("张三")});   // the tenant looked up by the house
  // Paid to 20 April with today fixed at 28 April: 28 - 20 = 8.
  EXPECT_EQ(column(page, "gridQf", 6), QStringList{"8"});          // days in arrears
  EXPECT_EQ(column(page, "gridDq", 1), QStringList{u("A#101")});
  KeepScreenshot(&page, "home_tab3");
  page.SelectTab(home::TfrmMain_tp::TabCheckins);
  EXPECT_EQ(column(page, "gridRz", 1), QStringList{u("A#102")});
  KeepScreenshot(&page, "home_tab4");
  page.SelectTab(home::TfrmMain_tp::TabReadings);
  // The two reading lists do not overlap: house 101, paid only to 20 April, is in the first, and
  // house 102, paid to 10 June, appears among the others.
  EXPECT_EQ(column(page, "gridWcb", 1), QStringList{u("A#101")});
  EXPECT_EQ(column(page, "gridWcb1", 1), QStringList{u("A#102")});
  KeepScreenshot(&page, "home_tab5");
  // The reading list is exported from the client events' menu too.
  QAction* exportReadings = page.Grid("gridKhsj")->findChild<QAction*>("act_gridWcb");
  ASSERT_NE(exportReadings, nullptr);
  // The file is looked for directly after trigger(), so the export has to finish within the call.
  exportReadings->trigger();
  EXPECT_TRUE(QFile::exists(install.file("book1.xlsx")));
  EXPECT_NE(page.Grid("gridQf")->findChild<QAction*>("act_gridDq"), nullptr);
  page.SelectTab(home::TfrmMain_tp::TabIncreases);
  EXPECT_EQ(column(page, "gridZjdz", 1), QStringList{u("A#101")});
  KeepScreenshot(&page, "home_tab7");
  page.SelectTab(home::TfrmMain_tp::TabOffice);
  KeepScreenshot(&page, "home_tab1");
  // Hiding a tab keeps its index, so the Tab constants remain valid page numbers for the tabs
  // after it.
  EXPECT_FALSE(page.Pages()->isTabVisible(home::TfrmMain_tp::TabRentChange));
  EXPECT_FALSE(page.Pages()->isTabVisible(home::TfrmMain_tp::TabMonitor));
}

TEST_F(HomePage, ButtonsFollowTheRightsAndOpenersRun) {
  // The rights are keyed by the function's Chinese name, the same key SetOpener takes. They are
  // filled in before the page is constructed, since the buttons are checked straight after.
  dm.homePageEnabled.insert(u("租户交钱"), false);
  dm.homePageEnabled.insert(u("短信祝福"), true);
  home::TfrmMain_tp page(dm, ctr);
  EXPECT_FALSE(page.findChild<QPushButton*>("btn_sf")->isEnabled());
  EXPECT_TRUE(page.findChild<QPushButton*>("btnGreeting")->isEnabled());
  bool opened = false;
  page.SetOpener(u("短信祝福"), [&] { opened = true; });
  page.findChild<QPushButton*>("btnGreeting")->click();
  EXPECT_TRUE(opened);
  // click() does nothing on a disabled button, so the single message also shows that this button
  // is enabled without the test adding an entry for it. It shows too that the opener above raised
  // no message.
  page.findChild<QPushButton*>("btnHouseOrder")->click();  // no window installed: says so
  ASSERT_EQ(dialogs.messages().size(), 1);
}

TEST_F(HomePage, TheAdministratorsHomeWindowAndTheOtherRolesFactory) {
  home::HomeShell shell(dm, ctr);
  // -1 stands for "not called". It must survive the administrator's request and change only when
  // the Leader's request is passed on to the factory set here, which InstallAdministratorHome
  // wraps.
  int otherRole = -1;
  shell.SetHomeWindowFactory([&](int role) -> QWidget* {
    otherRole = role;
    return nullptr;
  });
  home::InstallAdministratorHome(shell, dm, [] { return QString(); });
  // The caller owns the window it gets. Being declared after shell, the page is also destroyed
  // before it.
  std::unique_ptr<QWidget> page(shell.HomeWindowFactory()(int(LoginRole::Administrator)));
  ASSERT_NE(dynamic_cast<home::TfrmMain_tp*>(page.get()), nullptr);
  EXPECT_EQ(otherRole, -1);
  EXPECT_EQ(shell.HomeWindowFactory()(int(LoginRole::Leader)), nullptr);
  EXPECT_EQ(otherRole, int(LoginRole::Leader));
}

TEST_F(HomePage, AFailingReminderRebuildIsReportedAndKeepsTheTables) {
  dm.connection()->execute(QStringLiteral("insert into wcb(fw_id,ts,fw_code) values(999,1,'old')"));
  // In SQLite raise(abort) undoes just the failing statement, so anything the rebuild has already
  // changed in wcb must be rolled back by the rebuild itself. A temp trigger exists only on the
  // connection that made it, hence dm's own.
  dm.connection()->executeNative(
      QStringLiteral("create temp trigger refuse before insert on wcb1 begin select raise(abort,'locked'); end"));
  home::TfrmMain_tp page(dm, ctr);
  EXPECT_FALSE(page.FillReadings());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages().first().contains(u("查找其他未出帐单的房屋失败"))) << dialogs.messages().first().toStdString();
  // The old row belongs to fw_id 999, which is none of the fixture's houses, so a rebuilt table
  // could not contain it by chance.
  EXPECT_EQ(testdata::column(*dm.connection(), "select fw_code from wcb", "fw_code"), QStringList{"old"});
  EXPECT_TRUE(page.isEnabled());
}

TEST_F(HomePage, TheSiteTabShowsTheListingSiteInTheBrowser) {
  if (!home::WebViewAllowed()) GTEST_SKIP() << "web pages are not shown as root";
  HttpTestServer::Behaviour b;
  b.body = QByteArray("<html><head><meta charset='utf-8'><title>") + u("本市房源").toUtf8() +
           "</title></head><body><h1>" + u("本市房源").toUtf8() + "</h1></body></html>";
  HttpTestServer server(b);
  home::TfrmMain_tp page(dm, ctr);
  const QString site = QStringLiteral("http://") + server.address() + QStringLiteral("/");
  page.SetSiteSource([site] { return site; });
  auto* view = page.Browser()->findChild<QWebEngineView*>();
  ASSERT_NE(view, nullptr);
  // The spy has to be in place before the tab is selected, because selecting it starts the load
  // and an earlier signal would be missed.
  QSignalSpy loaded(view, &QWebEngineView::loadFinished);
  page.resize(1366, 768);
  page.show();
  page.SelectTab(home::TfrmMain_tp::TabSite);
  ASSERT_TRUE(loaded.wait(20000));
  EXPECT_TRUE(loaded.first().first().toBool());
  EXPECT_EQ(view->title(), u("本市房源"));
  EXPECT_FALSE(server.requests().isEmpty());
  // loadFinished does not mean the page has been painted; the pause gives the picture something to
  // show.
  QTest::qWait(500);
  KeepScreenshot(&page, "home_tab8");
}

// The view comes from the web module, loaded when the first browser is made. As root the engine
// runs only without its sandbox, which the program never asks for; this test does, to see a page.
TEST(WebModule, ItsViewLoadsAndEmptiesAPage) {
  // The engine reads this variable when it starts, so it is set before create() makes a view. It
  // then stays set for the rest of the process.
  if (!home::WebViewAllowed()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  const auto create = modules::resolveAs<home::web::CreateView>(home::web::kModule, home::web::kCreateView);
  const auto load = modules::resolveAs<home::web::LoadView>(home::web::kModule, home::web::kLoadView);
  ASSERT_NE(create, nullptr);
  ASSERT_NE(load, nullptr);
  HttpTestServer::Behaviour b;
  b.body = QByteArray("<html><head><title>listing</title></head><body>x</body></html>");
  HttpTestServer server(b);
  QWidget holder;
  auto* view = qobject_cast<QWebEngineView*>(create(&holder));
  ASSERT_NE(view, nullptr);
  QSignalSpy loaded(view, &QWebEngineView::loadFinished);
  holder.resize(400, 300);
  holder.show();
  load(view, QUrl(QStringLiteral("http://") + server.address() + QStringLiteral("/")));
  ASSERT_TRUE(loaded.wait(20000));
  // The load's result is taken out of the spy, leaving it empty for the second load.
  EXPECT_TRUE(loaded.takeFirst().first().toBool());
  EXPECT_EQ(view->title(), QStringLiteral("listing"));
  // An empty address clears the view. That counts as a load too and ends with loadFinished, after
  // which the old title must be gone.
  load(view, QUrl());
  ASSERT_TRUE(loaded.wait(20000));
  EXPECT_NE(view->title(), QStringLiteral("listing"));
}

// The address comes from the online service: only web pages are loaded.
TEST(ListingSite, OnlyHttpAndHttpsAddressesAreShown) {
  // Each pair is the text received and the address shown, where empty means refused. The third
  // case is trimmed and gets http put in front; the bare file path has no scheme either but is
  // refused instead of being completed.
  const std::pair<const char*, const char*> cases[] = {
      {"http://shenzhen.zufang.example/", "http://shenzhen.zufang.example/"},
      {"https://a.example/list?p=1", "https://a.example/list?p=1"},
      {" www.example.cn ", "http://www.example.cn"},
      {"file:///etc/passwd", ""},
      {"/etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"ftp://a.example/", ""},
      {"data:text/html,<b>x</b>", ""},
      {"", ""},
  };
  // An empty QUrl turns into an empty string, so refused addresses are compared in the same way as
  // accepted ones.
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(ListingSiteUrl(QString::fromUtf8(text)).toString(), QString::fromUtf8(shown)) << text;
}

// Any other address leaves the page empty with a note, and no view runs without its sandbox:
// as root the page is not shown and the note says why, whatever the address.
TEST_F(HomePage, TheSiteTabRefusesNonWebAddressesAndRootWithANote) {
  HttpTestServer server(HttpTestServer::Behaviour{});
  home::TfrmMain_tp page(dm, ctr);
  page.SetSiteSource([] { return QStringLiteral("file:///etc/passwd"); });
  page.SelectTab(home::TfrmMain_tp::TabSite);
  EXPECT_TRUE(home::BrowserNote(page.Browser()).startsWith(u("推荐网址不是网页地址（http 或 https），没有打开：file:///etc/passwd")))
      << home::BrowserNote(page.Browser()).toStdString();
  // A view may or may not exist by now; if it does, it must not have been sent to the file.
  if (auto* view = page.Browser()->findChild<QWebEngineView*>()) {
    EXPECT_NE(view->url().scheme(), QStringLiteral("file"));
  }

  page.SetSiteSource([&server] { return QStringLiteral("http://") + server.address() + QStringLiteral("/"); });
  // The source is asked when the tab is selected, so the test leaves the tab and returns to have
  // the new address read.
  page.SelectTab(home::TfrmMain_tp::TabOffice);
  page.SelectTab(home::TfrmMain_tp::TabSite);
  if (!home::WebViewAllowed()) {
    EXPECT_EQ(page.Browser()->findChild<QWebEngineView*>(), nullptr);
    EXPECT_TRUE(home::BrowserNote(page.Browser()).contains(u("以 root 身份运行时不显示网页")));
    // A request would arrive only while events are processed. Without this wait the check for no
    // requests would pass even if one were on its way.
    QTest::qWait(300);
    EXPECT_TRUE(server.requests().isEmpty());
  } else {
    EXPECT_TRUE(home::BrowserNote(page.Browser()).isEmpty());
  }
  KeepScreenshot(&page, "home_tab8_note");
}

}  // namespace
