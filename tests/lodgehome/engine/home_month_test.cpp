// A let house's months on lodgehome's own data module: the shared settle command and cashier
// with the product's rules (no document numbers, the payment's extra audit row, the balance
// carried to the next bill).
#include <gtest/gtest.h>

#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

struct HomeMonth : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;
  void SetUp() override {
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(9, 30)));
    dm.AttachConnection(testdata::freshDb());
    dm.state.Product = ProductKind::Home;
    dm.state.OperatorName = u("安");
    dm.state.CurrentFunctionTitle = u("房屋信息");
    dm.state.RightSettleCharges = true;
    dm.state.RightDataOperation = true;
    dm.settings.MeterNames = {u("热水"), u("冷水"), u("电表"), u("燃气")};
    // House 7, rent 1500 a month, paid up to 5 March 2025; tenant 21 since 5 January, settling
    // on the 5th, electricity from 1000 at 0.8.
    testdata::House h;
    h.id = 7;
    h.building = "1";
    h.room = "101";
    h.rent = 1500;
    h.rentPaidTo = QDate(2025, 3, 5);
    testdata::addHouse(db(), h, {{"expand10", true}, {"expand30", u("一区")}, {"z1", 0}, {"z2", 0}, {"z3", 0.8}, {"z4", 0}});
    testdata::addClient(db(), testdata::Client{u("李四"), "13700000000", QString(), QString(), true}, {{"id", 21}});
    testdata::Tenancy t;
    t.houseId = 7;
    t.houseCode = "1#101";
    t.clientId = 21;
    t.tenant = u("李四");
    t.settleDay = 5;
    t.rent = 1500;
    t.start = QDate(2025, 1, 5);
    testdata::addTenancy(db(), t, {{"id", 31}, {"jznum", 1}, {"cs_cb_date", "2025-01-05"}, {"df", 1000.0},
                                   {"enddate", "2025-12-31"}});
  }
  void TearDown() override { Clock::reset(); }
  db::Connection& db() { return *dm.connection(); }

  // Settles house 7 with the electricity reading; the new bill's id.
  qlonglong settle(double electricity) {
    db::Query bills;
    const bill::SettleStart s = bill::StartSettle(dm, bills, "7");
    EXPECT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
    bills.setValue("df", electricity);
    const bill::SettleResult r = bill::FinishSettle(dm, bills, "7", s.month);
    EXPECT_TRUE(r.posted) << r.message.toStdString();
    return r.billId;
  }
  bill::PaymentResult pay(qlonglong id, double paid) {
    db::Query row(&db());
    row.open(QStringLiteral("select * from cb where id=%1").arg(id));
    const Money due = row.asMoney("ssje");
    row.edit();
    row.setValue("cldate", Clock::today());
    row.setValue("ssje", paid);
    return bill::ConfirmPayment(dm, row, due);
  }
};

TEST_F(HomeMonth, SettleAndPayOnTheHomeDataModule) {
  // March: rent 1500 + 100 units of electricity at 0.8 = 1580; 1600 paid, 20 in advance.
  const qlonglong march = settle(1100);
  EXPECT_EQ(testdata::text(db(), "select ysje from cb where thismonth='202503'"), "1580");
  EXPECT_TRUE(testdata::text(db(), "select dj_h from cb").isEmpty());
  ASSERT_TRUE(pay(march, 1600).paid);
  EXPECT_EQ(testdata::text(db(), "select yskye from baseinfo where id=7"), "-20");
  EXPECT_EQ(testdata::text(db(), "select zjyxq from baseinfo where id=7"), "2025-04-05");
  EXPECT_EQ(testdata::column(db(), "select gn+'/'+dz as r from log1 order by id", "r"),
            QStringList({u("房屋信息/新增"), u("租户交钱/收费"), u("房屋信息/修改")}));

  // April carries the 20 paid in advance.
  Clock::setFixed(QDateTime(QDate(2025, 4, 1), QTime(9, 30)));
  const qlonglong april = settle(1150);
  // 1500 + 50 x 0.8 - 20 = 1520.
  EXPECT_EQ(testdata::text(db(), QStringLiteral("select ysje from cb where id=%1").arg(april)), "1520");
  ASSERT_TRUE(pay(april, 1520).paid);
  EXPECT_EQ(testdata::text(db(), "select yskye from baseinfo where id=7"), "0");
}

}  // namespace
