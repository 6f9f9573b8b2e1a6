/*
 * Tests the home page against an in-memory database with the clock fixed at 2024-03-15 09:30, so
 * that every count of days is exact. Rows are written with plain SQL, the page is built and shown,
 * and a tab, button or card handler is used as a user would; the grids, labels and messages are
 * then read back by object name. Tab grids query when their tab is selected or their button
 * pressed, whereas the counters show figures gathered by StartupMaintenance and refresh only after
 * a command. Actions run through the dispatcher, where tests register their own commands or forms
 * in place of the real windows. Rights and settings are put into dm before the page that has to
 * follow them is shown.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QMouseEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "lodgedesk/engine/dm.h"
#include "common/engine/doorcard.h"
#include "common/engine/form_codes.h"
#include "common/shell/cs_namechange.h"
#include "common/shell/ctr_form.h"
#include "lodgedesk/shell/umain_tp.h"
#include "platform/core/clock.h"
#include "platform/devices/simulated_card_reader.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

// Compared with endsWith, since the message may have other text in front of it.
const QString kNotYet = QStringLiteral("功能尚在建设中，暂不可用。");

// Sets up what the page needs: the data module, the dispatcher and the dispatcher's state.
// FunctionState works on current, previous and title themselves, so a test can read the function
// run last straight from current.
struct HomePage : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  Tclass_ctr_form ctr;
  int current = 0, previous = 0;
  QString title;
  FunctionState functions{current, previous, title};

  HomePage() {
    // The clock is fixed before anything else is set up, and the destructor releases it so that
    // later tests get the real time again.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)));
    dm.AttachConnection(db::Connection::createInMemory());
    dm.settings.ReadingDaysAhead = QStringLiteral("5");
    // With 30 days, a contract ending on 2024-03-25 counts as expiring and one ending on
    // 2024-06-25, 102 days ahead, does not.
    dm.settings.ContractExpiryDays = QStringLiteral("30");
    ctr.SetState(&functions);
  }
  ~HomePage() override { Clock::reset(); }

  void exec(const char* sql) { dm.connection()->execute(QString::fromUtf8(sql)); }

  template <class W>
  static W* child(QWidget* w, const char* name) {
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. A
    // wrong name is reported with the name, and the caller then gets null.
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The cells of a grid's visible columns, row by row, keyed by caption.
  static std::vector<QMap<QString, QString>> rows(QTableView* view) {
    // Rows keep the order of the model, so tests can check sorting. Values are the displayed
    // texts, which is why an amount is compared as "200.00". Two visible columns with the same
    // caption would leave only the later one in the map.
    std::vector<QMap<QString, QString>> out;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QMap<QString, QString> row;
      for (int c = 0; c < m->columnCount(); ++c)
        if (!view->isColumnHidden(c))
          row[m->headerData(c, Qt::Horizontal).toString()] = m->index(r, c).data().toString();
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(HomePage, ArrearsListsLetHousesPastTheirRentDateWithTheDaysAndTheTenant) {
  exec("insert into baseinfo(id, flag, code, expand30, expand10, expand5, zjyxq) values(1001, 4, 'A101', '一号楼', 1, '900', '2024-03-14')");
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq) values(1002, 4, 'A102', 1, '900', '2024-03-15')");
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq) values(1003, 4, 'A103', 0, '900', '2024-01-01')");
  // From 2024-02-14 to 2024-03-15 is 30 days, as February has 29 days in 2024. The row is written
  // last but expected first, which checks that the longest arrears lead the list.
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq) values(1004, 4, 'A104', 1, '900', '2024-02-14')");
  exec("insert into client_into(id, fw_id, fw_code, istrue, zkhname, lxdh, jzlx) values(1, 1001, 'A101', 1, '张三', '138', '月交租')");
  // An ended tenancy of the same house with other values in every field: if the lookup ignored
  // istrue, 旧客 could appear as the contact.
  exec("insert into client_into(id, fw_id, fw_code, istrue, zkhname, lxdh, jzlx) values(2, 1001, 'A101', 0, '旧客', '000', '年交租')");

  TfrmMain_tp page(dm, ctr);
  page.show();
  page.SelectTab(TfrmMain_tp::TabArrears);

  const auto list = rows(child<QTableView>(&page, "gridQzbj"));
  ASSERT_EQ(list.size(), 2u) << "yesterday and a month ago are overdue; today and the vacant house are not";
  EXPECT_EQ(list[0][QStringLiteral("房号")], QStringLiteral("A104"));
  EXPECT_EQ(list[0][QStringLiteral("欠费天数")], QStringLiteral("30"));
  EXPECT_EQ(list[0][QStringLiteral("联系人")], QString()) << "no current tenancy to look up";
  EXPECT_EQ(list[1][QStringLiteral("房号")], QStringLiteral("A101"));
  EXPECT_EQ(list[1][QStringLiteral("欠费天数")], QStringLiteral("1"));
  EXPECT_EQ(list[1][QStringLiteral("楼栋号")], QStringLiteral("一号楼"));
  EXPECT_EQ(list[1][QStringLiteral("联系人")], QStringLiteral("张三"));
  EXPECT_EQ(list[1][QStringLiteral("联系电话")], QStringLiteral("138"));
  EXPECT_EQ(list[1][QStringLiteral("收费类型")], QStringLiteral("月交租"));
  // The footer counts the listed houses, not all four that were written.
  EXPECT_EQ(child<QLabel>(&page, "gridQzbjFooter")->text(), QStringLiteral("欠费数：2"));
  // The payment type alone carries the highlight colours.
  auto* view = child<QTableView>(&page, "gridQzbj");
  // Hidden columns are skipped, and each visible one must have a delegate exactly when its caption
  // is the payment type, so a colour on a wrong column fails too.
  for (int c = 0; c < view->model()->columnCount(); ++c) {
    if (view->isColumnHidden(c)) continue;
    EXPECT_EQ(view->itemDelegateForColumn(c) != nullptr,
              view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("收费类型"))
        << c;
  }
  EXPECT_TRUE(dm.cdsFw.isOpen());

  // Export without the right stops with the class library's message.
  dm.state.RightExport = false;
  child<QPushButton>(&page, "btnArrearsExport")->click();
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("没有导出权力！"));
}

// The rows sit on and right beside the bound: B1 starts on 2024-02-10 and B2 the day before, B5
// leaves on that day and B6 the day after. B3 has the right day but is no longer current, and B4
// belongs to the month listed first.
TEST_F(HomePage, CheckinAndCheckoutQueriesIncludeBothBoundDays) {
  exec("insert into client_into(id, fw_code, istrue, startdate, hj) values(1, 'B1', 1, '2024-02-10', 500)");
  exec("insert into client_into(id, fw_code, istrue, startdate) values(2, 'B2', 1, '2024-02-09')");
  exec("insert into client_into(id, fw_code, istrue, startdate) values(3, 'B3', 0, '2024-02-10')");
  exec("insert into client_into(id, fw_code, istrue, startdate) values(4, 'B4', 1, '2024-03-02')");
  exec("insert into tf(id, fw_code, tfdate) values(1, 'B5', '2024-02-10')");
  exec("insert into tf(id, fw_code, tfdate) values(2, 'B6', '2024-02-11')");

  TfrmMain_tp page(dm, ctr);
  page.show();
  page.SelectTab(TfrmMain_tp::TabInOut);
  // Selecting the tab lists this month and resets the ranges to the month so far.
  EXPECT_EQ(child<QDateEdit>(&page, "btnRzFrom")->date(), QDate(2024, 3, 1));
  EXPECT_EQ(child<QDateEdit>(&page, "btnTfTo")->date(), QDate(2024, 3, 15));
  auto checkins = rows(child<QTableView>(&page, "gridRz"));
  ASSERT_EQ(checkins.size(), 1u);
  EXPECT_EQ(checkins[0][QStringLiteral("房号")], QStringLiteral("B4"));
  EXPECT_TRUE(rows(child<QTableView>(&page, "gridTf")).empty());

  // From and to get the same day, so a query that left out either bound would return nothing.
  for (const char* edit : {"btnRzFrom", "btnRzTo", "btnTfFrom", "btnTfTo"})
    child<QDateEdit>(&page, edit)->setDate(QDate(2024, 2, 10));
  child<QPushButton>(&page, "btnRz")->click();
  child<QPushButton>(&page, "btnTf")->click();
  checkins = rows(child<QTableView>(&page, "gridRz"));
  ASSERT_EQ(checkins.size(), 1u) << "only the current tenancy that started that day";
  EXPECT_EQ(checkins[0][QStringLiteral("房号")], QStringLiteral("B1"));
  EXPECT_EQ(checkins[0][QStringLiteral("合同开始日期")], QStringLiteral("2024-02-10"));
  const auto checkouts = rows(child<QTableView>(&page, "gridTf"));
  ASSERT_EQ(checkouts.size(), 1u);
  EXPECT_EQ(checkouts[0][QStringLiteral("房号")], QStringLiteral("B5"));
  // The footer adds up hj of the listed rows only: B1 brings 500.
  const QString footer = child<QLabel>(&page, "gridRzFooter")->text();
  EXPECT_TRUE(footer.startsWith(QStringLiteral("记录数：1 ")) && footer.contains(QStringLiteral("财务实收金额：500")))
      << footer.toStdString();
}

TEST_F(HomePage, VacantAndExpiryListsFollowTheBuilderAndTheConfiguredNames) {
  // These two captions come from the settings, not from the program, so the test looks the columns
  // up under the names given here. The first deposit name heads the column filled from yj1.
  dm.settings.DepositNames[0] = QStringLiteral("门卡押金");
  dm.settings.FeeNameTv = QStringLiteral("网络费");
  exec("insert into baseinfo(id, flag, code, expand10, yj1, bm_id) values(1001, 4, 'V1', 0, '200', 2)");
  // A let house with a smaller bm_id, which would come first if the list did not leave out let
  // houses.
  exec("insert into baseinfo(id, flag, code, expand10, bm_id) values(1002, 4, 'V2', 1, 1)");
  exec("insert into client_into(id, fw_code, istrue, zkhname, enddate) values(1, 'E1', 1, '李四', '2024-03-25')");
  exec("insert into client_into(id, fw_code, istrue, zkhname, enddate) values(2, 'E2', 1, '王五', '2024-06-25')");

  TfrmMain_tp page(dm, ctr);
  page.show();
  page.SelectTab(TfrmMain_tp::TabVacant);
  const auto vacant = rows(child<QTableView>(&page, "gridKf"));
  ASSERT_EQ(vacant.size(), 1u);
  EXPECT_EQ(vacant[0][QStringLiteral("房号")], QStringLiteral("V1"));
  EXPECT_EQ(vacant[0][QStringLiteral("门卡押金")], QStringLiteral("200.00"));
  EXPECT_TRUE(vacant[0].contains(QStringLiteral("网络费")));
  EXPECT_EQ(child<QLabel>(&page, "gridKfFooter")->text(), QStringLiteral("空房数：1"));

  page.SelectTab(TfrmMain_tp::TabExpiry);
  const auto expiring = rows(child<QTableView>(&page, "gridDq"));
  ASSERT_EQ(expiring.size(), 1u);
  EXPECT_EQ(expiring[0][QStringLiteral("客户名称")], QStringLiteral("李四"));
  // From 2024-03-15 to 2024-03-25 is 10 days.
  EXPECT_EQ(expiring[0][QStringLiteral("到期天差")], QStringLiteral("10"));
}

TEST_F(HomePage, CardTabFollowsCardModeAtEveryShow) {
  // An unset mode and "0" both hide the card tab.
  for (const char* mode : {"", "0"}) {
    dm.settings.CardMode = QString::fromLatin1(mode);
    TfrmMain_tp page(dm, ctr);
    page.show();
    EXPECT_FALSE(page.Pages()->isTabVisible(TfrmMain_tp::TabCard)) << mode;
  }
  dm.settings.CardMode = QStringLiteral("0");
  TfrmMain_tp page(dm, ctr);
  page.show();
  // The page does not watch the setting: it decides about the tab when it is shown, so the change
  // takes hide() and show() to appear.
  dm.settings.CardMode = QStringLiteral("1");
  EXPECT_FALSE(page.Pages()->isTabVisible(TfrmMain_tp::TabCard)) << "only from the next show";
  page.hide();
  page.show();
  EXPECT_TRUE(page.Pages()->isTabVisible(TfrmMain_tp::TabCard));
  EXPECT_EQ(page.Pages()->tabText(TfrmMain_tp::TabCard), QStringLiteral("刷卡管理"));
}

// On a small screen every page scrolls to what does not fit, so every button can be reached.
TEST_F(HomePage, EveryButtonIsReachableOnASmallScreen) {
  // Makes the card tab visible, so that its buttons are checked as well.
  dm.settings.CardMode = QStringLiteral("1");
  TfrmMain_tp page(dm, ctr);
  page.resize(800, 600);
  page.show();
  // Lets the pending layout and resize events run before positions are measured.
  QCoreApplication::processEvents();
  // A larger minimum would keep the window from shrinking to 800 pixels, and the checks below
  // would then measure a wider page than intended.
  EXPECT_LE(page.minimumSizeHint().width(), 800);
  auto* pages = child<QTabWidget>(&page, "PageControl1");
  for (int tab = 0; tab < pages->count(); ++tab) {
    // Hidden tabs are left out, as no user can open them.
    if (!pages->isTabVisible(tab)) continue;
    pages->setCurrentIndex(tab);
    EXPECT_EQ(testsupport::unreachableButtons(&page), QStringList()) << pages->tabText(tab).toStdString();
    testsupport::screenshot(&page, QStringLiteral("home_800_%1").arg(tab));
  }
}

TEST_F(HomePage, ProcessButtonsRunTheirActionThroughTheDispatcher) {
  const int booking = GetFunctionCode(GetNameChange(), QStringLiteral("act_df"));
  // 0 would mean that the name has no code, and the command below would be registered under a
  // number no button sends.
  ASSERT_NE(booking, 0);
  int ran = 0;
  ctr.RegisterCommand(booking, [&ran] { ++ran; });
  // Two kinds of restriction: a missing right leaves the button in place but disabled, while the
  // shared meters setting hides its button altogether.
  dm.loginCommands.infoQuery.enabled = false;
  dm.loginCommands.sharedMetersVisible = false;

  TfrmMain_tp page(dm, ctr);
  page.show();
  child<QPushButton>(&page, "btn_df")->click();
  EXPECT_EQ(ran, 1);
  // The dispatcher records the code in the fixture's state, so this proves that the click went
  // through it and did not call the command directly.
  EXPECT_EQ(current, booking);
  EXPECT_FALSE(child<QPushButton>(&page, "btn_client_fh")->isEnabled());
  // isVisible() is also false while a parent is hidden, so the check on btn_client_lr shows that
  // the page itself is up.
  EXPECT_FALSE(child<QPushButton>(&page, "btnShareWater")->isVisible());
  EXPECT_TRUE(child<QPushButton>(&page, "btn_client_lr")->isVisible());

  // A window that is not built yet says so instead of opening nothing.
  child<QPushButton>(&page, "btnForceChange")->click();
  EXPECT_TRUE(dialogs.lastMessage().endsWith(kNotYet)) << dialogs.lastMessage().toStdString();
}

TEST_F(HomePage, BothClientEventButtonsFollowTheirRight) {
  // The flow tab and the arrears tab each have a button "客户事件"; the right governs both.
  for (bool right : {false, true}) {
    dm.loginCommands.clientEvents.enabled = right;
    // The other right is always set the opposite way, so a client event button tied to it by
    // mistake would fail in both rounds.
    dm.loginCommands.otherIncome.enabled = !right;
    TfrmMain_tp page(dm, ctr);
    page.show();
    EXPECT_EQ(child<QPushButton>(&page, "btn_other_khsj")->isEnabled(), right);
    EXPECT_EQ(child<QPushButton>(&page, "btnArrearsEvents")->isEnabled(), right);
    EXPECT_EQ(child<QPushButton>(&page, "btn_other_sbpc")->isEnabled(), !right);
  }
}

TEST_F(HomePage, CountersShowTheLoginFiguresAndArrearsCountEachBalanceOnce) {
  // H6 paid up to January with a balance of 50; H5 paid up to later this month with 30.
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq, yskye) values(1006, 4, 'H6', 1, '1000', '2024-01-10', 50)");
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq, yskye) values(1005, 4, 'H5', 1, '1500', '2024-03-20', 30)");
  // Has to run after the inserts and before the page is built, because the counters take their
  // figures from this run. The last passage of the test relies on the same fact.
  dm.StartupMaintenance();

  TfrmMain_tp page(dm, ctr);
  page.show();
  const QStringList memo = child<QPlainTextEdit>(&page, "Memo1")->toPlainText().split('\n');
  // Two months of 1000, plus 50 and 30, each balance once.
  EXPECT_TRUE(memo.contains(QStringLiteral("当前欠费：2080"))) << memo.join('|').toStdString();
  // Only H6 is past its date. H5 is paid up to 2024-03-20 and adds its balance to the sum but
  // nothing to this count.
  EXPECT_EQ(child<QLabel>(&page, "Label9")->text(), QStringLiteral("欠费报警：1"));

  // Later work does not change what the page shows, neither on a new show nor on tab 0.
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq, yskye) values(1007, 4, 'H7', 1, '100', '2023-01-10', 10)");
  page.SelectTab(TfrmMain_tp::TabOffice);
  page.hide();
  page.show();
  // Showing the page again also goes back to the flow tab, although the office tab was open when
  // it was hidden.
  EXPECT_EQ(page.Pages()->currentIndex(), int(TfrmMain_tp::TabFlow));
  EXPECT_EQ(child<QPlainTextEdit>(&page, "Memo1")->toPlainText().split('\n'), memo);

  // A counter switches to its tab and fills it.
  page.ShowCounters();
  // A label has no click() of its own, so a press and a release are sent. The release carries
  // NoButton as its button state, because no button is held any more at that point.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(child<QLabel>(&page, "Label9"), &press);
  QCoreApplication::sendEvent(child<QLabel>(&page, "Label9"), &release);
  EXPECT_EQ(page.Pages()->currentIndex(), int(TfrmMain_tp::TabArrears));
  // The counter still stems from the login, but opening the tab queries anew, so H7 is in the
  // list.
  EXPECT_EQ(rows(child<QTableView>(&page, "gridQzbj")).size(), 2u) << "H6 and H7; H5 is paid up";
}

// Once a command's window closes over the page, the page shows what the command did; without a
// command, the figures stay as they were (the test above).
TEST_F(HomePage, CountersFollowACheckinOnceThePageIsActiveAgain) {
  // Run on an empty database, so all figures start at zero and each later one comes from the
  // command.
  dm.StartupMaintenance();
  // The code is that of act_df, whatever the variable is called; it only has to match the name
  // dispatched below.
  const int checkin = GetFunctionCode(GetNameChange(), QStringLiteral("act_df"));
  // The command's window, shown over the page, saves a check-in and closes.
  ctr.RegisterCommand(checkin, [this] {
    // A real window is shown and hidden so that the page loses and regains activation, which is
    // what makes it refresh.
    QDialog window;
    window.show();
    // The rent date, 2024-03-18, is three days ahead and so falls within the five days of notice,
    // which gives the one reminder checked at the end.
    exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq, tq_ts, yskye) "
         "values(1008, 4, 'H8', 1, '1500', '2024-03-18', 5, 0)");
    // kdrq lies on the fixed day, so the row counts as a check-in of today, and its hj of 11878
    // becomes the money taken today.
    exec("insert into client_into(id, fw_id, istrue, kdrq, startdate, enddate, hj) "
         "values(1, 1008, 1, '2024-03-15 09:20:00', '2024-03-15', '2025-03-14', 11878)");
    window.hide();
  });
  TfrmMain_tp page(dm, ctr);
  page.show();
  auto* memo = child<QPlainTextEdit>(&page, "Memo1");
  EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("今天入住：0")));
  ctr.Dispatch(QStringLiteral("act_df"));
  // The activation change is handled from the event queue, so the memo is read only after this
  // call.
  QCoreApplication::processEvents();
  const QString text = memo->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("今天入住：1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("今天实收：11878"))) << text.toStdString();
  EXPECT_EQ(child<QLabel>(&page, "Label8")->text(), QStringLiteral("收租提醒：1"));
}

// One card held to the reader and the answer of one handler. A null expected text means that all
// checks pass and the handler goes on to its window, which here answers with kNotYet.
struct CardCase {
  const char* name;
  void (TfrmMain_tp::*handler)();
  const char* card;  // inner code on the card held to the reader
  const char* expected;
};

TEST_F(HomePage, CardHandlersFindTheHouseOfTheCard) {
  // The cards are matched through dxze: "11" is the let house C1, "12" the vacant C2, and "99"
  // belongs to no house.
  exec("insert into baseinfo(id, flag, code, dxze, expand10) values(1001, 4, 'C1', '11', 1)");
  exec("insert into baseinfo(id, flag, code, dxze, expand10) values(1002, 4, 'C2', '12', 0)");
  // The only open bill, carrying the inner code "11", so a payment with card "12" finds nothing to
  // collect.
  exec("insert into cb(id, fw_code, fwcode, isover, istrue) values(1, 'C1', '11', 0, 1)");
  // With this right the extra fees cases get as far as the card; it is taken away after the loop
  // for the refusal.
  dm.state.RightExtraFees = true;
  const CardCase cases[] = {
      {"check-in, unknown card", &TfrmMain_tp::CardCheckin, "99", "没有该卡对应的房号！"},
      {"check-in, let house", &TfrmMain_tp::CardCheckin, "11", "C1房号已出租,不能再入住!"},
      {"extra fees, unknown card", &TfrmMain_tp::CardExtraFees, "99", "没有该卡对应的房号！"},
      {"extra fees, vacant house", &TfrmMain_tp::CardExtraFees, "12", "C2房号还没出租,不能进行中途补交费用处理!"},
      {"check-out, unknown card", &TfrmMain_tp::CardCheckout, "99", "没有该卡对应的房号！"},
      {"check-out, vacant house", &TfrmMain_tp::CardCheckout, "12", "C2房号还没出租,不能进行退房处理!"},
      {"payment, no open bill", &TfrmMain_tp::CardPay, "12", "没有要收费的记录!"},
      {"check-in, vacant house", &TfrmMain_tp::CardCheckin, "12", nullptr},
      {"payment, open bill", &TfrmMain_tp::CardPay, "11", nullptr},
  };
  devices::SimulatedCardReader reader(install.file(QStringLiteral("reader.json")));
  // The reader is registered globally but lives in this test, so the pointer is cleared at the
  // end, before the reader is destroyed.
  devices::setCardReader(&reader);
  TfrmMain_tp page(dm, ctr);
  for (const CardCase& c : cases) {
    // The serial is built from the inner code, for example 0A0B0C12, so each code has a card of
    // its own and comes back as the same card in later cases.
    const QString serial = QStringLiteral("0A0B0C%1").arg(QString::fromLatin1(c.card));
    // Issue the card with the inner code, then hold it to the reader again.
    ASSERT_TRUE(reader.holdCard(serial));
    IssueDoorCard(QString::fromLatin1(c.card), reader);
    ASSERT_EQ(dialogs.lastMessage(), QStringLiteral("发卡成功!")) << c.name;
    reader.removeCard();
    ASSERT_TRUE(reader.holdCard(serial));
    // Drops the message about issuing the card, so that whatever is read next comes from the
    // handler.
    dialogs.clear();
    (page.*c.handler)();
    ASSERT_FALSE(dialogs.messages().isEmpty()) << c.name;
    if (c.expected)
      EXPECT_EQ(dialogs.lastMessage(), QString::fromUtf8(c.expected)) << c.name;
    else
      EXPECT_TRUE(dialogs.lastMessage().endsWith(kNotYet)) << c.name << dialogs.lastMessage().toStdString();
  }
  dm.state.RightExtraFees = false;
  dialogs.clear();
  // The card of the let house C1 from the last case is still on the reader, so only the missing
  // right can be the reason for the refusal.
  page.CardExtraFees();
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("你没有中途补交费用权力，不能进行操作！"));
  devices::setCardReader(nullptr);
}

// A card check-in prints the deposit slip and the receipt of the tenancy it saved, and nothing
// when the check-in window was closed without saving.
TEST_F(HomePage, CardCheckinPrintsTheSlipsOfASavedCheckin) {
  // The slips are laid out from templates, which a new temporary installation gets only by this
  // call.
  ASSERT_TRUE(report::installDefaultTemplates());
  exec("insert into baseinfo(id, flag, code, dxze, expand10) values(1002, 4, 'C2', '12', 0)");
  exec("insert into baseinfo(id, flag, name, expand4) values(31, 2, '李四', '139')");
  // A plain dialog stands in for the check-in window. What it would do is played by the onModal
  // handlers, which are used up in the order in which they were queued.
  ctr.RegisterForm(formcode::kCheckin, [] { return new QDialog; });
  devices::SimulatedCardReader reader(install.file(QStringLiteral("reader.json")));
  devices::setCardReader(&reader);
  TfrmMain_tp page(dm, ctr);
  ASSERT_TRUE(reader.holdCard(QStringLiteral("0A0B0C12")));
  IssueDoorCard(QStringLiteral("12"), reader);
  reader.removeCard();
  ASSERT_TRUE(reader.holdCard(QStringLiteral("0A0B0C12")));

  // The first round closes the window without saving. No handler for a preview is queued, and the
  // one answer must be used up.
  dialogs.onModal([](QObject*) { return static_cast<int>(QDialog::Rejected); });
  page.CardCheckin();
  EXPECT_TRUE(dialogs.allAnswersUsed());
  // The house found by the card is handed to the window through this state, and it is set even if
  // nothing is saved afterwards.
  EXPECT_EQ(dm.state.CurHouseId, QString("1002"));

  QStringList printed;
  // Writes the tenancy while the window is open, as saving would, and then accepts. The slips are
  // made from this row: a deposit of 1800 within a total of 5000.
  dialogs.onModal([this](QObject*) {
    exec("insert into client_into(id, fw_id, fw_code, kh_id, zkhname, istrue, sbyj, hj, ysje, dj_h) "
         "values(1, 1002, 'C2', 31, '李四', 1, 1800, 5000, 5000, 'Rzd0000001')");
    return static_cast<int>(QDialog::Accepted);
  });
  for (int i = 0; i < 2; ++i)
    dialogs.onModal([&printed](QObject* form) {
      // The text is taken while the preview is open, as the form need not exist afterwards. The
      // cast holds because the two modal windows after the check-in are the previews of the slips.
      printed << static_cast<report::TFrmPreView*>(form)->report().pageText(0);
      return 0;
    });
  page.CardCheckin();
  // The order matters as well as the number: the deposit slip comes first and the receipt second.
  ASSERT_EQ(printed.size(), 2);
  EXPECT_TRUE(printed[0].contains(QStringLiteral("押金收据"))) << printed[0].toStdString();
  EXPECT_TRUE(printed[0].contains(QStringLiteral("壹仟捌佰元整"))) << printed[0].toStdString();
  EXPECT_TRUE(printed[1].contains(QStringLiteral("入住收费收据"))) << printed[1].toStdString();
  // The receipt's capitals are the money taken without the deposits: 5000 - 1800.
  EXPECT_TRUE(printed[1].contains(QStringLiteral("叁仟贰佰元整"))) << printed[1].toStdString();
  devices::setCardReader(nullptr);
}

}  // namespace
