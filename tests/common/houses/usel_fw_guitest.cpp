/*
 * Drives the modal house picker against a database holding one let and one vacant house, and
 * checks both what it lists and what it leaves in dm.state. Each opening goes through open(),
 * which runs a test's script while the picker is modal and then destroys the picker. dm outlives
 * the pickers, so picks are read from it afterwards, and values left by one opening are still
 * there when the next begins.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "houses_fixture.h"
#include "common/houses/usel_fw_ui.h"
#include "support/test_data.h"

namespace {

using testdata::u;

class HousePicker : public DataModuleTest {
 protected:
  HousePicker() {
    const qlonglong type = testdata::addHouseType(conn(), u("单间"));
    testdata::House let;
    let.state = testdata::HouseState::Let;
    let.innerCode = u("5001");
    let.balance = 35.5;
    testdata::addHouse(conn(), let, {{"expand8", type}});
    testdata::House vacant;
    vacant.building = u("2");
    vacant.room = u("210");
    testdata::addHouse(conn(), vacant);
  }
  // Opens a picker, lets `act` work on it and returns the codes it listed before.
  QStringList open(const std::function<void(TfrmSel_fw&)>& act) {
    QStringList shown;
    TfrmSel_fw picker(dm);
    // The handler must be registered before showModal(), which runs it. The codes are read ahead
    // of act, so a query made inside act does not change what open() returns.
    dialogs.onModal([&](QObject*) {
      picker.show();
      shown = codes(picker);
      act(picker);
      return int(picker.result());
    });
    ui::showModal(&picker);
    return shown;
  }
  static QStringList codes(TfrmSel_fw& p) {
    auto* grid = p.findChild<QTableView*>("cxGrid1DBTableView1");
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 2).data().toString();
    return out;
  }
  static void click(TfrmSel_fw& p, const char* name) { p.findChild<QPushButton*>(name)->click(); }
};

TEST_F(HousePicker, PickHandsTheHouseOver) {
  // A leftover id, so the comparison with the database below proves that the pick replaced it.
  dm.state.CurHouseId = u("stale");
  const QStringList shown = open([&](TfrmSel_fw& p) {
    auto* grid = p.findChild<QTableView*>("cxGrid1DBTableView1");
    EXPECT_EQ(grid->model()->index(0, 4).data().toString(), u("张三"));      // tenant
    EXPECT_EQ(grid->model()->index(0, 8).data().toString(), u("单间"));      // house type by id
    EXPECT_TRUE(grid->model()->index(1, 4).data().toString().isEmpty());    // vacant: no tenant
    EXPECT_TRUE(grid->isColumnHidden(0));
    // No row is selected beforehand: the picker has to start on row 0, the let house.
    click(p, "btnSelect");
  });
  EXPECT_EQ(shown, (QStringList{u("A#101"), u("2#210")}));
  EXPECT_EQ(dm.state.CurHouseCode, u("A#101"));
  EXPECT_EQ(dm.state.CurHouseInnerCode, u("5001"));
  EXPECT_EQ(dm.state.CurHouseBalance, u("35.5"));
  EXPECT_EQ(dm.state.CurHouseElecMeter, u("总电表"));
  EXPECT_EQ(dm.state.CurHouseRentValidUntil.date(), QDate(2024, 4, 4));
  EXPECT_EQ(dm.state.CurHouseId, testdata::text(conn(), "select id from baseinfo where code='A#101'"));

  // "返回" picks nothing: the id stays empty.
  open([&](TfrmSel_fw& p) { click(p, "btnReturn"); });
  // The first opening left the id of A#101 here, so an empty id means this opening cleared it.
  EXPECT_TRUE(dm.state.CurHouseId.isEmpty());

  // A vacant house without a rent date hands over an empty date.
  open([&](TfrmSel_fw& p) {
    p.findChild<QTableView*>("cxGrid1DBTableView1")->selectRow(1);
    click(p, "btnSelect");
  });
  EXPECT_EQ(dm.state.CurHouseCode, u("2#210"));
  EXPECT_FALSE(dm.state.CurHouseRentValidUntil.isValid());
}

TEST_F(HousePicker, RentedOnlyHoldsForOneOpening) {
  dm.state.PickRentedOnly = true;
  EXPECT_EQ(open([&](TfrmSel_fw& p) {
              // Both codes contain a 1 (A#101 and 2#210), so the text alone would keep both; the
              // rented-only restriction has to apply to the query as well.
              p.findChild<QLineEdit*>("edtCode")->setText(u("1"));
              click(p, "btnQuery");
              EXPECT_EQ(codes(p), QStringList{u("A#101")});  // 2#210 is vacant
            }),
            QStringList{u("A#101")});
  EXPECT_FALSE(dm.state.PickRentedOnly);
  EXPECT_EQ(open([](TfrmSel_fw&) {}).size(), 2);
}

TEST_F(HousePicker, FindsByCodeTenantAndCard) {
  open([&](TfrmSel_fw& p) {
    auto* code = p.findChild<QLineEdit*>("edtCode");
    // setText() does not emit textEdited, so typing is imitated by emitting the signal; the text
    // of the box itself stays unchanged.
    Q_EMIT code->textEdited(u("10"));  // every code containing 10, wherever
    auto* matches = p.findChild<QListWidget*>("lstCodes");
    ASSERT_EQ(matches->count(), 2);
    Q_EMIT code->textEdited(u("21"));
    // A failed ASSERT leaves this lambda, so item(0) below is never read from an empty list.
    ASSERT_EQ(matches->count(), 1);
    Q_EMIT matches->itemClicked(matches->item(0));
    EXPECT_EQ(code->text(), u("2#210"));
    Q_EMIT code->textEdited(QString());  // an empty box offers every code
    EXPECT_EQ(matches->count(), 2);
    // The click on the match put 2#210 into the box; it would otherwise still be there during the
    // tenant queries.
    code->clear();

    auto* client = p.findChild<QLineEdit*>("edtClient");
    client->setText(u("张"));
    click(p, "btnQuery");
    EXPECT_EQ(codes(p), QStringList{u("A#101")});
    client->setText(u("无此人"));  // no current tenancy: an empty list, no error
    click(p, "btnQuery");
    EXPECT_TRUE(codes(p).isEmpty());

    p.SetCardReader([] { return u("5001"); });
    // click() also works on a hidden button. The test leaves the unknown tenant in edtClient, and
    // the card must find its house all the same.
    click(p, "btnCard");
    EXPECT_EQ(p.findChild<QLineEdit*>("edtInner")->text(), u("5001"));
    EXPECT_EQ(codes(p), QStringList{u("A#101")});
    p.SetCardReader([] { return QString(); });
    click(p, "btnCard");
    EXPECT_EQ(dialogs.lastMessage(), u("读卡失败！"));
    EXPECT_TRUE(p.findChild<QPushButton*>("btnCard")->isHidden());  // not in card mode
  });
  dm.settings.CardMode = u("1");
  open([](TfrmSel_fw& p) { EXPECT_FALSE(p.findChild<QPushButton*>("btnCard")->isHidden()); });
}

}  // namespace
