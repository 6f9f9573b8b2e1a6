/*
 * Drives the data-check window and the correction hub by clicking their widgets, found by object
 * name, and checks the outcome in grids, recorded messages and the database. The first two tests
 * seed houses, check-ins and bills, press the scan button to fill the grids, then correct or
 * delete records and read the tables back. The third sends an action through a dispatcher of its
 * own and walks the nested modal dialogs it opens. Answers and modal handlers are set up before
 * the click that needs them, because the dialog runs inside that click.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/billing/commands/ucwfx_ui.h"
#include "common/billing/commands/ucwjz_ui.h"
#include "common/shell/ctr_form.h"
#include "support/test_data.h"

namespace {

using testdata::u;

class DataChecksWindow : public DataModuleTest {};

TEST_F(DataChecksWindow, ScanRepairsListsAndDeletesAStaleBill) {
  dm.state.RightDataOperation = true;
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.rentPaidTo = QDate(2024, 12, 5);
  const qlonglong house = testdata::addHouse(conn(), h);
  testdata::Bill b;
  b.houseId = house;
  b.houseCode = testdata::houseCode(h);
  b.month = u("202410");
  testdata::addBill(conn(), b, {{"istrue", true}, {"cb_update", QDate(2024, 10, 6)}, {"zjyxq", QDate(2024, 11, 5)}});
  // The paid quarter to 5 December already charged October's rent: the open October bill is stale.
  testdata::Bill quarter = b;
  quarter.month = u("202409");
  quarter.closed = true;
  // The closed bill's period, 6 September to 5 December, contains the open bill's 6 October to 5
  // November; that overlap is what puts the open one in grid4.
  testdata::addBill(conn(), quarter, {{"istrue", true}, {"cb_update", QDate(2024, 9, 6)}, {"zjyxq", QDate(2024, 12, 5)}});
  // Overwrites the payment type of the check-in that addHouse made for the let house, so the scan
  // has a row for grid3.
  exec(u("update client_into set jzlx='' where fw_code='A#101'"));

  TfrmCwfx w(dm);
  w.show();
  w.findChild<QPushButton*>(QStringLiteral("btnScan"))->click();
  EXPECT_EQ(dialogs.lastMessage(), u("扫描完毕！"));
  // Settlement day 5 from the house's 2024-12-05 (the house has no building on file).
  EXPECT_EQ(count(u("select jfdate from client_into where fw_code='A#101'")), 5);
  EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblSummary"))->text().contains(u("1 条入住记录")));
  // The one house feeds several lists at once: its building A was never added, which gives the row
  // here, and its payment type gives the row in grid3.
  EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("grid2"))->rowCount(), 1);
  EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("grid3"))->rowCount(), 1);
  auto* bills = w.findChild<QTableWidget*>(QStringLiteral("grid4"));
  ASSERT_EQ(bills->rowCount(), 1);
  EXPECT_EQ(bills->item(0, 2)->text(), u("202410"));
  // Deletion works on the current row, so one is selected first, and the confirmation is answered
  // in advance.
  bills->setCurrentCell(0, 0);
  dialogs.answerYes();
  w.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
  EXPECT_EQ(bills->rowCount(), 0);
  // Only the closed quarter bill is left.
  EXPECT_EQ(count(u("select count(*) from cb")), 1);
}

TEST_F(DataChecksWindow, ListsAreCorrectedOneRecordAtATime) {
  testdata::addBuilding(conn());
  testdata::House wrongDate;
  wrongDate.state = testdata::HouseState::Let;
  // 2000-01-01 is how a rent date that was never set looks, which puts this house in grid1. The
  // second house has building X, not on file, for grid2, and its payment type is changed below for
  // grid3.
  wrongDate.rentPaidTo = QDate(2000, 1, 1);
  const qlonglong dated = testdata::addHouse(conn(), wrongDate);
  testdata::House lost;
  lost.building = u("X");
  lost.code = u("X#201");
  lost.state = testdata::HouseState::Let;
  lost.tenant = u("李四");
  const qlonglong moved = testdata::addHouse(conn(), lost);
  exec(u("update client_into set jzlx='' where fw_code='X#201'"));

  TfrmCwfx w(dm);
  w.show();
  auto button = [&](const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); };
  auto grid = [&](const char* name) { return w.findChild<QTableWidget*>(QLatin1String(name)); };
  // Nothing has been scanned yet, so the lists are empty and both buttons answer with a message
  // instead of opening anything.
  button("btnEdit1")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("没有数据可以编辑！"));
  button("btnView")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("没有数据可以查看！"));
  button("btnScan")->click();
  // ASSERT rather than EXPECT: with no row, item(0, 1) would be null and the next line would
  // crash.
  ASSERT_EQ(grid("grid1")->rowCount(), 1);
  EXPECT_EQ(grid("grid1")->item(0, 1)->text(), u("张三"));  // the tenant, looked up
  ASSERT_EQ(grid("grid2")->rowCount(), 1);
  ASSERT_EQ(grid("grid3")->rowCount(), 1);

  // List 1: the date box is only open while editing; without the data right the save is refused
  // and the window stays in edit mode.
  auto* date = w.findChild<QDateEdit*>(QStringLiteral("dtZjyxq"));
  EXPECT_FALSE(date->isEnabled());
  button("btnEdit1")->click();
  EXPECT_TRUE(date->isEnabled());
  EXPECT_FALSE(button("btnEdit1")->isEnabled());
  EXPECT_FALSE(grid("grid1")->isEnabled());
  date->setDate(QDate(2024, 6, 1));
  button("btnSave1")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("你没数据操作权力，不能操作数据！"));
  EXPECT_TRUE(button("btnSave1")->isEnabled());
  // The right is granted while the window is still in edit mode. The second click saves the date
  // already entered, which shows that the right is read at each save and that a refusal keeps the
  // input.
  dm.state.RightDataOperation = true;
  button("btnSave1")->click();
  EXPECT_FALSE(button("btnSave1")->isEnabled());
  EXPECT_TRUE(grid("grid1")->isEnabled());
  EXPECT_EQ(scalar(u("select zjyxq from baseinfo where id=%1").arg(dated)).toDate(), QDate(2024, 6, 1));
  // Column 5 is the house's paid-to date; the row is refreshed by the save itself, without a new
  // scan.
  EXPECT_EQ(grid("grid1")->item(0, 5)->text(), u("2024-06-01"));
  EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblSummary"))->text().contains(u("2024-06-01")));

  // List 2: the building drop-down offers the buildings on file; building and office follow it.
  button("btnEdit2")->click();
  auto* building = w.findChild<QComboBox*>(QStringLiteral("cbBuilding"));
  ASSERT_EQ(building->count(), 1);
  building->setCurrentIndex(0);
  button("btnSave2")->click();
  // Building and office are both A now, hence "AA" when joined; the house started out in building
  // X.
  EXPECT_EQ(scalar(u("select expand7+expand30 from baseinfo where id=%1").arg(moved)).toString(), u("AA"));
  // "取消" leaves the record as it is.
  button("btnEdit3")->click();
  w.findChild<QComboBox*>(QStringLiteral("cbPaymentType"))->setCurrentText(u("半年交租"));
  button("btnCancel3")->click();
  EXPECT_EQ(scalar(u("select jzlx from client_into where fw_code='X#201'")).toString(), QString());
  button("btnEdit3")->click();
  w.findChild<QComboBox*>(QStringLiteral("cbPaymentType"))->setCurrentText(u("半年交租"));
  button("btnSave3")->click();
  EXPECT_EQ(scalar(u("select jzlx from client_into where fw_code='X#201'")).toString(), u("半年交租"));
  // One audit row each for the rent date, the building and the payment type. The refused save and
  // the cancelled edit wrote none.
  EXPECT_EQ(count(u("select count(*) from log1 where gn='系统错位智能识别'")), 3);

  // "查看情况": the ledger of the house and its tenant over the last year, with the view right.
  button("btnView")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("你没有对帐审核权力，不能进行操作！"));
  dm.state.RightViewHouseDetail = true;
  // Registers a bare dialog under code 2 holding just the four named fields the test reads back.
  // The factory captures nothing, so it keeps no reference to this test's locals.
  GetCtrForm()->RegisterForm(2, [] {
    auto* ledger = new QDialog;
    for (const char* name : {"dtStart", "dtEnd"}) (new QDateEdit(ledger))->setObjectName(QLatin1String(name));
    for (const char* name : {"edtCheck", "Edit1"}) (new QLineEdit(ledger))->setObjectName(QLatin1String(name));
    return ledger;
  });
  QStringList seen;
  // The fields are read while the dialog is open, after the window has filled them in.
  dialogs.onModal([&](QObject* form) {
    seen << form->findChild<QDateEdit*>(QStringLiteral("dtStart"))->date().toString(Qt::ISODate)
         << form->findChild<QDateEdit*>(QStringLiteral("dtEnd"))->date().toString(Qt::ISODate)
         << form->findChild<QLineEdit*>(QStringLiteral("edtCheck"))->text()
         << form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
    return 0;
  });
  button("btnView")->click();
  // The range ends on 2024-03-15 and starts exactly one year earlier; code and tenant belong to
  // the house in grid1, not to X#201.
  EXPECT_EQ(seen, (QStringList{u("2023-03-15"), u("2024-03-15"), u("A#101"), u("张三")}));

  // A second scan finds the corrected records sound.
  button("btnScan")->click();
  EXPECT_EQ(grid("grid2")->rowCount(), 0);
  EXPECT_EQ(grid("grid3")->rowCount(), 0);
}

TEST_F(DataChecksWindow, CorrectionHubDispatchesItsThreeWindows) {
  Tclass_ctr_form dispatcher;
  // Ties the local dispatcher to the function codes in dm.state, which is why the code can be read
  // back from there at the end.
  FunctionState functions{dm.state.CurrentFunctionCode, dm.state.PreviousFunctionCode, dm.state.CurrentFunctionTitle};
  dispatcher.SetState(&functions);
  QList<int> opened;
  // Each factory notes its own code, captured by value because the loop variable changes. The
  // dialogs are created without a title, so the titles checked below are set after creation.
  for (const int code : {26, 87, 112})
    dispatcher.RegisterForm(code, [&opened, code] {
      opened.append(code);
      return new QDialog;
    });
  RegisterCwjzForm(dispatcher);
  QStringList titles;
  dialogs.onModal([&](QObject* form) {
    auto* hub = qobject_cast<QDialog*>(form);
    titles << hub->windowTitle();
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3"}) {
      // The child opens while the hub's handler is still running, so its handler is installed just
      // before each click.
      dialogs.onModal([&](QObject* child) {
        titles << qobject_cast<QDialog*>(child)->windowTitle();
        return 0;
      });
      hub->findChild<QPushButton*>(QLatin1String(name))->click();
    }
    return 0;
  });
  dm.state.CurrentFunctionCode = 111;
  dispatcher.Dispatch(QStringLiteral("act_cwjz"));
  EXPECT_EQ(opened, (QList<int>{26, 87, 112}));
  // The hub's title comes first, then the children in button order: 26, 87, 112.
  EXPECT_EQ(titles, (QStringList{u("收费纠正"), u("客户入住纠正"), u("退房信息纠正"), u("收费数据纠正")}));
  // The code of the last window opened stays in place; it does not go back to the hub's 111.
  EXPECT_EQ(dm.state.CurrentFunctionCode, 112);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

}  // namespace
