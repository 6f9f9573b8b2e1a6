#include <gtest/gtest.h>

#include <functional>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/bills/bill_corrections.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/meter_reading.h"

using namespace billrows;

namespace {

class Payment : public BillingDm {
 public:
  Payment() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("租户交钱");
    bills.setConnection(&conn());
  }

  // An open bill of house 7 for May 2024, due 1200, paid up to 2024-06-20, settlement day 20.
  qlonglong openBill(testdata::Values more = {}) { return payableBill(conn(), 1200, more); }
  // The cashier's dialog on the bill: the row in edit, today's date, the amount typed.
  bill::PaymentResult pay(qlonglong id, double paid) {
    bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
    const Money due = bills.asMoney("ssje");
    bills.edit();
    bills.setValue("cldate", QDate(2024, 5, 18));
    bills.setValue("ssje", paid);
    return bill::ConfirmPayment(dm, bills, due);
  }
  QString house(const char* column) { return conn().scalar(QStringLiteral("select %1 from baseinfo where id=7").arg(column)).toString(); }
  QString tenancy(const char* column) {
    return conn().scalar(QStringLiteral("select %1 from client_into where id=31").arg(column)).toString();
  }
  QString billValue(qlonglong id, const char* column) {
    return conn().scalar(QStringLiteral("select %1 from cb where id=%2").arg(column).arg(id)).toString();
  }
  Money houseBalance() { return Money::fromText(house("yskye")); }
  qlonglong count(const QString& sql) { return conn().scalar(sql).toLongLong(); }
  Money broughtIn(qlonglong id) { return Money::fromText(billValue(id, "up_yskye")); }
  Money due(qlonglong id) { return Money::fromText(billValue(id, "ysje")); }

  // "结算租金水电及收费" on house 7 with the readings typed (hot, cold, electricity, gas).
  bill::SettleResult settle(std::array<double, 4> readings) {
    const bill::SettleStart s = bill::StartSettle(dm, bills, "7");
    EXPECT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
    if (s.next != bill::SettleStart::Next::EnterReadings) return {};
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) bills.setValue(cols[m], readings[m]);
    return bill::FinishSettle(dm, bills, "7", s.month);
  }
  // The monthly reading window's new reading of house 7 for a month of 2024; the bill's id.
  qlonglong readMonth(int month, std::array<double, 4> readings, const QString& cycle = u("月交租")) {
    db::Query row;
    EXPECT_EQ(startReading(dm, row, QStringLiteral("2024%1").arg(month, 2, 10, QLatin1Char('0')), cycle), QString());
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) row.setValue(cols[m], readings[m]);
    const reading::SaveOutcome o = reading::SaveReading(dm, row, true, "2024", QString::number(month));
    EXPECT_TRUE(o.posted) << o.message.toStdString();
    return o.posted ? row.asInt("id") : 0;
  }

  // House 7 without bills or fees, paid up to 2024-05-20 with balance 0, on 2024-05-18.
  void startOver(ProductKind product) {
    dm.state.Product = product;
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    conn().execute("delete from cb");
    conn().execute("delete from bfy");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
    update(conn(), "baseinfo", 7, "yskye", 0);
  }
  // The extra-fee entry on house 7 (balance 0): a deposit of 500 with 300 received, saved.
  bool saveDepositShort(db::Query& fee) {
    dm.state.CurHouseId = "7";
    dm.state.CurHouseCode = "1#101";
    dm.state.CurHouseBalance = "0";
    extrafee::StartEntry(dm, fee, Clock::now());
    extrafee::FillHouse(dm, fee);
    fee.setValue("yj", 500);
    extrafee::ItemChanged(fee);
    fee.setValue("hj", 300);
    extrafee::ReceivedChanged(fee);
    return extrafee::Save(dm, fee).posted;
  }

  db::Query bills;
};

TEST_F(Payment, ClosesTheBillAndCarriesTheBalanceIntoTheHouse) {
  struct Case {
    const char* name;
    double houseBalance;  // the house's balance when the cashier confirms
    double broughtIn;     // the bill's up_yskye
    double paid;
    double billBalance;   // yskye on the bill
    double houseAfter;
    const char* capitals;
  };
  const Case cases[] = {
      {"in full", 0, 0, 1200, 0, 0, "壹仟贰佰元整"},
      {"in part", 0, 0, 1000, 200, 200, "壹仟元整"},
      {"more than due", 0, 0, 1500, -300, -300, "壹仟伍佰元整"},
      {"balance brought in", 150, 150, 1000, 200, 200, "壹仟元整"},
      // An extra fee of 80 raised the house's balance after the bill was made: it stays.
      {"extra fee between bill and payment", 230, 150, 1000, 200, 280, "壹仟元整"},
      {"nothing paid", 0, 0, 0, 1200, 1200, "零元整"},
  };
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    conn().execute("delete from log1");
    update(conn(), "baseinfo", 7, "yskye", c.houseBalance);
    const qlonglong id = openBill({{"up_yskye", c.broughtIn}});
    const bill::PaymentResult r = pay(id, c.paid);
    ASSERT_TRUE(r.paid) << c.name << ": " << r.message.toStdString();
    EXPECT_EQ(r.billId, id) << c.name;
    EXPECT_EQ(r.balance, Money::fromYuan(c.billBalance)) << c.name;
    EXPECT_EQ(bills.state(), db::Query::State::Browse) << c.name;
    EXPECT_EQ(Money::fromText(billValue(id, "yskye")), Money::fromYuan(c.billBalance)) << c.name;
    EXPECT_EQ(Money::fromText(billValue(id, "ssje")), Money::fromYuan(c.paid)) << c.name;
    EXPECT_EQ(billValue(id, "isover"), QString("true")) << c.name;
    EXPECT_EQ(billValue(id, "oprman_sf"), u("王五")) << c.name;
    EXPECT_EQ(billValue(id, "dxze"), u(c.capitals)) << c.name;
    EXPECT_EQ(billValue(id, "dj_h"), QString("Sfd0000005")) << c.name;
    EXPECT_EQ(Money::fromText(house("yskye")), Money::fromYuan(c.houseAfter)) << c.name;
    EXPECT_EQ(house("zjyxq"), QString("2024-06-20")) << c.name;
    EXPECT_EQ(house("zjyxq_sd"), QString("2024-06-20")) << c.name;
    EXPECT_EQ(conn().scalar("select dz||'/'||gn||'/'||fw_code||'/'||zkhname from log1").toString(),
              u("修改/租户交钱/1#101/张三"))
        << c.name;
  }
}

TEST_F(Payment, PassesRentPaymentTypeContractEndAndSettlementDayOn) {
  struct Case {
    const char* name;
    int billDay;           // jfdate of the bill
    const char* paidTo;    // zjyxq of the bill
    double newRent;        // fwzj_new
    const char* day;       // the tenancy's settlement day afterwards
    const char* cycle;     // and its payment type
    const char* rent;      // the house's monthly rent
  };
  const Case cases[] = {
      {"paid to the 15th", 15, "2024-04-15", 0, "15", "季度交租", "1000"},
      {"paid to the month's end", 15, "2024-03-31", 1200, "0", "季度交租", "1200"},
      {"paid to the 29th", 20, "2024-02-29", 0, "0", "季度交租", "1000"},
      {"month-end tenancy paid to the 15th", 0, "2024-04-15", 0, "20", "月交租", "1000"},
  };
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    update(conn(), "client_into", 31, "jfdate", 20);
    update(conn(), "client_into", 31, "jzlx", u("月交租"));
    update(conn(), "client_into", 31, "enddate", "2025-03-19");
    update(conn(), "baseinfo", 7, "expand5", "1000");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-01-20");  // paid up to before each bill's date
    const qlonglong id = openBill({{"jfdate", c.billDay}, {"zjyxq", c.paidTo}, {"fwzj_new", c.newRent},
                                   {"jzlx", u("季度交租")}, {"enddate", "2026-03-19"}});
    const bill::PaymentResult r = pay(id, 1200);
    ASSERT_TRUE(r.paid) << c.name << ": " << r.message.toStdString();
    EXPECT_EQ(tenancy("jfdate"), QString(c.day)) << c.name;
    EXPECT_EQ(tenancy("jzlx"), u(c.cycle)) << c.name;
    EXPECT_EQ(tenancy("enddate"), QString(c.billDay == 0 ? "2025-03-19" : "2026-03-19")) << c.name;
    EXPECT_EQ(Money::fromText(house("expand5")), Money::fromText(c.rent)) << c.name;
    EXPECT_EQ(house("zjyxq"), QString(c.paidTo)) << c.name;
  }
}

TEST_F(Payment, RefusedOrFailedPaymentWritesNothing) {
  // No right to change data.
  const qlonglong id = openBill();
  dm.state.RightDataOperation = false;
  bill::PaymentResult r = pay(id, 1000);
  EXPECT_FALSE(r.paid);
  EXPECT_EQ(r.message, u("你没数据操作权力，不能操作数据！"));
  bills.cancel();

  // The bill's post fails after the house and the tenancy were updated: both go back.
  dm.state.RightDataOperation = true;
  update(conn(), "baseinfo", 7, "yskye", 50);
  conn().executeNative("CREATE TRIGGER refuse_cb BEFORE UPDATE ON cb BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  r = pay(id, 1000);
  EXPECT_FALSE(r.paid);
  EXPECT_TRUE(r.message.startsWith(u("收费没有保存："))) << r.message.toStdString();
  EXPECT_EQ(bills.state(), db::Query::State::Edit);
  EXPECT_EQ(Money::fromText(house("yskye")), Money::fromYuan(50));
  EXPECT_EQ(house("zjyxq"), QString("2024-05-20"));
  EXPECT_EQ(tenancy("jfdate"), QString("20"));
  EXPECT_EQ(billValue(id, "isover"), QString("false"));
  EXPECT_EQ(conn().scalar("select count(*) from log1").toInt(), 0);

  // The house of the bill is gone: nothing is written either.
  conn().executeNative("DROP TRIGGER refuse_cb");
  bills.cancel();
  const qlonglong orphan = openBill({{"fw_id", 99}});
  r = pay(orphan, 1000);
  EXPECT_FALSE(r.paid);
  EXPECT_EQ(billValue(orphan, "isover"), QString("false"));
  EXPECT_EQ(conn().scalar("select count(*) from log1").toInt(), 0);
}

TEST(PaymentRules, SettlementDayAfterPayment) {
  EXPECT_EQ(bill::SettleDayAfterPayment(15, QDate(2024, 4, 15)), 15);
  EXPECT_EQ(bill::SettleDayAfterPayment(15, QDate(2024, 4, 28)), 28);
  EXPECT_EQ(bill::SettleDayAfterPayment(15, QDate(2024, 3, 29)), 0);
  EXPECT_EQ(bill::SettleDayAfterPayment(0, QDate(2024, 4, 28)), -1);
  EXPECT_EQ(bill::SettleDayAfterPayment(0, QDate(2024, 4, 30)), 0);
  EXPECT_EQ(bill::SettleDayAfterPayment(15, QDate()), -1);
}

// House, tenant, check-in, the month's bill, a part payment, and the next month's bill that
// brings the rest in.
TEST_F(Payment, TheNextBillCarriesTheBalance) {
  const bill::SettleResult may = settle({6, 110, 1100, 1});
  ASSERT_TRUE(may.posted) << may.message.toStdString();
  EXPECT_EQ(may.due, Money::fromYuan(1106));

  const bill::PaymentResult paid = pay(may.billId, 1000);
  ASSERT_TRUE(paid.paid) << paid.message.toStdString();
  EXPECT_EQ(Money::fromText(house("yskye")), Money::fromYuan(106));
  EXPECT_EQ(house("zjyxq"), QString("2024-06-20"));

  Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
  const bill::SettleResult june = settle({7, 120, 1200, 2});
  ASSERT_TRUE(june.posted) << june.message.toStdString();
  EXPECT_EQ(billValue(june.billId, "thismonth"), QString("202406"));
  EXPECT_EQ(Money::fromText(billValue(june.billId, "up_yskye")), Money::fromYuan(106));
  EXPECT_EQ(june.due, Money::fromYuan(1106 + 106));

  // Paying June in full clears the house's balance.
  ASSERT_TRUE(pay(june.billId, 1212).paid);
  EXPECT_EQ(Money::fromText(house("yskye")), Money());
  EXPECT_EQ(house("zjyxq"), QString("2024-07-20"));
}

// The house owes 200 when May is settled, and June is read while May is still open: the 200 is
// owed on one open bill only, whichever is paid first, and what a part payment of May leaves
// comes in with the next bill made. Both programs make their bills by the one computation.
TEST_F(Payment, AHouseBalanceIsBroughtIntoOneOpenBillOnly) {
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    SCOPED_TRACE(product == ProductKind::Desk ? "lodgedesk" : "lodgehome");
    dm.state.Product = product;
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    conn().execute("delete from cb");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
    update(conn(), "baseinfo", 7, "yskye", 200);

    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    EXPECT_EQ(broughtIn(may.billId), Money::fromYuan(200));
    EXPECT_EQ(may.due, Money::fromYuan(1106 + 200));

    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    const qlonglong june = readMonth(6, {8, 115, 1150, 1});
    ASSERT_NE(june, 0);
    EXPECT_EQ(broughtIn(june), Money());

    // June first, in full: the house still owes May's 200.
    ASSERT_TRUE(pay(june, due(june).toYuan()).paid);
    EXPECT_EQ(houseBalance(), Money::fromYuan(200));
    // May with 50 short: the house owes 50.
    ASSERT_TRUE(pay(may.billId, (due(may.billId) - Money::fromYuan(50)).toYuan()).paid);
    EXPECT_EQ(houseBalance(), Money::fromYuan(50));

    // July brings the 50 in; paid in full, the house owes nothing.
    Clock::setFixed(QDateTime(QDate(2024, 7, 18), QTime(10, 0)));
    const qlonglong july = readMonth(7, {9, 120, 1200, 2});
    ASSERT_NE(july, 0);
    EXPECT_EQ(broughtIn(july), Money::fromYuan(50));
    ASSERT_TRUE(pay(july, due(july).toYuan()).paid);
    EXPECT_EQ(houseBalance(), Money());
  }
}

TEST_F(Payment, OpenBillRecomputeAndPaymentType) {
  const qlonglong id = openBill({{"ft_sf", 30}, {"ft_df", 20}, {"lsfy", 15}, {"znj", 5}, {"up_yskye", 10},
                                 {"fwzj_new", 1000}, {"cbdatetime", "2024-05-20"}, {"zjyxq", "2024-05-30"}});
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  bills.edit();
  // Each charge column alone moves the total by what was typed into it.
  const char* charges[] = {"fwzj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2",
                           "field3", "field4", "field5", "field6", "ft_sf", "ft_df", "znj", "up_yskye"};
  bill::RecomputeOpenBill(bills, false);
  const Money base = bills.asMoney("zj");
  EXPECT_EQ(base, Money::fromYuan(1000 + 30 + 20 + 15 + 5 + 10));
  for (const char* column : charges) {
    const Money before = bills.asMoney(column);
    bills.setValue(column, (before + Money::fromText("12.34")).toYuan());
    bill::RecomputeOpenBill(bills, false);
    EXPECT_EQ(bills.asMoney("zj"), base + Money::fromText("12.34")) << column;
    EXPECT_EQ(bills.asMoney("ysje"), bills.asMoney("zj")) << column;
    EXPECT_EQ(bills.asMoney("ssje"), bills.asMoney("zj")) << column;
    bills.setValue(column, before.toYuan());
  }
  // Whole yuan: 1080.49 + 0.01 lies on the half and goes to the even yuan.
  bills.setValue("znj", 5.49);
  bill::RecomputeOpenBill(bills, true);
  EXPECT_EQ(bills.asMoney("zj"), Money::fromYuan(1080));
  bills.setValue("znj", 5.0);

  struct Case {
    const char* cycle;
    double rent;
    const char* paidTo;
  };
  const Case types[] = {
      {"季度交租", 3000, "2024-08-20"},
      {"年交租", 12000, "2025-05-20"},
      {"按天交租", 10000, "2024-05-30"},  // ten days of the daily rent 1000
      {"随便", 10000, "2024-05-30"},      // unknown: the rent and date stay
  };
  for (const Case& c : types) {
    bills.setValue("jzlx", u(c.cycle));
    if (QString(c.cycle) == u("按天交租")) bills.setValue("zjyxq", "2024-05-30");
    bill::ChangePaymentType(bills, billSettings());
    EXPECT_EQ(bills.asMoney("fwzj"), Money::fromYuan(c.rent)) << c.cycle;
    EXPECT_EQ(bills.asDate("zjyxq"), QDate::fromString(c.paidTo, Qt::ISODate)) << c.cycle;
    // The shares stay in the total after a payment-type change.
    EXPECT_EQ(bills.asMoney("zj"), Money::fromYuan(c.rent + 30 + 20 + 15 + 5 + 10)) << c.cycle;
    EXPECT_EQ(bills.asMoney("ssje"), bills.asMoney("zj")) << c.cycle;
    if (QString(c.cycle) == u("年交租")) bills.setValue("zjyxq", "2024-05-30");
  }
}

// The payment window's type change and renewal-rent edit charge exactly the months the bill moves
// the house's date over, from where the bill's rent begins (the house's date and the stay's earlier
// open bills), in both programs; a change that would move a date a later bill goes on from is
// refused. House 7 at 1000 a month, settlement day 20, read on the 20th.
TEST_F(Payment, ATypeChangeChargesTheMonthsFromWhereTheBillsRentBegins) {
  struct Case {
    const char* name;
    const char* housePaidTo;
    bool mayOpen;            // May's open bill, to 2024-06-20, before the bill changed
    const char* month;       // the bill changed
    double rent;             // its rent and
    const char* paidTo;      // date before the change
    const char* billCycle;
    bool juneOpen;           // a later open bill of June
    const char* column;      // what the landlord changes
    QVariant value;
    double rentAfter;        // -1: refused, the bill as it was
    const char* paidToAfter;
  };
  const Case cases[] = {
      // May never read: June charged May and June; a quarter from the reading runs to 09-20, four
      // months on from the house's 05-20.
      {"May skipped, quarterly", "2024-05-20", false, "202406", 2000, "2024-07-20", "月交租", false, "jzlx",
       u("季度交租"), 4000, "2024-09-20"},
      // The house paid to 08-20 by a quarter already: June's bill moves nothing, as monthly too.
      {"quarter paid, monthly", "2024-08-20", false, "202406", 0, "2024-08-20", "季度交租", false, "jzlx",
       u("月交租"), 0, "2024-08-20"},
      // May open to 06-20: June's quarter counts from there.
      {"May open, June quarterly", "2024-05-20", true, "202406", 1000, "2024-07-20", "月交租", false, "jzlx",
       u("季度交租"), 3000, "2024-09-20"},
      // June open after May: May cannot reach into June's month.
      {"June open, May quarterly", "2024-05-20", false, "202405", 1000, "2024-06-20", "月交租", true, "jzlx",
       u("季度交租"), -1, "2024-06-20"},
      // A new rent on May keeps its date and charges its month at the new rent.
      {"June open, May new rent", "2024-05-20", false, "202405", 1000, "2024-06-20", "月交租", true, "fwzj_new",
       1200, 1200, "2024-06-20"},
      {"May skipped, new rent", "2024-05-20", false, "202406", 2000, "2024-07-20", "月交租", false, "fwzj_new", 1200,
       2400, "2024-07-20"},
  };
  for (const bool home : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (home ? " (lodgehome)" : " (lodgedesk)"));
      conn().execute("delete from cb");
      update(conn(), "baseinfo", 7, "zjyxq", c.housePaidTo);
      if (c.mayOpen) openBill({{"fwzj_new", 1000}});
      const QString reading = QString(c.month).left(4) + "-" + QString(c.month).right(2) + "-20";
      const qlonglong id = openBill({{"thismonth", c.month}, {"fwzj", c.rent}, {"zj", c.rent}, {"ysje", c.rent},
                                     {"ssje", c.rent}, {"zjyxq", c.paidTo}, {"cbdatetime", reading},
                                     {"jzlx", u(c.billCycle)}, {"fwzj_new", 1000}});
      if (c.juneOpen) openBill({{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}, {"cbdatetime", "2024-06-20"}});
      bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
      bills.edit();
      bills.setValue(c.column, c.value);
      const QString refused = bill::ChangePaymentType(bills, billSettings(home));
      EXPECT_EQ(refused.isEmpty(), c.rentAfter >= 0) << refused.toStdString();
      EXPECT_EQ(bills.asMoney("fwzj"), Money::fromYuan(c.rentAfter >= 0 ? c.rentAfter : c.rent));
      EXPECT_EQ(bills.asDate("zjyxq").toString(Qt::ISODate), QString(c.paidToAfter));
      bills.cancel();
    }
  }
}

// A type change charges the TV, other and custom fees of the months of rent it charges, as a
// reading does, in both programs and to every cycle (house 7 at TV 30, other 20, custom 15 a month,
// paid to 2024-05-20); fees charged with every bill stay as the bill has them.
TEST_F(Payment, ATypeChangeChargesTheFeesOfTheMonthsItCharges) {
  struct Case {
    std::string name;
    bool home;
    bool feesMonthly;
    const char* before;
    double rentBefore;
    int feeMonthsBefore;
    const char* paidToBefore;
    const char* after;
    double rentAfter;
    int feeMonthsAfter;
  };
  std::vector<Case> cases = {
      {"quarterly to monthly", false, false, "季度交租", 3000, 3, "2024-08-20", "月交租", 1000, 1},
      {"fees with every bill", false, true, "月交租", 1000, 1, "2024-06-20", "季度交租", 3000, 1},
  };
  const std::pair<const char*, int> cycles[] = {{"双月交租", 2}, {"季度交租", 3}, {"四月交租", 4},
                                                {"半年交租", 6}, {"年交租", 12}};
  for (const bool home : {false, true})
    for (const auto& [cycle, months] : cycles)
      cases.push_back({std::string(home ? "lodgehome" : "lodgedesk") + " monthly to " + cycle, home, false, "月交租",
                       1000, 1, "2024-06-20", cycle, 1000.0 * months, months});
  testdata::updateRow(conn(), "baseinfo", 7, {{"expand13", 30}, {"expand14", 20}, {"field1", 15}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    const qlonglong id =
        openBill({{"jzlx", u(c.before)}, {"fwzj", c.rentBefore}, {"dsf", 30 * c.feeMonthsBefore},
                  {"swf", 20 * c.feeMonthsBefore}, {"field1", 15 * c.feeMonthsBefore}, {"zjyxq", c.paidToBefore},
                  {"fwzj_new", 1000}, {"lsfy", 12}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
    bills.edit();
    bills.setValue("jzlx", u(c.after));
    bill::BillSettings settings = billSettings(c.home);
    settings.feesMonthly = c.feesMonthly;
    ASSERT_EQ(bill::ChangePaymentType(bills, settings), QString());
    EXPECT_EQ(bills.asMoney("fwzj"), Money::fromYuan(c.rentAfter));
    EXPECT_EQ(bills.asMoney("dsf"), Money::fromYuan(30 * c.feeMonthsAfter));
    EXPECT_EQ(bills.asMoney("swf"), Money::fromYuan(20 * c.feeMonthsAfter));
    EXPECT_EQ(bills.asMoney("field1"), Money::fromYuan(15 * c.feeMonthsAfter));
    EXPECT_EQ(bills.asMoney("ysje"), Money::fromYuan(c.rentAfter + 65 * c.feeMonthsAfter + 12));
    bills.cancel();
  }
}

// May changed to quarterly while no later bill existed; June's bill made before the change is
// saved (another operator's reading): the save re-reads and refuses, May keeps its date.
TEST_F(Payment, ATypeChangeSavedAfterALaterBillWasMadeIsRefused) {
  dm.state.RightDataOperation = true;
  update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
  const qlonglong may = openBill({{"fwzj", 1000}, {"zj", 1000}, {"ysje", 1000}, {"ssje", 1000},
                                  {"zjyxq", "2024-06-20"}, {"cbdatetime", "2024-05-20"}, {"fwzj_new", 1000}});
  bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
  bills.edit();
  bills.setValue("jzlx", u("季度交租"));
  ASSERT_EQ(bill::ChangePaymentType(bills, billSettings()), QString());
  ASSERT_EQ(bills.asDate("zjyxq"), QDate(2024, 8, 20));
  openBill({{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}, {"cbdatetime", "2024-06-20"}});
  EXPECT_EQ(bill::SaveOpenBill(dm, bills), u("该房号202406月份还有账单，它的租金期从本账单的租金有效期接续，不能再修改本账单的交租方式！"));
  EXPECT_EQ(billValue(may, "zjyxq"), QString("2024-06-20"));
  EXPECT_EQ(Money::fromText(billValue(may, "fwzj")), Money::fromYuan(1000));
  bills.cancel();
}

// The house paid ahead to September: May's bill charges no rent and June's goes on. A new type
// whose date from May's reading is May's own date keeps it: the bill's date is not moved up to the
// house's under the later bill, and no rent is charged.
TEST_F(Payment, ATypeChangeUnderALaterBillKeepsTheDateOfABillTheHouseIsPaidBeyond) {
  dm.state.RightDataOperation = true;
  update(conn(), "baseinfo", 7, "zjyxq", "2024-09-20");
  const qlonglong may = openBill({{"jzlx", u("双月交租")}, {"fwzj", 0}, {"zjyxq", "2024-08-20"}, {"fwzj_new", 1000}});
  openBill({{"thismonth", "202406"}, {"fwzj", 0}, {"zjyxq", "2024-09-20"}, {"cbdatetime", "2024-06-20"}});
  bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
  bills.edit();
  bills.setValue("jzlx", u("季度交租"));
  ASSERT_EQ(bill::ChangePaymentType(bills, billSettings()), QString());
  EXPECT_EQ(bills.asDate("zjyxq"), QDate(2024, 8, 20));
  EXPECT_EQ(bills.asMoney("fwzj"), Money());
  EXPECT_EQ(bill::SaveOpenBill(dm, bills), QString());
  EXPECT_EQ(billValue(may, "zjyxq"), QString("2024-08-20"));
}

// A later bill of the stay charges its rent on from the end of the stay's last rent period. May's
// terms recomputed with its date kept: when that gives a bill without rent a rent (or takes a
// bill's rent away), the period June goes on from moves, and the save is refused while June
// exists; the rent alone recomputed, or no later bill, saves.
TEST_F(Payment, ATermsChangeThatGivesOrTakesTheRentIsRefusedWhileALaterBillGoesOn) {
  struct Case {
    const char* name;
    double rentBefore, rentAfter;
    bool laterBill;
    bool refused;
  };
  const Case cases[] = {
      {"rent given, June read", 0, 1000, true, true},
      {"rent taken away, June read", 1000, 0, true, true},
      {"rent changed, June read", 1000, 1100, true, false},
      {"rent given, no later bill", 0, 1000, false, false},
  };
  update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    const qlonglong may = openBill({{"fwzj", c.rentBefore}, {"zjyxq", "2024-06-20"}, {"fwzj_new", 1000}});
    if (c.laterBill) openBill({{"thismonth", "202406"}, {"zjyxq", "2024-06-20"}, {"cbdatetime", "2024-06-20"}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
    bills.edit();
    bills.setValue("fwzj", c.rentAfter);
    EXPECT_EQ(bill::SaveOpenBill(dm, bills),
              c.refused ? u("该房号202406月份还有账单，它的租金期从本账单的租金有效期接续，不能再修改本账单的交租方式！") : QString());
    bill::CancelPendingEdit(bills);
    EXPECT_EQ(Money::fromText(billValue(may, "fwzj")), Money::fromYuan(c.refused ? c.rentBefore : c.rentAfter));
  }
}

// A lodgehome bill of a type its window does not offer (five-yearly, set by a forced change): a typed
// paid-up-to date is put back to the engine's date, the rent stays, and with June's bill reading on
// from May's date the stored date stays and the bill saves (no type changed, nothing to refuse).
TEST_F(Payment, ATypedDateOnAHomeBillOfAnEngineTypeFollowsTheEngineAndKeepsTheRent) {
  update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
  for (const bool laterBill : {false, true}) {
    SCOPED_TRACE(laterBill ? "with June's bill" : "alone");
    conn().execute("delete from cb");
    const qlonglong may = openBill({{"jzlx", u("5年交租")}, {"zjyxq", "2029-05-20"}, {"fwzj_new", 1000}});
    if (laterBill) openBill({{"thismonth", "202406"}, {"jzlx", u("5年交租")}, {"zjyxq", "2029-06-20"}, {"cbdatetime", "2024-06-20"}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
    bills.edit();
    bills.setValue("zjyxq", QDate(2029, 7, 19));
    ASSERT_EQ(bill::ChangePaymentType(bills, billSettings(true)), QString());
    EXPECT_EQ(bills.asDate("zjyxq"), QDate(2029, 5, 20));
    EXPECT_EQ(bills.asMoney("fwzj"), Money::fromYuan(1000));
    EXPECT_EQ(bill::SaveOpenBill(dm, bills), QString());
    EXPECT_EQ(billValue(may, "zjyxq"), QString("2029-05-20"));
  }
}

TEST_F(Payment, LateFeeAndSelectedFeesInCapitals) {
  dm.settings.RentLateGraceDays = "5";
  dm.settings.FeeLateGraceDays = "3";
  dm.settings.RentLateFeeRate = "0.01";
  dm.settings.FeeLateFeeRate = "0.02";
  const qlonglong id = openBill({{"fwzj", 1000}, {"lsfy", 150}, {"dsf", 50}, {"ft_sf", 30}, {"ft_df", 20},
                                 {"znj", 77}, {"cbdatetime", "2024-04-28"}});
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  // Twenty days after the reading: qfday 15, 15 x 1000 x 0.01 + 17 x 200 x 0.02 = 218, none on
  // the shares, which stay owed.
  bill::ComputeLateFee(bills, QDate(2024, 5, 18), dm.settings);
  EXPECT_EQ(bills.state(), db::Query::State::Browse);
  EXPECT_EQ(billValue(id, "qfday"), QString("15"));
  EXPECT_EQ(Money::fromText(billValue(id, "znj")), Money::fromYuan(218));
  EXPECT_EQ(Money::fromText(billValue(id, "ysje")), Money::fromYuan(1418 + 30 + 20));
  EXPECT_EQ(Money::fromText(billValue(id, "ssje")), Money::fromYuan(1418 + 30 + 20));
  EXPECT_EQ(billValue(id, "dxze"), u("壹仟肆佰陆拾捌元整"));

  // A reading date in the future: no fee, the overdue days negative.
  const bill::LateFee early = bill::LateFeeOf(bills, QDate(2024, 4, 20), dm.settings);
  EXPECT_EQ(early.overdueDays, -13);
  EXPECT_EQ(early.fee, Money());
  EXPECT_EQ(early.due, Money::fromYuan(1200 + 30 + 20));

  update(conn(), "cb", id, "rsfy", 35.5);
  update(conn(), "cb", id, "fwzj", 800);
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  const QString digits = bill::SelectedFeesInCapitals(bills, "1a");
  EXPECT_EQ(digits.simplified(), u("捌 叁 伍 伍 零"));
  EXPECT_FALSE(digits.contains(u("元")));
  EXPECT_EQ(bill::SelectedFeesInCapitals(bills, "a").simplified(), u("叁 伍 伍 零"));
}

// The rent part counts the days past the rent grace, the other part the days past the fee grace,
// both from the reading; neither part is below 0; odd settings count as 0.
TEST_F(Payment, LateFeeCountsTheDaysPastEachGrace) {
  struct Case {
    const char* name;
    const char* rentGrace;
    const char* feeGrace;
    const char* rentRate;
    const char* feeRate;
    int daysAfterReading;
    double broughtIn;  // up_yskye, part of the other charges
    int overdueDays;
    double fee;
  };
  // Rent 1000 and other charges 200 (plus what is brought in), read on 2024-04-28.
  const Case cases[] = {
      {"paid the day of the reading", "5", "3", "0.01", "0.02", 0, 0, -5, 0},
      {"within both graces", "5", "3", "0.01", "0.02", 3, 0, -2, 0},
      {"past the fee grace only", "5", "3", "0.01", "0.02", 4, 0, -1, 1 * 200 * 0.02},
      {"one day after the rent grace", "5", "3", "0.01", "0.02", 6, 0, 1, 1 * 1000 * 0.01 + 3 * 200 * 0.02},
      {"no fee grace", "5", "0", "0.01", "0.1", 8, 0, 3, 3 * 1000 * 0.01 + 8 * 200 * 0.1},
      {"the worked example", "5", "3", "0.01", "0.02", 20, 0, 15, 218},
      {"156 of other charges, twenty days", "5", "3", "0.01", "0.02", 20, -44, 15, 203.04},
      {"156 of other charges, eight days", "5", "3", "0.01", "0.02", 8, -44, 3, 45.60},
      {"many days late", "5", "3", "0.01", "0.02", 65, 0, 60, 60 * 1000 * 0.01 + 62 * 200 * 0.02},
      {"grace 0", "0", "0", "0.01", "0.02", 10, 0, 10, 10 * 1000 * 0.01 + 10 * 200 * 0.02},
      {"a credit larger than the other charges leaves the rent's fee", "0", "0", "0.01", "0.02", 10, -300, 10,
       10 * 1000 * 0.01},
      {"empty settings", "", "", "0.01", "", 10, 0, 10, 10 * 1000 * 0.01},
      {"negative grace counts as none", "-3", "-3", "0.01", "0.02", 10, 0, 10, 10 * 1000 * 0.01 + 10 * 200 * 0.02},
      {"negative rate charges nothing", "0", "0", "-0.01", "0.02", 10, 0, 10, 10 * 200 * 0.02},
      {"unreadable rates charge nothing", "0", "0", "abc", "nan", 10, 0, 10, 0},
      {"half a fen rounds up", "0", "0", "0.000125", "0", 3, 0, 3, 0.38},
      {"both parts rounded together", "0", "0", "0.000125", "0.000125", 3, 0, 3, 0.45},
  };
  for (const Case& c : cases) {
    dm.settings.RentLateGraceDays = c.rentGrace;
    dm.settings.FeeLateGraceDays = c.feeGrace;
    dm.settings.RentLateFeeRate = c.rentRate;
    dm.settings.FeeLateFeeRate = c.feeRate;
    const qlonglong id = openBill({{"fwzj", 1000}, {"lsfy", 150}, {"dsf", 50}, {"ft_sf", 30}, {"ft_df", 20},
                                   {"up_yskye", c.broughtIn}, {"cbdatetime", "2024-04-28"}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
    const bill::LateFee f = bill::LateFeeOf(bills, QDate(2024, 4, 28).addDays(c.daysAfterReading), dm.settings);
    EXPECT_EQ(f.overdueDays, c.overdueDays) << c.name;
    EXPECT_EQ(f.fee, Money::fromYuan(c.fee)) << c.name;
    EXPECT_EQ(f.due, Money::fromYuan(1200 + c.broughtIn + 30 + 20) + Money::fromYuan(c.fee)) << c.name;
  }
}

TEST_F(Payment, ClientSumsHoldEveryFeeAndTheShares) {
  openBill({{"field6", 7}, {"ft_sf", 30}, {"ft_df", 20}});
  openBill({{"field6", 3}, {"ft_sf", 1}});
  db::Query sums(&conn());
  sums.open(bill::OpenBillSumsByClientSql());
  ASSERT_EQ(sums.recordCount(), 1);
  EXPECT_EQ(sums.asMoney("field6"), Money::fromYuan(10));
  EXPECT_EQ(sums.asMoney("ft_sf"), Money::fromYuan(31));
  EXPECT_EQ(sums.asMoney("ft_df"), Money::fromYuan(20));
  EXPECT_EQ(sums.asMoney("ysje"), Money::fromYuan(2400));
}

TEST_F(Payment, OpenBillListMatchesByContainment) {
  for (const char* code : {"1#10", "1#101", "1#102", "2#10"}) {
    testdata::Bill b;
    b.houseId = 7;
    b.houseCode = code;
    testdata::addBill(conn(), b, {{"istrue", true}, {"fwcode", QString("N-") + code}});
  }
  testdata::Bill paidBill;
  paidBill.houseCode = "1#103";
  paidBill.closed = true;
  testdata::addBill(conn(), paidBill, {{"istrue", true}});
  EXPECT_EQ(testdata::column(conn(), bill::OpenBillsSql("1#10", ""), "fw_code"),
            QStringList({"1#10", "1#101", "1#102"}));
  EXPECT_EQ(testdata::column(conn(), bill::OpenBillsSql("", "N-2"), "fw_code"), QStringList({"2#10"}));
  EXPECT_EQ(testdata::column(conn(), bill::OpenBillsOfCardSql("N-1#101"), "fw_code"), QStringList({"1#101"}));
  // A quote in the typed text is text, not SQL.
  EXPECT_TRUE(testdata::column(conn(), bill::OpenBillsSql("1#10' or '1'='1", ""), "fw_code").isEmpty());
}

TEST_F(Payment, PaidBillRecomputeAndDeleteWithRollBack) {
  const qlonglong id = openBill({{"isover", true}, {"ssje", 1000}, {"ft_sf", 30}, {"lsfy", 50}});
  bills.open(bill::PaidBillOfDocSql("Sfd0000005"));
  ASSERT_EQ(bills.recordCount(), 1);
  bills.edit();
  bills.setValue("lsfy", 80);
  bill::RecomputePaidBill(bills, false);
  EXPECT_EQ(bills.asMoney("zj"), Money::fromYuan(1080 + 30));  // the share is part of it
  EXPECT_EQ(bills.asMoney("ysje"), Money::fromYuan(1080 + 30));
  EXPECT_EQ(bills.asMoney("yskye"), Money::fromYuan(80 + 30));
  EXPECT_EQ(bills.asMoney("ssje"), Money::fromYuan(1000));
  bills.cancel();

  struct Case {
    const char* name;
    double rent;
    bool newerBill;
    const char* houseAfter;
  };
  const Case cases[] = {
      {"latest bill with rent", 1500, false, "2024-05-20"},
      {"a newer open bill: refused", 1500, true, "2024-09-30"},
      {"no rent", 0, false, "2024-09-30"},
      {"negative rent", -10, false, "2024-09-30"},
  };
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    conn().execute("delete from log1");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-09-30");
    update(conn(), "baseinfo", 7, "yskye", 40);
    const qlonglong paid = openBill({{"isover", true}, {"fwzj", c.rent}, {"cbdatetime", "2024-05-20"}});
    if (c.newerBill) openBill({{"thismonth", "202406"}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(paid));
    EXPECT_EQ(bill::DeletePaidBill(dm, bills).isEmpty(), !c.newerBill) << c.name;
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from cb where id=%1").arg(paid)).toInt(), c.newerBill ? 1 : 0)
        << c.name;
    EXPECT_EQ(house("zjyxq"), QString(c.houseAfter)) << c.name;
    EXPECT_EQ(Money::fromText(house("yskye")), Money::fromYuan(40)) << c.name;
    EXPECT_EQ(conn().scalar("select count(*) from log1").toInt(), c.newerBill ? 0 : 1) << c.name;
    if (!c.newerBill)
      EXPECT_EQ(conn().scalar("select dz||'/'||fw_code||'/'||zkhname from log1").toString(), u("删除/1#101/张三"))
          << c.name;
  }
  (void)id;
}

// The open bill of May is deleted only while no later bill of the stay goes on from its readings
// and dates; an earlier bill does not stand in the way. The same in both programs' windows.
TEST_F(Payment, AnOpenBillGoesOnlyWhileNoLaterBillOfTheStayReadsOnFromIt) {
  struct Case {
    const char* name;
    const char* otherMonth;  // another bill of the stay
    bool otherPaid;
    bool deleted;
  };
  const Case cases[] = {
      {"a later open bill", "202406", false, false},
      {"a later paid bill", "202406", true, false},
      {"an earlier bill", "202404", true, true},
  };
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(product == ProductKind::Desk ? "lodgedesk: " : "lodgehome: ") + c.name);
      conn().execute("delete from cb");
      const qlonglong may = openBill();
      const qlonglong other = openBill({{"thismonth", c.otherMonth}, {"isover", c.otherPaid}});
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
      const QString refused = bill::DeleteOpenBill(dm, bills);
      EXPECT_EQ(count(QStringLiteral("select count(*) from cb where id=%1").arg(may)), c.deleted ? 0 : 1);
      EXPECT_EQ(refused, c.deleted ? QString() : u("该房号202406月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！"));
      if (c.deleted) continue;
      // The later bill deleted first, May goes too.
      conn().execute(QStringLiteral("delete from cb where id=%1").arg(other));
      bills.reopen();
      EXPECT_EQ(bill::DeleteOpenBill(dm, bills), QString());
      EXPECT_EQ(count("select count(*) from cb"), 0);
    }
  }
}

// The period correction files the bill under the month of its new rent start, but never a later
// month (its own month could be read again and charge the same period twice) nor the month of an
// earlier bill of the house or before it; a refused correction leaves the bill as it was.
TEST_F(Payment, APeriodCorrectionMovesTheBillOnlyToAFreeEarlierMonth) {
  struct Case {
    const char* name;
    const char* rentStart;
    const char* earlierBill;  // another bill of the house, or none
    const char* filedUnder;   // after the save
    const char* refusal;
  };
  const Case cases[] = {
      {"start moved within the month", "2024-05-25", nullptr, "202405", ""},
      {"start moved into the next month", "2024-06-10", nullptr, "202405",
       "本账单是202405月份的账单，移到202406月份后202405月份可以再抄表，会重复收取本账单的租金和水电，不能移到以后的月份！"},
      {"start moved to the 1st of the next month", "2024-06-01", nullptr, "202405", ""},
      {"start moved into a free earlier month", "2024-04-25", "202403", "202404", ""},
      {"start moved into an earlier bill's month", "2024-04-25", "202404", "202405",
       "该房号202404月份还有账单，本账单不能移到202404月份！"},
      {"start moved before an earlier bill's month", "2024-03-25", "202404", "202405",
       "该房号202404月份还有账单，本账单不能移到202403月份！"},
  };
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(product == ProductKind::Desk ? "lodgedesk: " : "lodgehome: ") + c.name);
      conn().execute("delete from cb");
      const qlonglong may = openBill({{"cb_update", "2024-05-21"}, {"cb_year", "2024"}, {"cb_month", "05"}});
      if (c.earlierBill) openBill({{"thismonth", c.earlierBill}, {"isover", true}});
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
      bills.edit();
      bills.setValue("cb_update", c.rentStart);
      EXPECT_EQ(bill::SavePeriodCorrection(dm, bills), u(c.refusal));
      bill::CancelPendingEdit(bills);
      EXPECT_EQ(billValue(may, "thismonth"), c.filedUnder);
      EXPECT_EQ(billValue(may, "cb_year") + billValue(may, "cb_month"), c.filedUnder);
      EXPECT_EQ(billValue(may, "cb_update").left(10), *c.refusal ? "2024-05-21" : c.rentStart);
    }
    // The rent end may not fall on or before where the house was paid to before the bill.
    for (const char* end : {"2024-05-20", "2024-05-21"}) {
      SCOPED_TRACE(end);
      conn().execute("delete from cb");
      update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
      const qlonglong may = openBill({{"cb_update", "2024-05-15"}, {"cb_year", "2024"}, {"cb_month", "05"}});
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
      bills.edit();
      bills.setValue("zjyxq", end);
      const bool before = QString::fromLatin1(end) == "2024-05-20";
      EXPECT_EQ(bill::SavePeriodCorrection(dm, bills),
                before ? u("本账单的租金从2024-05-20以后收取，收租结束日期必须晚于2024-05-20！") : QString());
      bill::CancelPendingEdit(bills);
      EXPECT_EQ(billValue(may, "zjyxq").left(10), before ? "2024-06-20" : end);
    }
  }
}

// A paid bill's rent end, like an open one's, may not fall on or before the end of the rent its
// stay charged before it: the check-in's, else that of the stay's earlier bill.
TEST_F(Payment, APeriodCorrectionKeepsAPaidBillsRentAfterTheStaysEarlierPeriod) {
  struct Case {
    const char* name;
    bool aprilBill;  // an earlier paid bill of the stay, rent to 2024-05-20
    const char* end;
    const char* refusal;
  };
  const Case cases[] = {
      {"on the earlier bill's end", true, "2024-05-20", "本账单的租金从2024-05-20以后收取，收租结束日期必须晚于2024-05-20！"},
      {"before the earlier bill's end", true, "2024-05-10", "本账单的租金从2024-05-20以后收取，收租结束日期必须晚于2024-05-20！"},
      {"a day after the earlier bill's end", true, "2024-05-21", ""},
      {"on the check-in's end", false, "2024-04-20", "本账单的租金从2024-04-20以后收取，收租结束日期必须晚于2024-04-20！"},
      {"after the check-in's end", false, "2024-05-20", ""},
  };
  update(conn(), "client_into", 31, "zjyxq_zx", "2024-04-20");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    if (c.aprilBill) openBill({{"thismonth", "202404"}, {"isover", true}, {"zjyxq", "2024-05-20"}});
    const qlonglong may = openBill({{"isover", true}, {"cb_update", "2024-05-10"}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
    bills.edit();
    bills.setValue("cb_update", c.aprilBill ? "2024-05-02" : "2024-04-15");
    bills.setValue("zjyxq", c.end);
    EXPECT_EQ(bill::SavePeriodCorrection(dm, bills), u(c.refusal));
    bill::CancelPendingEdit(bills);
    EXPECT_EQ(billValue(may, "zjyxq").left(10), QString::fromLatin1(*c.refusal ? "2024-06-20" : c.end));
  }
}

// The stay of house 7 moved to house 8 by a room change; its paid May bill stayed on house 7. A
// later bill of the stay reads its rent on from that bill's paid-up-to date, in the house it moved
// to as in its own: the rent end stays. The utilities period alone may still be corrected, and a
// bill of the next stay of house 7 is not the moved stay's.
TEST_F(Payment, APeriodCorrectionKeepsTheRentEndALaterBillOfTheMovedStayGoesOnFrom) {
  enum class Later { None, MovedInto, OwnHouse, NextStay };
  struct Case {
    const char* name;
    Later later;
    bool rentEnd;  // the rent end corrected, else the utilities end
    bool refused;
  };
  const Case cases[] = {
      {"no later bill", Later::None, true, false},
      {"a bill of the house it moved into", Later::MovedInto, true, true},
      {"a later bill in its own house", Later::OwnHouse, true, true},
      {"the utilities end alone", Later::MovedInto, false, false},
      {"a bill of the house's next stay", Later::NextStay, true, false},
  };
  testdata::House other;
  other.id = 8;
  other.building = QStringLiteral("1");
  other.room = QStringLiteral("102");
  other.rent = 1500;
  testdata::addHouse(conn(), other, {{"expand10", true}});
  testdata::Tenancy moved;
  moved.houseId = 8;
  moved.houseCode = QStringLiteral("1#102");
  moved.clientId = 21;
  moved.tenant = u("张三");
  moved.settleDay = 20;
  moved.rent = 1500;
  moved.start = QDate(2024, 3, 20);
  testdata::addTenancy(conn(), moved, {{"id", 32}, {"hth", "HT-32"}});
  update(conn(), "client_into", 31, "istrue", false);
  update(conn(), "client_into", 31, "moved_to", 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    conn().execute("delete from client_into where id=33");
    const qlonglong may =
        openBill({{"isover", true}, {"istrue", false}, {"hth", "HT-31"}, {"cb_update", "2024-05-21"}, {"up_cbdatetime", "2024-04-20"}});
    if (c.later == Later::MovedInto)
      openBill({{"fw_id", 8}, {"fw_code", "1#102"}, {"thismonth", "202406"}, {"hth", "HT-32"}});
    if (c.later == Later::OwnHouse) openBill({{"thismonth", "202406"}, {"istrue", false}, {"hth", "HT-31"}});
    if (c.later == Later::NextStay) {
      testdata::Tenancy next;
      next.houseId = 7;
      next.houseCode = QStringLiteral("1#101");
      next.clientId = 21;
      next.tenant = u("李四");
      next.start = QDate(2024, 6, 1);
      testdata::addTenancy(conn(), next, {{"id", 33}, {"hth", "HT-33"}});
      openBill({{"thismonth", "202406"}, {"lxr", u("李四")}, {"hth", "HT-33"}});
    }
    bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
    bills.edit();
    bills.setValue(c.rentEnd ? "zjyxq" : "cbdatetime", "2024-07-20");
    EXPECT_EQ(bill::SavePeriodCorrection(dm, bills),
              c.refused ? u("该房号202406月份还有账单，它的租金期从本账单的租金有效期接续，不能再修改本账单的收租时间段！")
                        : QString());
    bill::CancelPendingEdit(bills);
    EXPECT_EQ(billValue(may, c.rentEnd ? "zjyxq" : "cbdatetime").left(10), c.refused ? "2024-06-20" : "2024-07-20");
  }
}

// A paid bill of the house's current stay deleted in lodgedesk: the house's balance moves back by
// what the payment moved it (yskye 200 less the 50 brought in), its paid-up-to date back to the
// bill's reading date while no later bill of the stay exists, whichever tenant that bill is for.
// An ended stay's bill leaves the house of the new stay alone; lodgehome corrects the house by hand.
// A later bill of the stay (paid or open, whichever of its tenants it is for) reads on from the
// deleted one's readings and its rent from its date: the deletion is refused, in both programs,
// and nothing changes.
TEST_F(Payment, DeletingAPaidBillUndoesItsPaymentOnlyInTheCurrentStay) {
  struct Case {
    const char* name;
    ProductKind product;
    bool currentStay;       // istrue of the deleted bill
    const char* laterBill;  // the tenant of a June bill of the current stay, if any
    bool laterPaid;
    bool deleted;
    const char* paidTo;     // the house's zjyxq afterwards
    double balance;         // the house's yskye afterwards
  };
  const Case cases[] = {
      {"the stay's latest bill", ProductKind::Desk, true, nullptr, false, true, "2024-05-20", 90},
      {"a later paid bill of the tenant", ProductKind::Desk, true, "张三", true, false, "2024-12-20", 240},
      {"a later open bill of the tenant", ProductKind::Desk, true, "张三", false, false, "2024-12-20", 240},
      {"a later bill of the stay's next tenant", ProductKind::Desk, true, "李四", true, false, "2024-12-20", 240},
      {"an ended stay's bill", ProductKind::Desk, false, "李四", true, true, "2024-12-20", 240},
      {"an ended stay's only bill", ProductKind::Desk, false, nullptr, false, true, "2024-12-20", 240},
      {"lodgehome", ProductKind::Home, true, nullptr, false, true, "2024-12-20", 240},
      {"lodgehome, a later bill", ProductKind::Home, true, "张三", true, false, "2024-12-20", 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.state.Product = c.product;
    conn().execute("delete from cb");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-12-20");
    update(conn(), "baseinfo", 7, "yskye", 240);
    const qlonglong paid = openBill({{"isover", true}, {"up_yskye", 50}, {"yskye", 200}, {"istrue", c.currentStay}});
    if (c.laterBill) openBill({{"thismonth", "202406"}, {"isover", c.laterPaid}, {"lxr", u(c.laterBill)}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(paid));
    EXPECT_EQ(bill::DeletePaidBill(dm, bills),
              c.deleted ? QString() : u("该房号202406月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cb where id=%1").arg(paid)), c.deleted ? 0 : 1);
    EXPECT_EQ(house("zjyxq"), QString(c.paidTo));
    EXPECT_EQ(houseBalance(), Money::fromYuan(c.balance));
  }
}

// May costs 1106; paid short or over and deleted, the month made again costs 1106 again.
TEST_F(Payment, APaidBillDeletedAndMadeAgainAsksWhatTheMonthCosts) {
  for (const double paid : {906.0, 1306.0}) {
    SCOPED_TRACE(paid);
    conn().execute("delete from cb");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
    update(conn(), "baseinfo", 7, "yskye", 0);
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    ASSERT_TRUE(pay(may.billId, paid).paid);
    EXPECT_EQ(houseBalance(), Money::fromYuan(1106 - paid));

    db::Query paidBills(&conn());
    paidBills.open(bill::PaidBillOfDocSql(may.docNumber));
    EXPECT_EQ(bill::DeletePaidBill(dm, paidBills), QString());
    EXPECT_EQ(house("zjyxq"), QString("2024-05-20"));
    EXPECT_EQ(houseBalance(), Money());

    const bill::SettleResult again = settle({6, 110, 1100, 1});
    ASSERT_TRUE(again.posted) << again.message.toStdString();
    EXPECT_EQ(again.due, Money::fromYuan(1106));
  }
}

// May's bill of 1106 paid in full, then corrected in the paid-bill window: the house's balance
// moves by the change of the bill's balance in the same save, so the next bill brings it in.
TEST_F(Payment, ACorrectedPaidBillMovesTheHouseBalanceByItsChange) {
  struct Case {
    const char* name;
    const char* column;  // the corrected box
    double value;
    bool junePaidFirst;  // June's bill was paid before May's is corrected
    double balance;      // May's balance and the house's after the correction
  };
  const Case cases[] = {
      {"cold water raised", "lsfy", 70, false, 40},
      {"cold water lowered to 0", "lsfy", 0, false, -30},
      {"rent to 0", "fwzj", 0, false, -1000},
      {"amount paid lowered", "ssje", 1000, false, 106},
      {"an older bill after a newer one was paid", "lsfy", 70, true, 40},
  };
  const QString paidUntil = house("zjyxq");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    conn().execute("delete from log1");
    update(conn(), "baseinfo", 7, "yskye", 0);
    update(conn(), "baseinfo", 7, "zjyxq", paidUntil);
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    ASSERT_EQ(may.due, Money::fromYuan(1106));
    ASSERT_EQ(Money::fromText(billValue(may.billId, "lsfy")), Money::fromYuan(30));
    ASSERT_TRUE(pay(may.billId, 1106).paid);
    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    if (c.junePaidFirst) {
      const bill::SettleResult june = settle({7, 120, 1200, 2});
      ASSERT_TRUE(june.posted) << june.message.toStdString();
      ASSERT_TRUE(pay(june.billId, june.due.toYuan()).paid);
    }
    ASSERT_EQ(Money::fromText(house("yskye")), Money());

    bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
    bills.edit();
    bills.setValue(c.column, c.value);
    bill::RecomputePaidBill(bills, false);
    const qlonglong auditRows = conn().scalar("select count(*) from log1").toLongLong();
    EXPECT_EQ(bill::SavePaidBill(dm, bills), QString());
    EXPECT_EQ(Money::fromText(billValue(may.billId, "yskye")), Money::fromYuan(c.balance));
    EXPECT_EQ(Money::fromText(house("yskye")), Money::fromYuan(c.balance));
    EXPECT_EQ(conn().scalar("select count(*) from log1").toLongLong(), auditRows + 1);
    if (!c.junePaidFirst) {
      const bill::SettleResult june = settle({7, 120, 1200, 2});
      ASSERT_TRUE(june.posted) << june.message.toStdString();
      EXPECT_EQ(Money::fromText(billValue(june.billId, "up_yskye")), Money::fromYuan(c.balance));
    }
  }
}

// Both programs: lodgedesk recomputes the balance from the corrected charges, lodgehome takes the
// balance typed by hand; either moves the house by the change. A bill still open moves nothing.
TEST_F(Payment, BothProgramsMoveTheHouseByTheCorrectedBalance) {
  struct Case {
    const char* name;
    ProductKind product;
    bool paid;
    const char* column;
    double value;
    double houseAfter;  // from a balance of 25 and a bill balance of 10
    int auditRows;      // lodgehome audits only a correction that moves the balance
  };
  const Case cases[] = {
      {"lodgedesk charge raised", ProductKind::Desk, true, "lsfy", 240, 25 + 40, 1},
      {"lodgedesk amount paid raised", ProductKind::Desk, true, "ssje", 1250, 25 - 60, 1},
      {"lodgehome balance typed", ProductKind::Home, true, "yskye", 50, 25 + 40, 1},
      {"lodgehome balance typed lower", ProductKind::Home, true, "yskye", -20, 25 - 30, 1},
      {"lodgehome amount paid, balance kept", ProductKind::Home, true, "ssje", 1000, 25, 0},
      {"an open bill", ProductKind::Desk, false, "lsfy", 240, 25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.state.Product = c.product;
    conn().execute("delete from cb");
    conn().execute("delete from log1");
    update(conn(), "baseinfo", 7, "yskye", 25);
    // Rent 1000 and cold water 200 due, 1190 paid.
    const qlonglong id = openBill({{"isover", c.paid}, {"lsfy", 200}, {"ssje", 1190}, {"yskye", 10}});
    bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
    bills.edit();
    bills.setValue(c.column, c.value);
    if (bill::PaidBillRules::forProduct(c.product).recompute) bill::RecomputePaidBill(bills, false);
    EXPECT_EQ(bill::SavePaidBill(dm, bills), QString());
    EXPECT_EQ(Money::fromText(house("yskye")), Money::fromYuan(c.houseAfter));
    EXPECT_EQ(conn().scalar("select count(*) from log1").toInt(), c.auditRows);
  }
}

// May and June both open; whichever way they are paid, June first, the house ends paid up to
// June's date: paying May never moves it back.
TEST_F(Payment, PayingAnOlderBillLastKeepsTheLaterPaidUntilDate) {
  enum class Way { Cashier, Batch };
  struct Case {
    const char* name;
    ProductKind product;
    Way june, may;
  };
  const Case cases[] = {
      {"lodgedesk cashier, cashier", ProductKind::Desk, Way::Cashier, Way::Cashier},
      {"lodgedesk batch, cashier", ProductKind::Desk, Way::Batch, Way::Cashier},
      {"lodgedesk cashier, batch", ProductKind::Desk, Way::Cashier, Way::Batch},
      {"lodgedesk two batches", ProductKind::Desk, Way::Batch, Way::Batch},
      {"lodgehome cashier, cashier", ProductKind::Home, Way::Cashier, Way::Cashier},
      {"lodgehome batch, cashier", ProductKind::Home, Way::Batch, Way::Cashier},
      {"lodgehome cashier, batch", ProductKind::Home, Way::Cashier, Way::Batch},
      {"lodgehome two batches", ProductKind::Home, Way::Batch, Way::Batch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.state.Product = c.product;
    conn().execute("delete from cb");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
    update(conn(), "baseinfo", 7, "zjyxq_sd", "2024-05-20");
    const qlonglong may = openBill();
    const qlonglong june = openBill({{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}, {"zjyxq_sd", "2024-07-20"},
                                     {"cbdatetime", "2024-06-20"}});
    for (const auto& [id, way] : {std::pair{june, c.june}, std::pair{may, c.may}}) {
      if (way == Way::Cashier)
        ASSERT_TRUE(pay(id, 1200).paid);
      else
        ASSERT_EQ(batch::ChargeBills(dm, {id}).charged, 1);
    }
    EXPECT_EQ(billValue(may, "isover"), QString("true"));
    EXPECT_EQ(house("zjyxq"), QString("2024-07-20"));
    EXPECT_EQ(house("zjyxq_sd"), QString("2024-07-20"));
  }
  // Both in one batch, oldest first: June's date, as before.
  dm.state.Product = ProductKind::Desk;
  conn().execute("delete from cb");
  update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
  const qlonglong may = openBill();
  const qlonglong june = openBill({{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}});
  ASSERT_EQ(batch::ChargeBills(dm, {june, may}).charged, 2);
  EXPECT_EQ(house("zjyxq"), QString("2024-07-20"));
}

// May and June both open; June renews a term and is paid first, then May: the house and the stay
// keep June's terms, whichever program and whichever way either bill is paid.
TEST_F(Payment, PayingAnOlderBillLastKeepsTheLaterBillsRenewedTerms) {
  struct Case {
    const char* name;
    ProductKind product;
    bool mayByBatch;
    const char* column;     // what the landlord set on June
    QVariant value;
    const char* rent;       // the house's expand5 after both payments
    const char* cycle;      // the tenancy's jzlx after both payments
    const char* end;        // the tenancy's enddate after both payments
    bool juneByBatch = false;
  };
  const Case cases[] = {
      {"desk new rent", ProductKind::Desk, false, "fwzj_new", 1200, "1200", "月交租", "2025-03-19"},
      {"desk new rent, May by batch", ProductKind::Desk, true, "fwzj_new", 1200, "1200", "月交租", "2025-03-19"},
      {"home new rent", ProductKind::Home, false, "fwzj_new", 1200, "1200", "月交租", "2025-03-19"},
      {"home new rent, May by batch", ProductKind::Home, true, "fwzj_new", 1200, "1200", "月交租", "2025-03-19"},
      {"desk quarterly", ProductKind::Desk, false, "jzlx", u("季度交租"), "1000", "季度交租", "2025-03-19"},
      {"home quarterly", ProductKind::Home, false, "jzlx", u("季度交租"), "1000", "季度交租", "2025-03-19"},
      {"desk contract end", ProductKind::Desk, false, "enddate", "2026-03-19", "1000", "月交租", "2026-03-19"},
      {"home contract end", ProductKind::Home, false, "enddate", "2026-03-19", "1000", "月交租", "2026-03-19"},
      {"home bimonthly, both by batch", ProductKind::Home, true, "jzlx", u("双月交租"), "1000", "双月交租", "2025-03-19",
       true},
      {"home contract end, both by batch", ProductKind::Home, true, "enddate", "2026-03-19", "1000", "月交租",
       "2026-03-19", true},
      {"desk quarterly, both by batch", ProductKind::Desk, true, "jzlx", u("季度交租"), "1000", "季度交租", "2025-03-19",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.state.Product = c.product;
    conn().execute("delete from cb");
    conn().execute("update baseinfo set expand5='1000', zjyxq='2024-05-20' where id=7");
    conn().execute("update client_into set jzlx='" + u("月交租") + "', enddate='2025-03-19' where id=31");
    // Each bill carries the terms it renews: May the ones the stay has.
    const qlonglong may = openBill({{"fwzj_new", 1000}, {"enddate", "2025-03-19"}});
    const qlonglong june = openBill({{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}, {"cbdatetime", "2024-06-20"},
                                     {"fwzj_new", 1000}, {"enddate", "2025-03-19"}});
    update(conn(), "cb", june, c.column, c.value);
    if (c.juneByBatch)
      ASSERT_EQ(batch::ChargeBills(dm, {june}).charged, 1);
    else
      ASSERT_TRUE(pay(june, 1200).paid);
    if (c.mayByBatch)
      ASSERT_EQ(batch::ChargeBills(dm, {may}).charged, 1);
    else
      ASSERT_TRUE(pay(may, 1200).paid);
    EXPECT_EQ(Money::fromText(house("expand5")), Money::fromText(c.rent));
    EXPECT_EQ(tenancy("jzlx"), u(c.cycle));
    EXPECT_EQ(tenancy("enddate"), QString(c.end));
    EXPECT_EQ(house("zjyxq"), QString("2024-07-20"));
  }
  // Paid in order, each bill renews: May's rent, then June's.
  dm.state.Product = ProductKind::Desk;
  conn().execute("delete from cb");
  const qlonglong may = openBill({{"fwzj_new", 1100}});
  const qlonglong june = openBill({{"thismonth", "202406"}, {"zjyxq", "2024-07-20"}, {"fwzj_new", 1200}});
  ASSERT_TRUE(pay(may, 1200).paid);
  EXPECT_EQ(Money::fromText(house("expand5")), Money::fromYuan(1100));
  ASSERT_TRUE(pay(june, 1200).paid);
  EXPECT_EQ(Money::fromText(house("expand5")), Money::fromYuan(1200));
}

// May (1106) paid 906 leaves 200 on the house, which June's reading brings in (1306). Correcting
// May's payment to 1106 (lodgehome: its balance typed 0) moves the house to 0 and June with it, so
// June paid as asked leaves the house at 0. Deleting May under June is refused (lodgedesk).
TEST_F(Payment, TheOpenBillThatBroughtABalanceInFollowsItsCorrection) {
  struct Case {
    const char* name;
    ProductKind product;
    bool remove;
  };
  const Case cases[] = {
      {"lodgedesk correction", ProductKind::Desk, false},
      {"lodgehome correction", ProductKind::Home, false},
      {"lodgedesk deletion", ProductKind::Desk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.state.Product = c.product;
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    conn().execute("delete from cb");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
    update(conn(), "baseinfo", 7, "yskye", 0);
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    ASSERT_TRUE(pay(may.billId, 906).paid);
    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    const qlonglong june = readMonth(6, {7, 120, 1200, 2});
    ASSERT_NE(june, 0);
    ASSERT_EQ(broughtIn(june), Money::fromYuan(200));
    ASSERT_EQ(due(june), Money::fromYuan(1306));

    bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
    if (c.remove) {
      EXPECT_EQ(bill::DeletePaidBill(dm, bills),
                u("该房号202406月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！"));
      EXPECT_EQ(count(QStringLiteral("select count(*) from cb where id=%1").arg(may.billId)), 1);
      EXPECT_EQ(houseBalance(), Money::fromYuan(200));
      EXPECT_EQ(due(june), Money::fromYuan(1306));
      continue;
    }
    ASSERT_EQ(correctAmountPaid(dm, bills, 1106, 0), QString());
    EXPECT_EQ(houseBalance(), Money());
    EXPECT_EQ(broughtIn(june), Money());
    EXPECT_EQ(due(june), Money::fromYuan(1106));
    EXPECT_EQ(Money::fromText(billValue(june, "ssje")), Money::fromYuan(1106));
    ASSERT_TRUE(pay(june, due(june).toYuan()).paid);
    EXPECT_EQ(houseBalance(), Money());
  }
}

// The check-in left 1500 owed (charged later) or 500 (1000 of 1500 received), and May's bill
// brought it in. The money then taken by the deferred payment or by correcting the check-in's
// amount received is no longer asked for on May either, in both programs. When May was paid in
// full by an older program, which stored no closing order (close_seq), June, read after May's
// payment day, is the open bill that takes the change.
TEST_F(Payment, TheOpenBillThatBroughtACheckinsBalanceInFollowsItsPayment) {
  struct Case {
    const char* name;
    ProductKind product;
    double received;  // at check-in, of 1500
    bool deferred;    // taken by the deferred payment, else by a correction of the check-in
    bool mayPaidByAnOlderProgram;
  };
  const Case cases[] = {
      {"lodgedesk deferred payment", ProductKind::Desk, 0, true, false},
      {"lodgehome deferred payment", ProductKind::Home, 0, true, false},
      {"lodgedesk correction", ProductKind::Desk, 1000, false, false},
      {"lodgehome correction", ProductKind::Home, 1000, false, false},
      {"lodgedesk deferred payment, May paid without its order", ProductKind::Desk, 0, true, true},
      {"lodgehome correction, May paid without its order", ProductKind::Home, 1000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    const double owed = 1500 - c.received;
    testdata::updateRow(conn(), "client_into", 31, {{"ysje", 1500}, {"hj", c.received}, {"yskye", owed}});
    update(conn(), "baseinfo", 7, "yskye", owed);
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    ASSERT_EQ(broughtIn(may.billId), Money::fromYuan(owed));
    ASSERT_EQ(due(may.billId), Money::fromYuan(1106 + owed));
    qlonglong open = may.billId;
    if (c.mayPaidByAnOlderProgram) {
      ASSERT_TRUE(pay(may.billId, 1106 + owed).paid);
      conn().execute(QStringLiteral("update cb set close_seq=null where id=%1").arg(may.billId));
      Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
      open = readMonth(6, {7, 120, 1200, 2});
      ASSERT_NE(open, 0);
    }
    const Money heldBefore = broughtIn(open);
    const Money dueBefore = due(open);
    const Money houseBefore = houseBalance();

    db::Query stay(&conn());
    checkin::SaveResult r;
    if (c.deferred) {
      stay.open(checkin::UnpaidCheckinsSql());
      ASSERT_EQ(stay.recordCount(), 1);
      checkin::BeginDeferredPayment(stay);
      r = checkin::SaveDeferredPayment(dm, stay);
    } else {
      stay.open(checkin::RecordsSql("1#101", "", "", false, QString(), c.product));
      ASSERT_EQ(stay.recordCount(), 1);
      stay.edit();
      stay.setValue("hj", 1500);
      checkin::ReceivedChanged(stay);
      r = checkin::SaveCorrection(dm, stay, checkin::CheckinPolicy::forProduct(c.product));
    }
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(tenancy("yskye"), "0");
    EXPECT_EQ(houseBalance(), houseBefore - Money::fromYuan(owed));
    EXPECT_EQ(broughtIn(open), heldBefore - Money::fromYuan(owed));
    EXPECT_EQ(due(open), dueBefore - Money::fromYuan(owed));
    EXPECT_EQ(Money::fromText(billValue(open, "ssje")), dueBefore - Money::fromYuan(owed));
    if (!c.mayPaidByAnOlderProgram) EXPECT_EQ(due(open), Money::fromYuan(1106));
  }
}

// May (1106) paid 906 by an older program, which stored no closing order, leaves 200 that June
// brings in. June paid in full before July is read: July brings in what June left, and takes the
// change when May's payment is corrected to 1106. July read while June was still open brought
// nothing in and takes nothing: the change stays on the house for the next bill, as it would had
// May's order been kept (the open bill read after May's payment day is not the one).
TEST_F(Payment, ACorrectionOfABillPaidWithoutItsOrderFollowsTheBillsPaidSince) {
  struct Case {
    const char* name;
    ProductKind product;
    bool julyBeforeJunePaid;
  };
  const Case cases[] = {
      {"lodgedesk, July read after June paid", ProductKind::Desk, false},
      {"lodgehome, July read after June paid", ProductKind::Home, false},
      {"lodgedesk, July read while June open", ProductKind::Desk, true},
      {"lodgehome, July read while June open", ProductKind::Home, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    ASSERT_TRUE(pay(may.billId, 906).paid);
    conn().execute(QStringLiteral("update cb set close_seq=null where id=%1").arg(may.billId));
    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    const qlonglong june = readMonth(6, {7, 120, 1200, 2});
    ASSERT_NE(june, 0);
    ASSERT_EQ(broughtIn(june), Money::fromYuan(200));
    qlonglong july = 0;
    Clock::setFixed(QDateTime(QDate(2024, 7, 18), QTime(10, 0)));
    if (c.julyBeforeJunePaid) july = readMonth(7, {8, 130, 1300, 3});
    ASSERT_TRUE(pay(june, due(june).toYuan()).paid);
    if (!c.julyBeforeJunePaid) july = readMonth(7, {8, 130, 1300, 3});
    ASSERT_NE(july, 0);
    ASSERT_EQ(broughtIn(july), Money());
    const Money julyDue = due(july);

    bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
    ASSERT_EQ(correctAmountPaid(dm, bills, 1106, 0), QString());
    EXPECT_EQ(houseBalance(), Money::fromYuan(-200));
    const Money held = c.julyBeforeJunePaid ? Money() : Money::fromYuan(-200);
    EXPECT_EQ(broughtIn(july), held);
    EXPECT_EQ(due(july), julyDue + held);
  }
}

// June was read while May was open and brought none of the house's balance in. May paid 906 of
// 1106 (or an extra fee received 200 short) leaves 200 on the house; June's electricity corrected
// then changes June's meters, not what June brought in, so that when the 200 is taken back (May's
// payment corrected, the fee deleted) June asks for June alone, in both programs.
TEST_F(Payment, ACorrectedReadingOfAnOpenBillBringsNoBalanceInAgain) {
  struct Case {
    const char* name;
    ProductKind product;
    bool byFee;
  };
  const Case cases[] = {
      {"lodgedesk, May paid short", ProductKind::Desk, false},
      {"lodgehome, May paid short", ProductKind::Home, false},
      {"lodgedesk, extra fee short", ProductKind::Desk, true},
      {"lodgehome, extra fee short", ProductKind::Home, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    const qlonglong june = readMonth(6, {7, 120, 1200, 2});
    ASSERT_NE(june, 0);
    ASSERT_EQ(broughtIn(june), Money());
    const Money juneDue = due(june);
    db::Query fee;
    if (c.byFee)
      ASSERT_TRUE(saveDepositShort(fee));
    else
      ASSERT_TRUE(pay(may.billId, 906).paid);
    ASSERT_EQ(houseBalance(), Money::fromYuan(200));

    db::Query juneRow(&conn());
    juneRow.open(QStringLiteral("select * from cb where id=%1").arg(june));
    juneRow.edit();
    juneRow.setValue("df", 1300);  // 100 units at 0.6 more
    const reading::SaveOutcome o = reading::SaveReading(dm, juneRow, false, "2024", "6");
    ASSERT_TRUE(o.posted) << o.message.toStdString();
    EXPECT_EQ(broughtIn(june), Money());
    EXPECT_EQ(due(june), juneDue + Money::fromYuan(60));

    if (c.byFee) {
      QString message;
      ASSERT_TRUE(extrafee::Delete(dm, fee, &message)) << message.toStdString();
    } else {
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
      ASSERT_EQ(correctAmountPaid(dm, bills, 1106, 0), QString());
    }
    EXPECT_EQ(houseBalance(), Money());
    EXPECT_EQ(broughtIn(june), Money());
    EXPECT_EQ(due(june), juneDue + Money::fromYuan(60));
  }
}

// May (settled on 05-18 from 05-21 to 06-20 at 1000) is open when its terms move on: a rent step of
// 1300 from 05-01 is added to the house, or May's type is changed to 双月交租 in the payment window
// and saved. A correction of May's electricity (100 units more at 0.6) then changes its meters and
// total only: rent, renewal rent, type and periods stay as stored, in both programs.
TEST_F(Payment, ACorrectedReadingKeepsTheBillsTermsAsStored) {
  struct Case {
    const char* name;
    ProductKind product;
    bool typeChanged;  // else a rent step added
  };
  const Case cases[] = {
      {"lodgedesk, rent step added", ProductKind::Desk, false},
      {"lodgehome, rent step added", ProductKind::Home, false},
      {"lodgedesk, type changed", ProductKind::Desk, true},
      {"lodgehome, type changed", ProductKind::Home, true},
  };
  const char* kept[] = {"fwzj", "fwzj_new", "jzlx", "cb_update", "zjyxq", "zjyxq_sd", "zjyxq_ys", "up_yskye",
                        "dsf", "swf", "field1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    dm.settings.UseRentIncrease = "1";
    conn().execute("update baseinfo set is_dz1=false where id=7");  // the step of an earlier case
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    if (c.typeChanged) {
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
      bills.edit();
      bills.setValue("jzlx", u("双月交租"));
      ASSERT_EQ(bill::ChangePaymentType(bills, billSettings(c.product == ProductKind::Home)), QString());
      ASSERT_EQ(bill::SaveOpenBill(dm, bills), QString());
    } else {
      conn().execute("update baseinfo set is_dz1=true, dzrq1='2024-05-01', dzzj1=1300 where id=7");
    }
    QMap<QString, QString> before;
    for (const char* column : kept) before[column] = billValue(may.billId, column);
    const Money dueBefore = due(may.billId);

    db::Query row(&conn());
    row.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
    row.edit();
    row.setValue("df", 1200);
    const reading::SaveOutcome o = reading::SaveReading(dm, row, false, "2024", "5");
    ASSERT_TRUE(o.posted) << o.message.toStdString();
    for (const char* column : kept) EXPECT_EQ(billValue(may.billId, column), before[column]) << column;
    EXPECT_EQ(due(may.billId), dueBefore + Money::fromYuan(60));
    EXPECT_EQ(Money::fromText(billValue(may.billId, "ssje")), dueBefore + Money::fromYuan(60));
  }
}

// An open bill made while May was still open brought none of May's rest in: a correction of May
// paid short afterwards stays on the house for the next bill, as the payment's rest did.
TEST_F(Payment, AnOpenBillMadeBeforeThePaymentDoesNotFollowItsCorrection) {
  Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
  const bill::SettleResult may = settle({6, 110, 1100, 1});
  ASSERT_TRUE(may.posted) << may.message.toStdString();
  Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
  const qlonglong june = readMonth(6, {7, 120, 1200, 2});
  ASSERT_NE(june, 0);
  const Money juneDue = due(june);
  bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
  bills.edit();
  bills.setValue("cldate", QDate(2024, 6, 19));
  bills.setValue("ssje", 906);
  ASSERT_TRUE(bill::ConfirmPayment(dm, bills, Money::fromYuan(1106)).paid);
  ASSERT_EQ(houseBalance(), Money::fromYuan(200));
  bills.reopen();
  bills.edit();
  bills.setValue("ssje", 1006);
  bill::RecomputePaidBill(bills, false);
  ASSERT_EQ(bill::SavePaidBill(dm, bills), QString());
  EXPECT_EQ(houseBalance(), Money::fromYuan(100));
  EXPECT_EQ(broughtIn(june), Money());
  EXPECT_EQ(due(june), juneDue);
}

// A deposit of 500 with 300 received leaves 200 on the house. Its amount received corrected to
// 500, or the fee deleted, takes the 200 back, in both programs; when June's reading had brought
// the 200 in, June follows.
TEST_F(Payment, AnExtraFeeCorrectedOrDeletedTakesBackWhatItLeftOnTheHouse) {
  struct Case {
    const char* name;
    ProductKind product;
    bool remove;
    bool juneRead;
  };
  const Case cases[] = {
      {"lodgedesk correction", ProductKind::Desk, false, false},
      {"lodgedesk deletion", ProductKind::Desk, true, false},
      {"lodgehome correction", ProductKind::Home, false, false},
      {"lodgehome deletion", ProductKind::Home, true, false},
      {"lodgedesk correction, June brought it in", ProductKind::Desk, false, true},
      {"lodgehome deletion, June brought it in", ProductKind::Home, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    db::Query fee;
    ASSERT_TRUE(saveDepositShort(fee));
    ASSERT_EQ(houseBalance(), Money::fromYuan(200));
    qlonglong june = 0;
    Money juneDue;
    if (c.juneRead) {
      Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
      june = readMonth(6, {7, 120, 1200, 2});
      ASSERT_NE(june, 0);
      ASSERT_EQ(broughtIn(june), Money::fromYuan(200));
      juneDue = due(june);
    }
    QString message;
    if (c.remove) {
      ASSERT_TRUE(extrafee::Delete(dm, fee, &message)) << message.toStdString();
    } else {
      fee.edit();
      fee.setValue("hj", 500);
      ASSERT_TRUE(extrafee::Save(dm, fee).posted);
      EXPECT_EQ(fee.asMoney("yskye"), Money());
    }
    EXPECT_EQ(houseBalance(), Money());
    if (c.juneRead) {
      EXPECT_EQ(broughtIn(june), Money());
      EXPECT_EQ(due(june), juneDue - Money::fromYuan(200));
    }
  }
}

// No May reading: June's bill charges May and June (quarterly: May to August) and is paid.
// Deleted, the house goes back to where it stood before it, so June made again charges May too.
TEST_F(Payment, ADeletedBillThatChargedASkippedMonthHandsItBack) {
  struct Case {
    const char* cycle;
    double rent;
    const char* paidTo;
  };
  for (const Case& c : {Case{"月交租", 2000, "2024-07-20"}, Case{"季度交租", 4000, "2024-09-20"}}) {
    SCOPED_TRACE(c.cycle);
    conn().execute("delete from cb");
    update(conn(), "baseinfo", 7, "zjyxq", "2024-05-20");
    update(conn(), "client_into", 31, "jzlx", u(c.cycle));
    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    const qlonglong june = readMonth(6, {7, 120, 1200, 2}, u(c.cycle));
    ASSERT_NE(june, 0);
    ASSERT_EQ(Money::fromText(billValue(june, "fwzj")), Money::fromYuan(c.rent));
    ASSERT_TRUE(pay(june, due(june).toYuan()).paid);
    ASSERT_EQ(house("zjyxq"), QString(c.paidTo));

    bills.open(QStringLiteral("select * from cb where id=%1").arg(june));
    ASSERT_EQ(bill::DeletePaidBill(dm, bills), QString());
    EXPECT_EQ(house("zjyxq"), QString("2024-05-20"));
    const qlonglong again = readMonth(6, {7, 120, 1200, 2}, u(c.cycle));
    ASSERT_NE(again, 0);
    EXPECT_EQ(Money::fromText(billValue(again, "fwzj")), Money::fromYuan(c.rent));
    EXPECT_EQ(billValue(again, "zjyxq"), QString(c.paidTo));
  }
}

// May (1106) paid 906 leaves 200; June brings it in and is paid as asked; May corrected to paid
// in full leaves the tenant 200 in credit. June's balance brought in then corrected from 200 to 0
// changes neither what June charged nor what it received: the house stays at -200, and July
// brings -200 in.
TEST_F(Payment, CorrectingTheBalanceABillBroughtInMovesNoHouse) {
  const bill::SettleResult may = settle({6, 110, 1100, 1});
  ASSERT_TRUE(may.posted) << may.message.toStdString();
  ASSERT_TRUE(pay(may.billId, 906).paid);
  Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
  const bill::SettleResult june = settle({7, 120, 1200, 2});
  ASSERT_TRUE(june.posted) << june.message.toStdString();
  ASSERT_EQ(broughtIn(june.billId), Money::fromYuan(200));
  ASSERT_TRUE(pay(june.billId, due(june.billId).toYuan()).paid);
  ASSERT_EQ(houseBalance(), Money());

  bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
  ASSERT_EQ(correctAmountPaid(dm, bills, 1106, 0), QString());
  ASSERT_EQ(houseBalance(), Money::fromYuan(-200));

  bills.open(QStringLiteral("select * from cb where id=%1").arg(june.billId));
  bills.edit();
  bills.setValue("up_yskye", 0);
  bill::RecomputePaidBill(bills, false);
  ASSERT_EQ(bill::SavePaidBill(dm, bills), QString());
  EXPECT_EQ(Money::fromText(billValue(june.billId, "yskye")), Money::fromYuan(-200));
  EXPECT_EQ(houseBalance(), Money::fromYuan(-200));

  Clock::setFixed(QDateTime(QDate(2024, 7, 18), QTime(10, 0)));
  const bill::SettleResult july = settle({8, 130, 1300, 3});
  ASSERT_TRUE(july.posted) << july.message.toStdString();
  EXPECT_EQ(broughtIn(july.billId), Money::fromYuan(-200));
}

// June is read while May is still open, so June brings nothing in. May paid 100 short afterwards
// (dated before June's reading or on its day), or a fee left 200 unpaid after June, and then
// corrected to paid in full: the house goes back to 0 and June, which never brought that money
// in, stays as it was.
TEST_F(Payment, AnOpenBillMadeBeforeADocumentClosedDoesNotFollowItsCorrection) {
  struct Case {
    const char* name;
    ProductKind product;
    QDate mayPaidOn;  // null: May stays open and an extra fee is corrected instead
  };
  const Case cases[] = {
      {"lodgedesk, May paid the day before June's reading", ProductKind::Desk, QDate(2024, 6, 17)},
      {"lodgedesk, May paid on June's reading day", ProductKind::Desk, QDate(2024, 6, 18)},
      {"lodgehome, May paid on June's reading day", ProductKind::Home, QDate(2024, 6, 18)},
      {"lodgedesk, a fee saved after June", ProductKind::Desk, QDate()},
      {"lodgehome, a fee saved after June", ProductKind::Home, QDate()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    const qlonglong june = readMonth(6, {7, 120, 1200, 2});
    ASSERT_NE(june, 0);
    ASSERT_EQ(broughtIn(june), Money());
    const Money juneDue = due(june);

    if (c.mayPaidOn.isValid()) {
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may.billId));
      const Money mayDue = bills.asMoney("ssje");
      bills.edit();
      bills.setValue("cldate", c.mayPaidOn);
      bills.setValue("ssje", (mayDue - Money::fromYuan(100)).toYuan());
      ASSERT_TRUE(bill::ConfirmPayment(dm, bills, mayDue).paid);
      ASSERT_EQ(houseBalance(), Money::fromYuan(100));
      bills.reopen();
      ASSERT_EQ(correctAmountPaid(dm, bills, mayDue.toYuan(), 0), QString());
    } else {
      db::Query fee;
      ASSERT_TRUE(saveDepositShort(fee));
      ASSERT_EQ(houseBalance(), Money::fromYuan(200));
      fee.edit();
      fee.setValue("hj", 500);
      ASSERT_TRUE(extrafee::Save(dm, fee).posted);
    }
    EXPECT_EQ(houseBalance(), Money());
    EXPECT_EQ(broughtIn(june), Money());
    EXPECT_EQ(due(june), juneDue);
  }
}

// May and June made and paid in full through the house window, June renewing the rent (1100) and
// the contract (to 2025-07-19 from 2024-07-19); June deleted, the house and the stay are as May's
// payment left them: rent, contract end, and lodgedesk's rent and utilities dates. With May the
// only bill and deleted, the stay's settlement day and contract end are the check-in's own again,
// which payments overwrite (a file from before the check-in's were kept leaves what the stay holds).
TEST_F(Payment, ADeletedBillTakesBackEveryTermItsPaymentWrote) {
  struct Case {
    const char* name;
    ProductKind product;
    bool checkinKept;        // jfdate_old and enddate_old written at check-in
    int checkinDay;          // the check-in's settlement day
    const char* mayEnd;      // May's contract end; null: the stay's
    bool deleteMay;          // May is the only bill and is deleted; else June is made, paid, deleted
    const char* dayAfter;    // the stay's settlement day after the deletion
    const char* endAfter;    // and its contract end
  };
  const Case cases[] = {
      {"lodgedesk, June deleted", ProductKind::Desk, true, 20, nullptr, false, "20", "2024-07-19"},
      {"lodgehome, June deleted", ProductKind::Home, true, 20, nullptr, false, "20", "2024-07-19"},
      {"lodgedesk, month-end payment deleted", ProductKind::Desk, true, 29, nullptr, true, "29", "2024-07-19"},
      {"lodgedesk, renewed contract deleted", ProductKind::Desk, true, 20, "2025-07-19", true, "20", "2024-07-19"},
      {"lodgehome, renewed contract deleted", ProductKind::Home, true, 20, "2025-07-19", true, "20", "2024-07-19"},
      {"lodgedesk, older file", ProductKind::Desk, false, 29, "2025-07-19", true, "0", "2025-07-19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver(c.product);
    update(conn(), "baseinfo", 7, "zjyxq_sd", "2024-05-20");
    update(conn(), "baseinfo", 7, "expand5", "1000");
    update(conn(), "client_into", 31, "jfdate", c.checkinDay);
    update(conn(), "client_into", 31, "enddate", "2024-07-19");
    // The check-in's own terms, as a check-in keeps them.
    update(conn(), "client_into", 31, "jzlx", u("月交租"));
    update(conn(), "client_into", 31, "jzlx_old", u("月交租"));
    conn().execute(c.checkinKept ? "update client_into set jfdate_old=jfdate, enddate_old=enddate where id=31"
                                 : "update client_into set jfdate_old=null, enddate_old=null where id=31");
    const bill::SettleResult may = settle({6, 110, 1100, 1});
    ASSERT_TRUE(may.posted) << may.message.toStdString();
    if (c.mayEnd) update(conn(), "cb", may.billId, "enddate", c.mayEnd);
    ASSERT_TRUE(pay(may.billId, due(may.billId).toYuan()).paid);
    if (c.mayEnd) ASSERT_EQ(tenancy("enddate"), QString(c.mayEnd));
    if (c.checkinDay == 29) ASSERT_EQ(tenancy("jfdate"), QString("0"));
    const QString paidTo = house("zjyxq"), utilitiesTo = house("zjyxq_sd");
    qlonglong deleted = may.billId;
    if (!c.deleteMay) {
      Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
      const bill::SettleResult june = settle({7, 120, 1200, 2});
      ASSERT_TRUE(june.posted) << june.message.toStdString();
      update(conn(), "cb", june.billId, "fwzj_new", 1100);
      update(conn(), "cb", june.billId, "enddate", "2025-07-19");
      ASSERT_TRUE(pay(june.billId, due(june.billId).toYuan()).paid);
      ASSERT_EQ(Money::fromText(house("expand5")), Money::fromYuan(1100));
      ASSERT_EQ(tenancy("enddate"), QString("2025-07-19"));
      deleted = june.billId;
    }

    bills.open(QStringLiteral("select * from cb where id=%1").arg(deleted));
    ASSERT_EQ(bill::DeletePaidBill(dm, bills), QString());
    EXPECT_EQ(Money::fromText(house("expand5")), Money::fromYuan(1000));
    EXPECT_EQ(tenancy("jfdate"), QString(c.dayAfter));
    EXPECT_EQ(tenancy("enddate"), QString(c.endAfter));
    if (c.product == ProductKind::Desk && !c.deleteMay) {
      EXPECT_EQ(house("zjyxq"), paidTo);
      EXPECT_EQ(house("zjyxq_sd"), utilitiesTo);
      EXPECT_EQ(utilitiesTo, billValue(may.billId, "zjyxq_sd"));
    }
  }
}

TEST_F(Payment, ReadingLock) {
  const qlonglong id = openBill({{"cb_jsr", u(" 李四 ")}});
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  EXPECT_EQ(bill::ReadingLockMessage(bills, u("王五")), u("该数据已经加锁，你没有权力操作数据!"));
  EXPECT_TRUE(bill::ReadingLockMessage(bills, u("李四")).isEmpty());
  update(conn(), "cb", id, "cb_jsr", "");
  bills.reopen();
  EXPECT_TRUE(bill::ReadingLockMessage(bills, u("王五")).isEmpty());
}

}  // namespace
