// lodgehome's month of a let house on the engine: settling from the house window, the cashier,
// two cashiers on one bill, and three months of bills and payments with the balance carried.
#include <gtest/gtest.h>

#include "bill_rows.h"
#include "support/short_names.h"
#include "billing_support.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/engine/rent_periods.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "support/test_support.h"

using namespace billrows;
using bill::SettleStart;

namespace {

using testsupport::yuan;

class HomeBills : public BillingDm {
 public:
  HomeBills() {
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("租户交钱");
    bills.setConnection(&conn());
  }

  qlonglong count(const QString& sql) { return conn().scalar(sql).toLongLong(); }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  void houseSet(const char* column, const QVariant& value) { update(conn(), "baseinfo", 7, column, value); }
  void tenancySet(const char* column, const QVariant& value) { update(conn(), "client_into", 31, column, value); }

  // The whole settle with the readings typed (hot, cold, electricity, gas).
  bill::SettleResult settle(std::array<double, 4> readings) {
    const SettleStart s = bill::StartSettle(dm, bills, "7");
    EXPECT_EQ(s.next, SettleStart::Next::EnterReadings) << s.message.toStdString();
    if (s.next != SettleStart::Next::EnterReadings) return {};
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) bills.setValue(cols[m], readings[m]);
    return bill::FinishSettle(dm, bills, "7", s.month);
  }

  // The cashier on the open bill `id`: the amount due as the dialog remembers it, `paid` typed.
  bill::PaymentResult pay(TDM& on, qlonglong id, double paid, db::Query& row) {
    row.setConnection(on.connection());
    row.open(QStringLiteral("select * from cb where id=%1").arg(id));
    const Money due = row.asMoney("ssje");
    row.edit();
    row.setValue("cldate", Clock::today());
    row.setValue("ssje", paid);
    return bill::ConfirmPayment(on, row, due);
  }
  bill::PaymentResult pay(qlonglong id, double paid) {
    db::Query row;
    return pay(dm, id, paid, row);
  }

  db::Query bills;
};

TEST_F(HomeBills, SettlingMakesTheMonthsBillWithoutDocumentNumber) {
  const bill::SettleResult r = settle({6, 110, 1100, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_TRUE(r.docNumber.isEmpty());
  db::Query b(&conn());
  b.open("select * from cb");
  ASSERT_EQ(b.recordCount(), 1);
  EXPECT_EQ(b.asInt("id"), r.billId);
  EXPECT_TRUE(b.asString("dj_h").isEmpty());
  EXPECT_EQ(b.asString("thismonth"), QString("202405"));
  EXPECT_EQ(b.asInt("mans"), 2);
  // The periods start where the previous ones ended, for a settlement day other than 0.
  EXPECT_EQ(b.asDate("cb_update"), QDate(2024, 5, 20));
  EXPECT_EQ(b.asDate("up_cbdatetime"), QDate(2024, 3, 20));
  EXPECT_EQ(b.asDate("cbdatetime"), QDate(2024, 5, 20));
  EXPECT_EQ(b.asDate("cb_thisdate"), QDate(2024, 6, 20));
  EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 6, 20));
  // No charge validity in lodgehome; the notice is due the reminder days before the paid-to date.
  EXPECT_TRUE(b.isNull("zjyxq_sd"));
  EXPECT_EQ(b.asDate("zjyxq_ys"), QDate(2024, 6, 15));
  EXPECT_EQ(b.asMoney("ysje"), yuan(1106));
  EXPECT_EQ(b.asString("dxze"), u("壹仟壹佰零陆元整"));
  EXPECT_EQ(count("select count(*) from log1"), 1);
  EXPECT_EQ(dm.state.CurrentFunctionCode, 28);

  // Settling again before payment finds the bill before the readings are asked for.
  const SettleStart again = bill::StartSettle(dm, bills, "7");
  EXPECT_EQ(again.next, SettleStart::Next::ExistingBill);
  EXPECT_EQ(count("select count(*) from cb"), 1);
}

TEST_F(HomeBills, SettlementDaysAndCycles) {
  struct Case {
    const char* what;
    int day;
    const char* cycle;
    QDate housePaidTo;
    QDate readingDate, rentStart, periodEnd, paidTo;
  };
  const Case cases[] = {
      // Paid up to 5 March 2025, day 5: billed for March, paid until 5 April.
      {"day 5", 5, "月交租", QDate(2025, 3, 5), QDate(2025, 3, 5), QDate(2025, 3, 5), QDate(2025, 4, 5),
       QDate(2025, 4, 5)},
      // Month end: the rent period starts on the 1st of the next month and ends at a month's end.
      {"day 0", 0, "月交租", QDate(2024, 5, 20), QDate(2024, 5, 31), QDate(2024, 6, 1), QDate(2024, 6, 30),
       QDate(2024, 6, 30)},
      // Day 31 in February reads on its last day, never on "2025-02-31".
      {"day 31", 31, "季度交租", QDate(2025, 2, 10), QDate(2025, 2, 28), QDate(2025, 2, 28), QDate(2025, 5, 31),
       QDate(2025, 5, 31)},
      // Day 1: the period ends the day before the next settlement.
      {"day 1", 1, "月交租", QDate(2024, 5, 1), QDate(2024, 5, 1), QDate(2024, 5, 1), QDate(2024, 5, 31),
       QDate(2024, 6, 1)},
      // Daily rent: no next due date; the bill keeps the house's paid-up-to date.
      {"daily", 20, "按天交租", QDate(2024, 5, 25), QDate(2024, 5, 20), QDate(2024, 5, 20), QDate(2024, 6, 20),
       QDate(2024, 5, 25)},
      // The house is paid beyond the next due date: the bill keeps the house's date.
      {"paid ahead", 20, "月交租", QDate(2024, 5, 20), QDate(2024, 5, 20), QDate(2024, 5, 20), QDate(2024, 6, 20),
       QDate(2024, 6, 20)},
  };
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    houseSet("zjyxq", c.housePaidTo.toString("yyyy-MM-dd"));
    tenancySet("jfdate", c.day);
    tenancySet("jzlx", u(c.cycle));
    const bill::SettleResult r = settle({6, 110, 1100, 1});
    ASSERT_TRUE(r.posted) << c.what << " " << r.message.toStdString();
    db::Query b(&conn());
    b.open("select * from cb");
    EXPECT_EQ(b.asDate("cbdatetime"), c.readingDate) << c.what;
    EXPECT_EQ(b.asDate("cb_update"), c.rentStart) << c.what;
    EXPECT_EQ(b.asDate("cb_thisdate"), c.periodEnd) << c.what;
    EXPECT_EQ(b.asDate("zjyxq"), c.paidTo) << c.what;
  }
}

// Settling bills the month of the house's paid-up-to date, so its rent falls due whatever
// BillIncludesRent says; the switch decides only when the house's date has moved out of that
// month meanwhile (another operator took a payment between the two halves of the command). A bill
// that charges rent moves the house's date over the period after it.
TEST_F(HomeBills, SettlingRentByBillIncludesRent) {
  struct Case {
    const char* what;
    const char* cycle;
    const char* billIncludesRent;
    bool paidMeanwhile;
    double rent;  // fwzj of the bill; the TV fee of 20 a month comes with the period's rent
    int months;   // the months of TV fee charged
    const char* paidTo;  // zjyxq of the bill
  };
  const Case cases[] = {
      {"monthly, rent with readings", "月交租", "1", false, 1000, 1, "2024-06-20"},
      {"monthly, rent on every bill", "月交租", "0", false, 1000, 1, "2024-06-20"},
      {"quarterly, rent with readings", "季度交租", "1", false, 3000, 3, "2024-08-20"},
      {"quarterly, rent on every bill", "季度交租", "0", false, 3000, 3, "2024-08-20"},
      {"four-monthly", "四月交租", "1", false, 4000, 4, "2024-09-20"},
      {"yearly, rent on every bill", "年交租", "0", false, 12000, 12, "2025-05-20"},
      {"paid meanwhile, rent with readings", "季度交租", "1", true, 0, 0, "2024-08-20"},
      {"paid meanwhile, rent on every bill", "季度交租", "0", true, 3000, 3, "2024-11-20"},
  };
  houseSet("expand13", "20");
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    houseSet("zjyxq", "2024-05-20");
    tenancySet("jzlx", u(c.cycle));
    dm.settings.BillIncludesRent = c.billIncludesRent;
    const SettleStart s = bill::StartSettle(dm, bills, "7");
    ASSERT_EQ(s.next, SettleStart::Next::EnterReadings) << c.what << " " << s.message.toStdString();
    EXPECT_EQ(s.month, QString("202405")) << c.what;
    if (c.paidMeanwhile) houseSet("zjyxq", "2024-08-20");
    const bill::SettleResult r = bill::FinishSettle(dm, bills, "7", s.month);
    ASSERT_TRUE(r.posted) << c.what << " " << r.message.toStdString();
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(r.billId));
    EXPECT_EQ(b.asMoney("fwzj"), yuan(c.rent)) << c.what;
    EXPECT_EQ(b.asMoney("dsf"), yuan(20 * c.months)) << c.what;
    EXPECT_EQ(b.asMoney("ysje"), yuan(c.rent + 20 * c.months)) << c.what;
    EXPECT_EQ(b.asDate("zjyxq"), QDate::fromString(c.paidTo, Qt::ISODate)) << c.what;
  }
}

// A bill after an open bill that charged the first month past the house's date: its period runs
// on from the open bill's and its rent is that of the months it moves over; lodgehome's rent on
// every bill buys the whole period after the open bill's.
TEST_F(HomeBills, ABillAfterAnOpenBillOfThePeriodsFirstMonthChargesTheMonthsItMovesOver) {
  struct Rule { const char* what; ProductKind product; const char* billIncludesRent; bool wholePeriod; };
  const Rule rules[] = {{"lodgedesk", ProductKind::Desk, "1", false},
                        {"lodgehome, rent with readings", ProductKind::Home, "1", false},
                        {"lodgehome, rent on every bill", ProductKind::Home, "0", true}};
  const std::pair<const char*, int> cycles[] = {{"月交租", 1}, {"季度交租", 3}, {"半年交租", 6}, {"年交租", 12}};
  tenancySet("startdate", "2024-01-10");
  tenancySet("cs_cb_date", "2024-01-10");
  for (const Rule& rule : rules) {
    dm.state.Product = rule.product;
    dm.settings.BillIncludesRent = rule.billIncludesRent;
    for (const auto& [cycle, months] : cycles) {
      const std::string what = std::string(rule.what) + ", " + cycle;
      conn().execute("delete from cb");
      tenancySet("jzlx", u(cycle));
      // April's bill, still open, charged the month after the house's date (to 2024-06-20).
      payableBill(conn(), 1000,
                  {{"thismonth", "202404"}, {"cbdatetime", "2024-04-20"}, {"cb_update", "2024-05-21"},
                   {"jzlx", u(cycle)}, {"lxr", u("张三")}, {"hth", "HT-31"}, {"isover", false},
                   {"rs", 5.0}, {"ls", 100.0}, {"df", 1000.0}, {"mq", 0.0}});
      const bill::SettleResult r = settle({6, 110, 1100, 1});
      ASSERT_TRUE(r.posted) << what << ": " << r.message.toStdString();
      db::Query b(&conn());
      b.open(QStringLiteral("select * from cb where id=%1").arg(r.billId));
      const int moved = rule.wholePeriod ? months : months - 1;
      EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 6, 20).addMonths(moved)) << what;
      EXPECT_EQ(b.asMoney("fwzj"), yuan(1000 * moved)) << what;
    }
  }
}

// The type change of the payment window: the rent of every type whose paid-up-to date steps is
// its months at the renewal rent ("四月交租" too); lodgehome keeps the rent for the engine's types
// that are none of its own but moves the date by the engine; lodgedesk recomputes for every type.
TEST_F(HomeBills, PaymentTypeChange) {
  struct Case {
    const char* cycle;
    bool home;
    double rent;         // fwzj after the change (the bill had 1000)
    const char* paidTo;  // zjyxq after the change (the bill had 2024-05-30)
  };
  const Case cases[] = {
      {"月交租", true, 1200, "2024-06-20"},    {"双月交租", true, 2400, "2024-07-20"},
      {"季度交租", true, 3600, "2024-08-20"},  {"半年交租", true, 7200, "2024-11-20"},
      {"年交租", true, 14400, "2025-05-20"},   {"四月交租", true, 4800, "2024-09-20"},
      {"按天交租", true, 12000, "2024-05-30"},  // ten days of 1200
      {"五月交租", true, 1000, "2024-10-20"},  // no type of lodgehome: the rent stays
      {"四月交租", false, 4800, "2024-09-20"},  {"五月交租", false, 6000, "2024-10-20"},
  };
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    const qlonglong id = payableBill(conn(), 1000, {{"fwzj_new", 1200}, {"zjyxq", "2024-05-30"}, {"zj", 1000}});
    db::Query row(&conn());
    row.open(QStringLiteral("select * from cb where id=%1").arg(id));
    row.edit();
    row.setValue("jzlx", u(c.cycle));
    bill::ChangePaymentType(row, billSettings(c.home));
    const std::string what = std::string(c.cycle) + (c.home ? " home" : " desk");
    EXPECT_EQ(row.asMoney("fwzj"), yuan(c.rent)) << what;
    EXPECT_EQ(row.asDate("zjyxq"), QDate::fromString(c.paidTo, Qt::ISODate)) << what;
    EXPECT_EQ(row.asMoney("ysje"), yuan(c.rent)) << what;
  }
}

// The paid-until date of a type change: lodgehome's own rent rule steps the cycle's months from
// the reading date to the settlement day for every day but "0", with no same-month rule for
// 月交租; lodgedesk keeps its own rule, the same-month rule included.
TEST_F(HomeBills, PaymentTypeChangeTakesEachProgramsOwnPaidUntilRule) {
  struct Case {
    bool home;
    const char* cycle;
    int settleDay;
    const char* reading;  // cbdatetime
    double rent;          // fwzj after the change, at 1000 a month
    const char* paidTo;   // zjyxq after the change (the bill had 2024-05-30)
  };
  const Case cases[] = {
      {true, "月交租", 20, "2024-05-10", 1000, "2024-06-20"},
      {true, "月交租", 31, "2025-01-10", 1000, "2025-02-28"},
      {true, "月交租", 15, "2024-12-14", 1000, "2025-01-15"},
      {true, "季度交租", 20, "2024-05-10", 3000, "2024-08-20"},
      {true, "月交租", 5, "2024-05-10", 1000, "2024-06-05"},
      // "0" keeps the month-end rule it had.
      {true, "月交租", 0, "2024-05-10", 1000, "2024-05-31"},
      {true, "季度交租", 0, "2024-05-10", 3000, "2024-07-31"},
      // lodgedesk: a reading before the settlement day is paid up to it in the same month.
      {false, "月交租", 20, "2024-05-10", 1000, "2024-05-20"},
      {false, "月交租", 31, "2025-01-10", 1000, "2025-01-31"},
      {false, "月交租", 15, "2024-12-14", 1000, "2024-12-15"},
      {false, "季度交租", 20, "2024-05-10", 3000, "2024-08-20"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.home ? "lodgehome " : "lodgedesk ") + c.cycle + " day " +
                             std::to_string(c.settleDay) + " from " + c.reading;
    conn().execute("delete from cb");
    // The bill's rent begins where the house was paid to, one period before the new date.
    houseSet("zjyxq", QDate::fromString(c.paidTo, Qt::ISODate).addMonths(-rent::PaymentTypeMonths(u(c.cycle))));
    const qlonglong id = payableBill(conn(), 1000,
                                     {{"fwzj_new", 1000}, {"zjyxq", "2024-05-30"}, {"zj", 1000},
                                      {"jzlx", u("双月交租")}, {"jfdate", c.settleDay}, {"cbdatetime", c.reading}});
    db::Query row(&conn());
    row.open(QStringLiteral("select * from cb where id=%1").arg(id));
    row.edit();
    row.setValue("jzlx", u(c.cycle));
    bill::ChangePaymentType(row, billSettings(c.home));
    EXPECT_EQ(row.asMoney("fwzj"), yuan(c.rent)) << what;
    EXPECT_EQ(row.asDate("zjyxq").toString(Qt::ISODate), QString::fromLatin1(c.paidTo)) << what;
  }
}

// A type change charges exactly the months its paid-up-to date steps, in both programs: a bill
// read on a month's last day with settlement day "0" has that month paid, and "四月交租" is four
// months of rent (the renewal-rent edit takes the same path).
TEST_F(HomeBills, ATypeChangeChargesEveryMonthItsPaidUpToDateSteps) {
  struct Case {
    const char* cycle;
    int settleDay;
    const char* reading;  // cbdatetime
    double rent;          // fwzj after the change, at 1000 a month
    const char* paidTo;   // zjyxq after the change
  };
  const Case cases[] = {
      {"月交租", 0, "2023-01-31", 1000, "2023-02-28"},   {"双月交租", 0, "2023-01-31", 2000, "2023-03-31"},
      {"季度交租", 0, "2023-01-31", 3000, "2023-04-30"}, {"半年交租", 0, "2023-01-31", 6000, "2023-07-31"},
      {"年交租", 0, "2023-01-31", 12000, "2024-01-31"},  {"四月交租", 20, "2024-05-20", 4000, "2024-09-20"},
      {"四月交租", 0, "2024-05-31", 4000, "2024-09-30"},
  };
  for (bool home : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = std::string(home ? "lodgehome " : "lodgedesk ") + c.cycle + " day " +
                               std::to_string(c.settleDay) + " from " + c.reading;
      conn().execute("delete from cb");
      houseSet("zjyxq", c.reading);  // read where the house was paid to
      const qlonglong id = payableBill(conn(), 1000,
                                       {{"fwzj_new", 1000}, {"zjyxq", c.reading}, {"zj", 1000},
                                        {"jfdate", c.settleDay}, {"cbdatetime", c.reading}});
      db::Query row(&conn());
      row.open(QStringLiteral("select * from cb where id=%1").arg(id));
      row.edit();
      row.setValue("jzlx", u(c.cycle));
      bill::ChangePaymentType(row, billSettings(home));
      EXPECT_EQ(row.asMoney("fwzj"), yuan(c.rent)) << what;
      EXPECT_EQ(row.asDate("zjyxq").toString(Qt::ISODate), QString::fromLatin1(c.paidTo)) << what;
    }
  }
}

TEST_F(HomeBills, ABillWithoutPaidUpToDateIsRefused) {
  const QDate none;
  EXPECT_EQ(bill::BillRentValidUntil(bill::ValidityRule::SingleReading, QDate(2024, 4, 20), none, "202405"),
            QDate(2024, 4, 20));
  EXPECT_EQ(bill::BillRentValidUntil(bill::ValidityRule::BatchReading, QDate(2024, 4, 20), none, "202405"),
            QDate(2024, 4, 20));
  // Dates compare as dates: the 15th is later than the 5th.
  EXPECT_EQ(bill::BillRentValidUntil(bill::ValidityRule::LaterOfBoth, QDate(2025, 4, 15), QDate(2025, 4, 5), "202504"),
            QDate(2025, 4, 15));
  db::Query row(&conn());
  row.open("select * from cb where id=-1");
  row.insert();
  row.setValue("jzlx", u("按天交租"));
  row.setValue("jfdate", 20);
  EXPECT_THROW(bill::SetBillPeriods(row, 0, QDate(), "202405", u("王五"), bill::ValidityRule::SingleReading, true),
               bill::Refusal);
}

// "单个计算滞纳金": the shared late fee, with the total following the amount due.
TEST_F(HomeBills, LateFeeOfOneBill) {
  dm.settings.RentLateGraceDays = "3";
  dm.settings.FeeLateGraceDays = "2";
  dm.settings.RentLateFeeRate = "0.01";
  dm.settings.FeeLateFeeRate = "0.005";
  struct Case {
    QDate today;
    int overdue;
    double fee, due;
  };
  // Rent 1000 and 200 of other charges read on 2024-05-20: ten days later qfday 7 and
  // 7 x 1000 x 0.01 + 200 x 8 x 0.005 = 78; read today: qfday -3 and no fee.
  const Case cases[] = {{QDate(2024, 5, 30), 7, 78, 1278}, {QDate(2024, 5, 20), -3, 0, 1200}};
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    const qlonglong id = payableBill(conn(), 1200, {{"swf", 200}, {"zj", 1200}});
    db::Query row(&conn());
    row.open(QStringLiteral("select * from cb where id=%1").arg(id));
    bill::ComputeLateFee(row, c.today, dm.settings);
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(id));
    EXPECT_EQ(b.asInt("qfday"), c.overdue) << c.today.toString().toStdString();
    EXPECT_EQ(b.asMoney("znj"), yuan(c.fee)) << c.today.toString().toStdString();
    EXPECT_EQ(b.asMoney("ysje"), yuan(c.due)) << c.today.toString().toStdString();
    EXPECT_EQ(b.asMoney("zj"), yuan(c.due)) << c.today.toString().toStdString();
    EXPECT_EQ(b.asMoney("ssje"), yuan(c.due)) << c.today.toString().toStdString();
  }
}

// ---- The cashier ----

struct CashierCase {
  const char* what;
  double due, paid;
  QVariant newRent;     // the bill's fwzj_new
  double movedBefore;   // another document moved the house's balance after the bill was made
  double balance;       // the bill's yskye
  double houseBalance;  // the house's yskye after
  const char* rent;     // the house's expand5 after
};

TEST_F(HomeBills, CashierTable) {
  const CashierCase cases[] = {
      {"full", 500, 500, QVariant(), 0, 0, 0, "1000"},
      {"part", 500, 450, QVariant(), 0, 50, 50, "1000"},
      {"more than due", 500, 520, QVariant(), 0, -20, -20, "1000"},
      {"new rent 0", 500, 500, 0.0, 0, 0, 0, "1000"},
      {"new rent", 500, 500, 1200.0, 0, 0, 0, "1200"},
      {"extra fee in between", 500, 450, QVariant(), 30, 50, 80, "1000"},
  };
  for (const CashierCase& c : cases) {
    conn().execute("delete from cb");
    conn().execute("delete from log1");
    houseSet("yskye", c.movedBefore);
    houseSet("expand5", "1000");
    tenancySet("jfdate", 20);
    const qlonglong id = payableBill(conn(), c.due, {{"fwzj_new", c.newRent}, {"zjyxq", "2024-06-30"},
                                                     {"jzlx", u("季度交租")}, {"enddate", "2025-06-30"}});
    const bill::PaymentResult r = pay(id, c.paid);
    ASSERT_TRUE(r.paid) << c.what << " " << r.message.toStdString();
    EXPECT_EQ(r.balance, yuan(c.balance)) << c.what;
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(id));
    EXPECT_TRUE(b.asBool("isover")) << c.what;
    EXPECT_EQ(b.asMoney("yskye"), yuan(c.balance)) << c.what;
    EXPECT_EQ(b.asMoney("ssje"), yuan(c.paid)) << c.what;
    EXPECT_EQ(b.asString("oprman_sf"), u("王五")) << c.what;
    EXPECT_TRUE(b.asString("dj_h").startsWith("Sfd")) << c.what;  // kept as it was
    EXPECT_EQ(text("select yskye from baseinfo where id=7"), Money(yuan(c.houseBalance)).toPlainText()) << c.what;
    EXPECT_EQ(text("select expand5 from baseinfo where id=7"), QString(c.rent)) << c.what;
    EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-06-30")) << c.what;
    // The tenancy takes the payment type and contract end; its settlement day stays.
    EXPECT_EQ(text("select jzlx from client_into where id=31"), u("季度交租")) << c.what;
    EXPECT_EQ(text("select enddate from client_into where id=31"), QString("2025-06-30")) << c.what;
    EXPECT_EQ(text("select jfdate from client_into where id=31"), QString("20")) << c.what;
    // Two audit rows: the payment's own and the bill's.
    EXPECT_EQ(testdata::column(conn(), "select gn,dz from log1 order by id", "gn"),
              QStringList({u("租户交钱"), u("租户交钱")}))
        << c.what;
    EXPECT_EQ(count("select count(*) from log1 where dz='收费'"), 1) << c.what;
  }
}

TEST_F(HomeBills, TwoCashiersOnOneBillMakeOnePayment) {
  testsupport::TempInstall dir;
  const QString file = dir.file("fw.db");
  {
    auto c = db::Connection::openOrCreate(file);
    ASSERT_TRUE(c);
    letHouse(*c);
    tenant(*c);
    payableBill(*c, 500);
  }
  TDM first, second;
  for (TDM* d : {&first, &second}) {
    d->AttachConnection(db::Connection::open(file));
    d->state.Product = ProductKind::Home;
    d->state.RightDataOperation = true;
  }
  first.state.OperatorName = u("王五");
  second.state.OperatorName = u("赵六");
  db::Query a, b;
  const qlonglong id = first.connection()->scalar("select id from cb").toLongLong();
  // Both cashiers have the open bill on screen; the first takes 450, then the second 500.
  a.setConnection(first.connection());
  a.open(QStringLiteral("select * from cb where id=%1").arg(id));
  b.setConnection(second.connection());
  b.open(QStringLiteral("select * from cb where id=%1").arg(id));
  for (db::Query* q : {&a, &b}) {
    q->edit();
    q->setValue("cldate", Clock::today());
  }
  a.setValue("ssje", 450);
  b.setValue("ssje", 500);
  ASSERT_TRUE(bill::ConfirmPayment(first, a, yuan(500)).paid);
  const bill::PaymentResult r = bill::ConfirmPayment(second, b, yuan(500));
  EXPECT_FALSE(r.paid);
  EXPECT_EQ(r.message, db::kRowChangedMessage);
  db::Connection& c = *second.connection();
  EXPECT_EQ(testdata::text(c, "select yskye from baseinfo where id=7"), QString("50"));
  EXPECT_EQ(testdata::text(c, "select oprman_sf from cb"), u("王五"));
  EXPECT_EQ(testdata::text(c, "select ssje from cb"), QString("450"));
  EXPECT_EQ(c.scalar("select count(*) from log1").toLongLong(), 2);
}

// ---- Three months ----

TEST_F(HomeBills, ThreeMonthsWithTheBalanceCarried) {
  // May: 1000 rent + hot 1 x 12 + cold 10 x 3 + electricity 100 x 0.6 + gas 1 x 4 = 1106; 1000 paid.
  bill::SettleResult r = settle({6, 110, 1100, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(r.due, yuan(1106));
  ASSERT_TRUE(pay(r.billId, 1000).paid);
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("106"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-06-20"));

  // June: readings go on from May's; 1000 + hot 2 x 12 + cold 5 x 3 + electricity 50 x 0.6 + 106
  // = 1175; 1200 paid, 25 in advance.
  Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(9, 0)));
  r = settle({8, 115, 1150, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(r.due, yuan(1175));
  db::Query june(&conn());
  june.open(QStringLiteral("select * from cb where id=%1").arg(r.billId));
  EXPECT_EQ(june.asString("thismonth"), QString("202406"));
  EXPECT_DOUBLE_EQ(june.asFloat("uprs"), 6);
  EXPECT_DOUBLE_EQ(june.asFloat("upls"), 110);
  EXPECT_EQ(june.asMoney("up_yskye"), yuan(106));
  ASSERT_TRUE(pay(r.billId, 1200).paid);
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("-25"));

  // July: 1000 + cold 1 x 3 + electricity 10.5 x 0.6 - 25 = 984.3, exact to the fen; paid in full.
  Clock::setFixed(QDateTime(QDate(2024, 7, 18), QTime(9, 0)));
  r = settle({8, 116, 1160.5, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(r.due, yuan(984.30));
  ASSERT_TRUE(pay(r.billId, 984.30).paid);
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("0"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-08-20"));
  EXPECT_EQ(count("select count(*) from cb where isover=true"), 3);
  EXPECT_EQ(testdata::column(conn(), "select ssje from cb order by thismonth", "ssje"),
            QStringList({"1000", "1200", "984.3"}));
}

}  // namespace
