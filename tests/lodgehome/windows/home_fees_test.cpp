// lodgehome's extra fees, parking fees and paid-bill corrections through the shared logic with
// its rules: one deposit, fees and bills named by their id, no audit row on delete, the house
// left alone by a deleted bill. Two connections on one file stand for two operators.
#include <gtest/gtest.h>

#include <memory>

#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/windows/parking_fee.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// House 7 "A#101" let to 张三 with a balance of 120 owed; parking space 51 "A#1" let to 张三.
struct HomeFees : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  testdata::SharedFile file;
  THomeDM dm;
  db::Query row;

  void SetUp() override {
    Clock::setFixed(QDateTime(QDate(2025, 5, 18), QTime(10, 0)));
    db::Connection& c = file.setup();
    testdata::House h;
    h.id = 7;
    h.state = testdata::HouseState::Let;
    h.balance = 120;
    testdata::addHouse(c, h, {{"expand30", u("一处")}});
    testdata::insertRow(c, "fw_cw", {{"id", 51}, {"code", "A#1"}, {"zkhname", u("张三")}, {"expand10", true}});
    operatorOn(dm, u("王五"));
  }
  void TearDown() override { Clock::reset(); }

  void operatorOn(THomeDM& m, const QString& name) {
    m.AttachConnection(file.connect());
    m.state.Product = ProductKind::Home;
    m.state.OperatorName = name;
    m.state.RightDataOperation = true;
    m.state.RightReview = true;
  }
  // The house window's hand-over and the entry dialog's new row.
  void startFee(THomeDM& m, db::Query& fee) {
    m.state.CurHouseId = "7";
    m.state.CurHouseCode = "A#101";
    m.state.CurHouseBranch = u("一处");
    m.state.CurHouseBalance = testdata::text(*m.connection(), "select yskye from baseinfo where id=7");
    extrafee::StartEntry(m, fee, Clock::now());
    extrafee::FillHouse(m, fee);
  }
  void items(db::Query& fee, std::initializer_list<std::pair<const char*, double>> amounts, double received) {
    for (const auto& [column, amount] : amounts) {
      fee.setValue(column, amount);
      extrafee::ItemChanged(fee);
    }
    fee.setValue("hj", received);
    extrafee::ReceivedChanged(fee);
  }
  QString q(const QString& sql) { return testdata::text(file.setup(), sql); }
};

TEST_F(HomeFees, AnExtraFeeTakesOneDepositIsNamedByItsIdAndMovesTheBalance) {
  startFee(dm, row);
  EXPECT_TRUE(row.isNull("yj1"));  // lodgehome keeps one deposit
  EXPECT_TRUE(row.isNull("hth"));
  EXPECT_EQ(row.asString("khname"), u("张三"));
  EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(120));
  items(row, {{"fwzj", 500}}, 600);
  EXPECT_EQ(row.asMoney("yskye"), Money::fromYuan(20));

  const extrafee::SaveResult r = extrafee::Save(dm, row);
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  const QString id = q("select id from bfy");
  EXPECT_EQ(r.docNumber, id);
  EXPECT_EQ(q("select iif(isnull(dj_h),'-',dj_h) from bfy"), "-");
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "20");
  EXPECT_EQ(q("select dxze from bfy"), u("陆佰元整"));
  EXPECT_EQ(testdata::rowText(file.setup(), "select gn,dz,fw_code,zkhname from log1"), u("中途补交费用/新增/A#101/张三"));

  // The ledger's number is the id: that fee whatever the dates; a number that is no id lists none.
  const QDate far(2020, 1, 1);
  struct Case {
    QString number;
    QStringList ids;
  } cases[] = {{id, {id}}, {" " + id + " ", {id}}, {"Bfd0000001", {}}, {"1 or 1=1", {}}};
  for (const Case& c : cases)
    EXPECT_EQ(testdata::column(file.setup(), extrafee::ListSql(far, far, "", "", c.number, ProductKind::Home), "id"),
              c.ids)
        << c.number.toStdString();

  // Deleting writes no audit row and takes back what the fee moved: the house owes its 120 again.
  QString message;
  ASSERT_TRUE(extrafee::Delete(dm, row, &message)) << message.toStdString();
  EXPECT_EQ(q("select count(*) from bfy"), "0");
  EXPECT_EQ(q("select count(*) from log1"), "1");
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "120");
}

TEST_F(HomeFees, TwoOperatorsFeesBothCountInTheHousesBalance) {
  THomeDM other;
  operatorOn(other, u("赵六"));
  db::Query theirs;
  startFee(dm, row);      // both read the balance of 120
  startFee(other, theirs);
  items(theirs, {}, 100);  // they take 100 of the 120 owed: 20 left
  ASSERT_TRUE(extrafee::Save(other, theirs).posted);
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "20");
  items(row, {{"yj", 500}}, 600);  // this one: a deposit of 500, 600 received on the 620 it saw owed
  // The 600 was taken for a balance the other fee has taken since: refused, nothing written.
  const extrafee::SaveResult refused = extrafee::Save(dm, row);
  EXPECT_FALSE(refused.posted);
  EXPECT_EQ(refused.message, db::kRowChangedMessage);
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "20");
  EXPECT_EQ(q("select count(*) from bfy"), "1");
  // Entered again on the 20 still owed. Owed 120 + 500, received 100 + 600: a credit of 80.
  row.cancel();
  startFee(dm, row);
  items(row, {{"yj", 500}}, 600);
  ASSERT_TRUE(extrafee::Save(dm, row).posted);
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "-80");

  // A correction of a fee another operator corrected since this window read it writes nothing.
  const QString id = theirs.asString("id");
  db::Query listed(dm.connection());
  listed.open("select * from bfy where id=" + id);
  theirs.edit();
  theirs.setValue("expand20", u("收据补开"));
  ASSERT_TRUE(extrafee::Save(other, theirs).posted);
  listed.edit();
  listed.setValue("expand20", u("改错了"));
  const extrafee::SaveResult stale = extrafee::Save(dm, listed);
  EXPECT_FALSE(stale.posted);
  EXPECT_EQ(stale.message, db::kRowChangedMessage);
  EXPECT_EQ(q("select expand20 from bfy where id=" + id), u("收据补开"));
}

TEST_F(HomeFees, AFeeThatCannotBePostedLeavesTheBalance) {
  file.setup().executeNative("create trigger refuse_fee before insert on bfy begin select raise(abort, 'disk full'); end");
  startFee(dm, row);
  items(row, {{"fwzj", 500}}, 300);
  const extrafee::SaveResult r = extrafee::Save(dm, row);
  EXPECT_FALSE(r.posted);
  EXPECT_TRUE(r.message.contains("disk full")) << r.message.toStdString();
  EXPECT_EQ(q("select yskye from baseinfo where id=7"), "120");
  EXPECT_EQ(q("select count(*) from log1"), "0");
}

TEST_F(HomeFees, ParkingFeesAreSavedForAChosenSpaceAndDeletedWithoutAuditRow) {
  db::Query fees(dm.connection());
  fees.open(parkingfee::ListSql(Clock::today(), Clock::today(), "", ""));
  struct Refusal {
    const char* name;
    bool right;
    bool chooseSpace;
    const char* message;
  } refusals[] = {{"no data right", false, true, "你没数据操作权力，不能操作数据！"},
                  {"no space", true, false, "请选择车位编号！"}};
  for (const Refusal& c : refusals) {
    dm.state.RightDataOperation = c.right;
    parkingfee::StartEntry(fees, Clock::today());
    dm.state.CurSpaceId = c.chooseSpace ? "51" : "";
    EXPECT_EQ(parkingfee::TakeSpace(dm.state, fees), c.chooseSpace) << c.name;
    fees.setValue("hj", 200.0);
    EXPECT_EQ(parkingfee::Save(dm, fees), u(c.message)) << c.name;
    fees.cancel();
  }
  EXPECT_EQ(q("select count(*) from cw_sf"), "0");

  dm.state.RightDataOperation = true;
  parkingfee::StartEntry(fees, Clock::today());
  dm.state.CurSpaceId = "51";
  dm.state.CurSpaceCode = "A#1";
  dm.state.CurSpaceTenant = u("张三");
  fees.setValue("hj", 50.0);
  ASSERT_TRUE(parkingfee::TakeSpace(dm.state, fees));
  EXPECT_EQ(fees.asMoney("hj"), Money());  // choosing a space resets the amount
  // Cancelling the picker clears only CurSpaceId: the row keeps its space.
  dm.state.CurSpaceId.clear();
  EXPECT_FALSE(parkingfee::TakeSpace(dm.state, fees));
  fees.setValue("hj", 200.0);
  EXPECT_EQ(parkingfee::Save(dm, fees), QString());
  EXPECT_EQ(testdata::rowText(file.setup(), "select cw_id,cw_code,zkhname,hj,dxze,expand9 from cw_sf"),
            u("51/A#1/张三/200/贰佰元整/2025-05-18"));
  EXPECT_EQ(testdata::rowText(file.setup(), "select gn,dz,fw_code,zkhname from log1"), u("车位费用管理/新增/A#1/张三"));
  EXPECT_FALSE(fees.isNull("id"));  // the receipt is printed by it right after the save

  QString message;
  ASSERT_TRUE(parkingfee::Delete(dm, fees, &message)) << message.toStdString();
  EXPECT_EQ(q("select count(*) from cw_sf"), "0");
  EXPECT_EQ(q("select count(*) from log1"), "1");
}

// Another operator lets the space to someone else, or deletes it, after the picker showed it: the
// fee names the space's tenant as stored, and a deleted space takes no fee.
TEST_F(HomeFees, ANewParkingFeeNamesTheSpacesTenantAsStoredAtTheSave) {
  dm.state.RightDataOperation = true;
  db::Query fees(dm.connection());
  fees.open(parkingfee::ListSql(Clock::today(), Clock::today(), "", ""));
  dm.state.CurSpaceId = "51";
  dm.state.CurSpaceCode = "A#1";
  dm.state.CurSpaceTenant = u("张三");
  parkingfee::StartEntry(fees, Clock::today());
  ASSERT_TRUE(parkingfee::TakeSpace(dm.state, fees));
  fees.setValue("hj", 80.0);
  file.setup().execute(u("update fw_cw set zkhname='李四' where id=51"));
  ASSERT_EQ(parkingfee::Save(dm, fees), QString());
  EXPECT_EQ(testdata::rowText(file.setup(), "select cw_id,cw_code,zkhname,hj from cw_sf"), u("51/A#1/李四/80"));

  parkingfee::StartEntry(fees, Clock::today());
  ASSERT_TRUE(parkingfee::TakeSpace(dm.state, fees));
  fees.setValue("hj", 80.0);
  file.setup().execute("delete from fw_cw where id=51");
  EXPECT_EQ(parkingfee::Save(dm, fees), u("该记录已被其他操作员修改，请刷新后再试!"));
  fees.cancel();
  EXPECT_EQ(q("select count(*) from cw_sf"), "1");
}

TEST_F(HomeFees, ParkingFeesListByExactReceiptOrByRangeAndQuotedFilters) {
  db::Connection& c = file.setup();
  const auto fee = [&](int id, const char* day, const char* space, const QString& tenant) {
    testdata::insertRow(c, "cw_sf", {{"id", id}, {"expand9", day}, {"cw_code", space}, {"zkhname", tenant}, {"hj", 100}});
  };
  fee(5, "2025-04-30", "A#1", u("张三"));
  fee(15, "2025-05-02", "A#2", u("李四"));
  fee(25, "2025-05-31 18:00:00", "B#1", u("王'五"));
  fee(35, "2025-06-01", "A#1", u("张三"));
  struct Case {
    const char* name;
    QString space, tenant, receipt;
    QStringList ids;
  } cases[] = {
      {"the month", "", "", "", {"15", "25"}},
      {"space", "A#", "", "", {"15"}},
      {"tenant with a quote", "", u("王'"), "", {"25"}},
      {"receipt 5 alone, before the range", "", "", "5", {"5"}},
      {"receipt 15 whatever the filters", "B#", u("没有"), "15", {"15"}},
      {"no such receipt", "", "", "7", {}},
      {"a receipt that is no number", "", "", "5' or '1'='1", {}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(testdata::column(c, parkingfee::ListSql(QDate(2025, 5, 1), QDate(2025, 5, 31), k.space, k.tenant, k.receipt),
                               "id"),
              k.ids)
        << k.name;
}

TEST_F(HomeFees, DeletingAPaidBillLeavesTheHouseAndWritesNoAuditRow) {
  db::Connection& c = file.setup();
  const QString paidTo = q("select zjyxq from baseinfo where id=7");
  testdata::Bill b;
  b.houseId = 7;
  b.houseCode = "A#101";
  b.month = "202505";
  b.rent = 1500;
  b.paid = 1500;
  b.closed = true;
  const qlonglong id = testdata::addBill(c, b, {{"cbdatetime", QDate(2025, 5, 1)}});
  EXPECT_EQ(bill::PaidBillOfNumberSql(QString::number(id), ProductKind::Home),
            "select * from cb where id=" + QString::number(id));

  db::Query bills(dm.connection());
  bills.open(bill::PaidBillOfNumberSql(QString::number(id), ProductKind::Home));
  ASSERT_EQ(bills.recordCount(), 1);
  // Another operator corrects the bill first: this window's delete is refused.
  THomeDM other;
  operatorOn(other, u("赵六"));
  other.connection()->execute("update cb set ssje=1400 where id=" + QString::number(id));
  EXPECT_THROW(bill::DeletePaidBill(dm, bills), db::RowChanged);
  EXPECT_EQ(q("select count(*) from cb"), "1");

  bills.reopen();
  EXPECT_EQ(bill::DeletePaidBill(dm, bills), QString());
  EXPECT_EQ(q("select count(*) from cb"), "0");
  EXPECT_EQ(q("select zjyxq from baseinfo where id=7"), paidTo);  // corrected by hand, if at all
  EXPECT_EQ(q("select count(*) from log1"), "0");
}

TEST_F(HomeFees, TypedFiltersWithAQuoteNarrowTheListsAndBreakNothing) {
  db::Connection& c = file.setup();
  testdata::House h;
  h.code = "O'Neil#1";
  const qlonglong house = testdata::addHouse(c, h);
  testdata::Bill b;
  b.houseId = house;
  b.houseCode = "O'Neil#1";
  b.month = "202505";
  b.closed = true;
  testdata::addBill(c, b);
  testdata::addExtraFee(c, house, "O'Neil#1", {{"expand9", QDate(2025, 5, 18)}, {"khname", "O'Neil"}});
  testdata::insertRow(c, "cw_sf", {{"cw_code", "O'1"}, {"zkhname", "O'Neil"}, {"expand9", QDate(2025, 5, 18)}});
  const QDate today = Clock::today();
  struct Case {
    const char* name;
    QString sql;
    int rows;
  } cases[] = {
      {"paid bills by house", bill::PaidBillsSql("O'Neil", "", "202505"), 1},
      {"paid bills, no such house", bill::PaidBillsSql("O'Neil' or ''='", "", "202505"), 0},
      {"extra fees by client", extrafee::ListSql(today, today, "", "O'N", "", ProductKind::Home), 1},
      {"extra fees by house", extrafee::ListSql(today, today, "l'#", "", "", ProductKind::Home), 0},
      {"parking fees by space and tenant", parkingfee::ListSql(today, today, "O'", "O'Neil"), 1},
  };
  for (const Case& k : cases) {
    db::Query list(&c);
    ASSERT_NO_THROW(list.open(k.sql)) << k.name;
    EXPECT_EQ(list.recordCount(), k.rows) << k.name;
  }
}

}  // namespace
