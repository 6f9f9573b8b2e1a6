#include <gtest/gtest.h>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/ctr_cb_loaded.h"
#include "support/test_support.h"

using namespace billrows;

namespace {

bill::BillSettings settings() {
  bill::BillSettings s;
  s.meterNames = {u("热水"), u("冷水"), u("电表"), u("燃气")};
  return s;
}

// With the house's rent steps used.
bill::BillSettings steppedSettings() {
  bill::BillSettings s = settings();
  s.useRentIncrease = true;
  return s;
}

class BillRow : public ::testing::Test {
 protected:
  BillRow() : conn(houseWithTenant()), row(conn.get()), ctr(*conn, settings()) { newRow(); }

  void newRow(int houseId = 7) {
    row.open("select * from cb where id=10000");
    row.insert();
    row.setValue("fw_id", houseId);
    row.setValue("fw_code", "1#101");
  }
  // A new row of the cycle whose rent period runs from 2024-05-21 to `end` (settlement day 20), the
  // house paid up to its end.
  void periodRow(const char* cycle, const QDate& end) {
    update(*conn, "baseinfo", 7, "zjyxq", end);
    newRow();
    row.setValue("jzlx", u(cycle));
    row.setValue("jfdate", 20);
    row.setValue("cb_update", QDate(2024, 5, 21));
    row.setValue("zjyxq", end);
  }
  // Prepare, type the readings (hot, cold, electricity, gas), compute.
  bool bill(const char* month, std::array<double, 4> readings, QString* message = nullptr) {
    testbill::PrepareReading(ctr, row, month, "7", u("张三"), u("月交租"), "20");
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) row.setValue(cols[m], readings[m]);
    QString ignored;
    return testbill::ComputeBill(ctr, row, "7", month, message ? message : &ignored);
  }
  void postAs(int id, const char* month) {
    row.setValue("id", id);
    row.setValue("thismonth", month);
    row.setValue("istrue", true);
    row.setValue("cbdatetime", QDate(QString(month).left(4).toInt(), QString(month).mid(4).toInt(), 20));
    row.post();
  }

  std::unique_ptr<db::Connection> conn;
  db::Query row;
  Tclass_ctr_CB ctr;
};

TEST_F(BillRow, TheFirstBillStartsFromTheCheckIn) {
  testbill::PrepareReading(ctr, row, "202405", "7", u("张三"), u("月交租"), "20");
  EXPECT_EQ(ctr.PrevMonth, QString("202404"));
  EXPECT_EQ(row.asString("upthismonth"), QString("202404"));
  EXPECT_EQ(row.asFloat("upls"), 100);
  EXPECT_EQ(row.asFloat("ls"), 100);  // the new reading starts at the previous one
  EXPECT_EQ(row.asFloat("upydl"), 1000);
  EXPECT_EQ(row.asFloat("up_ls1"), 0);
  EXPECT_EQ(row.asDate("up_cbdatetime"), QDate(2024, 3, 20));
  EXPECT_EQ(row.asDate("cb_update"), QDate(2024, 5, 20));
  EXPECT_EQ(row.asDate("cb_thisdate"), QDate(2024, 6, 20));
}

TEST_F(BillRow, LaterBillsStartFromTheTenantsLatestBillOnly) {
  ASSERT_TRUE(bill("202404", {7, 110, 1100, 1}));
  postAs(1, "202404");
  // A former tenant's bill of the same house, later than the tenant's own: never inherited.
  testdata::insertRow(*conn, "cb", {{"id", 2}, {"fw_id", 7}, {"lxr", u("李四")}, {"thismonth", "202406"},
                          {"istrue", false}, {"ls", 999.0}, {"cbdatetime", "2024-06-20"}});
  testdata::insertRow(*conn, "cb", {{"id", 3}, {"fw_id", 7}, {"lxr", u("张三")}, {"thismonth", "202403"},
                          {"istrue", false}, {"ls", 888.0}, {"cbdatetime", "2023-03-20"}});

  newRow();
  testbill::PrepareReading(ctr, row, "202405", "7", u("张三"), u("月交租"), "20");
  EXPECT_EQ(row.asFloat("upls"), 110);
  EXPECT_EQ(row.asFloat("up_ls1"), 10);
  EXPECT_EQ(row.asFloat("uprs"), 7);
  EXPECT_EQ(row.asFloat("up_rs1"), 2);
  EXPECT_EQ(row.asDate("up_cbdatetime"), QDate(2024, 4, 20));

  // A change of tenant keeps the stay and its contract: 赵六 reads on from 张三's last bill.
  update(*conn, "client_into", 31, "zkhname", u("赵六"));
  newRow();
  testbill::PrepareReading(ctr, row, "202405", "7", u("赵六"), u("月交租"), "20");
  EXPECT_EQ(row.asFloat("upls"), 110);
  EXPECT_EQ(row.asDate("up_cbdatetime"), QDate(2024, 4, 20));
  update(*conn, "client_into", 31, "zkhname", u("张三"));

  // A new tenant of the same house starts from the check-in readings, not from 张三's bills.
  conn->execute("update client_into set istrue=false");
  conn->execute("update cb set istrue=false");
  tenant(*conn, 22, "王五", 32);
  update(*conn, "client_into", 32, "ls", 500.0);
  newRow();
  testbill::PrepareReading(ctr, row, "202405", "7", u("王五"), u("月交租"), "20");
  EXPECT_EQ(row.asFloat("upls"), 500);
  EXPECT_EQ(row.asFloat("up_ls1"), 0);
}

TEST_F(BillRow, ComputeWritesRentFeesContactMetersAndTotal) {
  update(*conn, "baseinfo", 7, "expand13", "20");
  update(*conn, "baseinfo", 7, "field2", "8.5");
  update(*conn, "baseinfo", 7, "yskye", 50.0);
  update(*conn, "baseinfo", 7, "lssh", 0.1);
  update(*conn, "baseinfo", 7, "zd2", 5);
  row.setValue("ft_sf", 3.3);  // a shared water meter's share counts in the total
  ASSERT_TRUE(bill("202405", {6, 120, 1100, 2}));

  EXPECT_EQ(row.asString("lxr"), u("张三"));
  EXPECT_EQ(row.asString("lxdh"), QString("13800000000"));
  EXPECT_EQ(row.asString("sfzh"), QString("110101199001011234"));
  EXPECT_EQ(row.asInt("sflx_type"), 2);
  EXPECT_EQ(row.asString("hth"), QString("HT-31"));
  EXPECT_EQ(row.asInt("bm_id"), 3);
  EXPECT_EQ(row.asDate("enddate"), QDate(2025, 3, 19));
  EXPECT_EQ(row.asInt("jfdate"), 20);
  EXPECT_EQ(row.asInt("jfdate1"), 31);
  EXPECT_EQ(row.asMoney("fwzj"), Money::fromYuan(1000));
  EXPECT_EQ(row.asMoney("fwzj_new"), Money::fromYuan(1000));
  EXPECT_EQ(row.asMoney("dsf"), Money::fromYuan(20));
  EXPECT_EQ(row.asMoney("dsf1"), Money::fromYuan(20));
  EXPECT_EQ(row.asMoney("field2"), Money::fromYuan(8.5));
  EXPECT_EQ(row.asFloat("lsyl"), 20);
  EXPECT_EQ(row.asMoney("lsfy"), Money::fromYuan(66));  // (20 x 0.1 + 20) x 3
  EXPECT_EQ(row.asFloat("sfprice"), 3);
  EXPECT_EQ(row.asMoney("rsfy"), Money::fromYuan(12));
  EXPECT_EQ(row.asMoney("ydfy"), Money::fromYuan(60));
  EXPECT_EQ(row.asMoney("mqfy"), Money::fromYuan(8));
  EXPECT_EQ(row.asMoney("up_yskye"), Money::fromYuan(50));
  // 1000 + 20 + 8.5 + 66 + 12 + 60 + 8 + 3.3 + 50
  EXPECT_EQ(row.asMoney("zj"), Money::fromYuan(1227.8));
  EXPECT_EQ(row.asMoney("ysje"), Money::fromYuan(1227.8));
  EXPECT_EQ(row.asMoney("ssje"), Money::fromYuan(1227.8));
}

TEST_F(BillRow, ATenancyNotBilledForAMeterGetsZeroes) {
  update(*conn, "client_into", 31, "isrs", true);
  update(*conn, "baseinfo", 7, "z1", QVariant());  // no price needed for a meter not billed
  ASSERT_TRUE(bill("202405", {3, 100, 1000, 0}));  // hot reading 3 below the check-in 5
  EXPECT_EQ(row.asFloat("uprs"), 0);
  EXPECT_EQ(row.asFloat("rs"), 0);
  EXPECT_EQ(row.asMoney("rsfy"), Money());
}

// Cold water shared per person charges the flat amount; when that amount works out to 0 the
// meter is charged by its reading and price like any other.
TEST_F(BillRow, SharedColdWaterOfNoAmountIsMetered) {
  struct Case { const char* name; const char* perPerson; int persons; double usage; double cost; bool priced; };
  const Case cases[] = {
      {"per-person fee 0", "0", 2, 20, 60, true},  // (120 - 100) x 3
      {"no persons", "15", 0, 20, 60, true},
      {"flat amount", "15", 2, 0, 30, false},      // 2 x 15 for one month, no extra units
  };
  for (const Case& c : cases) {
    update(*conn, "baseinfo", 7, "expand11", true);
    update(*conn, "baseinfo", 7, "expand12", c.perPerson);
    update(*conn, "client_into", 31, "jznum", c.persons);
    newRow();
    ASSERT_TRUE(bill("202405", {6, 120, 1100, 2})) << c.name;
    EXPECT_EQ(row.asFloat("lsyl"), c.usage) << c.name;
    EXPECT_EQ(row.asMoney("lsfy"), Money::fromYuan(c.cost)) << c.name;
    EXPECT_EQ(!row.isNull("sfprice") && row.asFloat("sfprice") == 3, c.priced) << c.name;
  }
}

TEST_F(BillRow, AReadingBelowThePreviousRefusesTheBill) {
  QString message;
  EXPECT_FALSE(bill("202405", {6, 110, 990, 0}, &message));
  EXPECT_EQ(message, u("(电表刻度)本月刻度不能小于上月或初始刻度,请核对!"));
  EXPECT_EQ(row.asMoney("lsfy"), Money::fromYuan(30));  // meters before it are written
  EXPECT_EQ(row.asMoney("zj"), Money());
}

TEST_F(BillRow, RatesThatAreNoNumbersRefuseTheComputationNamingTheField) {
  struct Case { const char* column; QVariant value; const char* named; };
  const Case cases[] = {
      {"z3", QVariant(), "电表单价(z3)"},
      {"z1", "abc", "热水单价(z1)"},
      {"lssh", "x", "冷水损耗率(lssh)"},
      {"mqsh", QVariant(), "燃气损耗率(mqsh)"},
  };
  for (const Case& c : cases) {
    auto fresh = houseWithTenant();
    update(*fresh, "baseinfo", 7, c.column, c.value);
    db::Query r(fresh.get());
    r.open("select * from cb where id=10000");
    r.insert();
    r.setValue("fw_id", 7);
    Tclass_ctr_CB k(*fresh, settings());
    testbill::PrepareReading(k, r, "202405", "7", u("张三"), u("月交租"), "20");
    QString message;
    try {
      testbill::ComputeBill(k, r, "7", "202405", &message);
      ADD_FAILURE() << "no refusal for " << c.column;
    } catch (const bill::Refusal& e) {
      EXPECT_TRUE(e.message().contains(u(c.named))) << e.message().toStdString();
    }
  }
}

TEST_F(BillRow, AnEmptySettlementDayRefusesToPrepare) {
  EXPECT_THROW(testbill::PrepareReading(ctr, row, "202405", "7", u("张三"), u("月交租"), ""), bill::Refusal);
  EXPECT_TRUE(row.isNull("cb_update"));
}

TEST_F(BillRow, SteppedRent) {
  // Base rent 1000, step 1 from 2024-02-01 at 1200.
  conn->execute("update baseinfo set is_dz1=true, dzrq1='2024-02-01', dzzj1=1200 where id=7");
  bill::BillSettings s = settings();
  Tclass_ctr_CB k(*conn, s);
  struct Case {
    const char* name;
    const char* cycle;
    QDate start, end;  // the bill's rent period; the house is paid up to its end
    const char* month;
    bool switchOn;
    double rent;
  };
  const Case cases[] = {
      // The month from 15 January begins before the step: the step governs the next one.
      {"step inside the month", "月交租", {2024, 1, 15}, {2024, 2, 14}, "202402", true, 1000},
      {"the month after the step", "月交租", {2024, 2, 15}, {2024, 3, 14}, "202403", true, 1200},
      {"switch off", "月交租", {2024, 2, 15}, {2024, 3, 14}, "202403", false, 1000},
      {"whole quarter at the step", "季度交租", {2024, 3, 1}, {2024, 5, 31}, "202405", true, 3600},
      {"quarter across the step", "季度交租", {2024, 1, 15}, {2024, 4, 14}, "202404", true, 1000 + 2 * 1200},
      // Rent not due this month: nothing, as by the cycle; never the stepped rent a second time.
      {"quarter not due", "季度交租", {2024, 1, 15}, {2024, 2, 14}, "202403", true, 0},
      // A cycle without whole-period months keeps the rent by the cycle instead of 0.
      {"daily", "按天交租", {2024, 2, 15}, {2024, 3, 14}, "202403", true, 1000},
  };
  for (const Case& c : cases) {
    s.useRentIncrease = c.switchOn;
    k.Bind(*conn, s);
    update(*conn, "baseinfo", 7, "zjyxq", c.end);
    newRow();
    row.setValue("jzlx", u(c.cycle));
    row.setValue("jfdate", c.end.day());
    row.setValue("cb_update", c.start);
    row.setValue("zjyxq", c.end);
    EXPECT_EQ(testbill::RentForMonthStepped(k, row, "7", c.month, u(c.cycle)), Money::fromYuan(c.rent)) << c.name;
  }
  // The split record of the quarter across the step is written into the row.
  update(*conn, "baseinfo", 7, "zjyxq", QDate(2024, 4, 14));
  newRow();
  row.setValue("jzlx", u("季度交租"));
  row.setValue("jfdate", 14);
  row.setValue("cb_update", QDate(2024, 1, 15));
  row.setValue("zjyxq", QDate(2024, 4, 14));
  testbill::RentForMonthStepped(k, row, "7", "202404", u("季度交租"));
  EXPECT_EQ(row.asInt("dz_month1"), 1);
  EXPECT_EQ(row.asInt("dz_month2"), 2);
  EXPECT_EQ(row.asDate("dz_sjd"), QDate(2024, 2, 1));
  EXPECT_EQ(row.asMoney("dz_newzj"), Money::fromYuan(1200));
}

TEST_F(BillRow, APeriodCutByAStepChargesEachMonthAtItsOwnRent) {
  // Rent 1000, a step to 1100 from the first day of the period's last month (settlement day 20),
  // alone or with a second step a year later.
  Tclass_ctr_CB k(*conn, steppedSettings());
  struct Case {
    const char* cycle;
    QDate end;
    double rent;
  };
  const Case cases[] = {
      {"双月交租", {2024, 7, 20}, 2100},
      {"季度交租", {2024, 8, 20}, 3100},
      {"半年交租", {2024, 11, 20}, 6100},
      {"年交租", {2025, 5, 20}, 12100},
  };
  for (const Case& c : cases) {
    const QDate step = c.end.addMonths(-1).addDays(1);
    for (const bool second : {false, true}) {
      conn->execute(QStringLiteral("update baseinfo set expand5='1000', is_dz1=true, dzrq1='%1', dzzj1=1100, "
                                   "is_dz2=%2, dzrq2='%3', dzzj2=1200 where id=7")
                        .arg(step.toString(Qt::ISODate), QString::fromLatin1(second ? "true" : "false"),
                             step.addYears(1).toString(Qt::ISODate)));
      periodRow(c.cycle, c.end);
      const QString month = c.end.toString("yyyyMM");
      EXPECT_EQ(testbill::RentForMonthStepped(k, row, "7", month, u(c.cycle)), Money::fromYuan(c.rent))
          << c.cycle << (second ? " with a second step" : "");
    }
  }
}

// A step that comes after the first day of the period's last month leaves that month at the rent
// before it and the next period wholly at the step's rent; the house goes on at the rent in force at
// the period's end from the first bill on, as the payment makes the bill's new monthly rent the
// house's. The step to 1300 is the house's first (rent 1000) or follows a step to 1100 in force
// since 2023 that a payment has made the house's rent. Settlement day 0 is the month's end.
TEST_F(BillRow, AStepInThePeriodsLastMonthIsTheRentTheHouseGoesOnAt) {
  Tclass_ctr_CB k(*conn, steppedSettings());
  const std::pair<const char*, int> cycles[] = {{"月交租", 1}, {"双月交租", 2}, {"季度交租", 3}, {"年交租", 12}};
  for (const auto& [cycle, n] : cycles)
    for (const int day : {5, 20, 0})
      for (const bool second : {false, true})
        for (const bool onLastDay : {false, true}) {
          // The ends of two periods and the first day of the first one's last month.
          const auto endOf = [day](int months) {
            return day == 0 ? QDate(2024, 5, 1).addMonths(months + 1).addDays(-1) : QDate(2024, 5, day).addMonths(months);
          };
          const QDate end1 = endOf(n), end2 = endOf(2 * n);
          const QDate lastMonth = endOf(n - 1).addDays(1);
          const QDate step = onLastDay ? end1 : lastMonth.addDays(1);
          SCOPED_TRACE(std::string(cycle) + " day " + std::to_string(day) + (second ? " second step " : " first step ") +
                       step.toString(Qt::ISODate).toStdString());
          const Money old = Money::fromYuan(second ? 1100 : 1000);
          conn->execute(QStringLiteral("update baseinfo set expand5='%1', is_dz1=true, dzrq1='%2', dzzj1=%3, is_dz2=%4, "
                                       "dzrq2='%5', dzzj2=1300 where id=7")
                            .arg(old.toPlainText(), second ? "2023-01-01" : step.toString(Qt::ISODate),
                                 second ? "1100" : "1300", second ? "true" : "false", step.toString(Qt::ISODate)));
          Money houseRent = old;
          for (const bool next : {false, true}) {
            const QDate from = next ? end1.addDays(1) : endOf(0).addDays(1), to = next ? end2 : end1;
            update(*conn, "baseinfo", 7, "expand5", houseRent.toPlainText());
            update(*conn, "baseinfo", 7, "zjyxq", to);
            newRow();
            row.setValue("jzlx", u(cycle));
            row.setValue("jfdate", day);
            row.setValue("cb_update", from);
            row.setValue("zjyxq", to);
            row.setValue("fwzj_new", houseRent.toYuan());  // as the bill computation leaves it
            EXPECT_EQ(testbill::RentForMonthStepped(k, row, "7", to.toString("yyyyMM"), u(cycle)),
                      (next ? Money::fromYuan(1300) : old) * n)
                << (next ? "second period" : "first period");
            EXPECT_EQ(row.asMoney("fwzj_new"), Money::fromYuan(1300)) << (next ? "second period" : "first period");
            houseRent = row.asMoney("fwzj_new");
          }
        }
}

// A payment to a 29th or later moves the settlement day to month end, so the next bill's own start
// (the 1st) leaves two days after the house's date: its first month begins the day after that date,
// at the rent in force then. Rent 1000, a step to 1100.
TEST_F(BillRow, APeriodAfterTheSettlementDayMovedToMonthEndBeginsTheDayAfterThePaidDate) {
  Tclass_ctr_CB k(*conn, steppedSettings());
  struct Case {
    const char* cycle;
    QDate paidTo, end, step;
    double rent;
  };
  const Case cases[] = {
      {"季度交租", {2024, 5, 29}, {2024, 8, 31}, {2024, 6, 1}, 1000 + 2 * 1100},
      {"季度交租", {2024, 5, 29}, {2024, 8, 31}, {2024, 5, 30}, 3 * 1100},
      {"双月交租", {2024, 6, 29}, {2024, 8, 31}, {2024, 7, 1}, 1000 + 1100},
      {"双月交租", {2024, 6, 29}, {2024, 8, 31}, {2024, 8, 2}, 2 * 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cycle) + " step " + c.step.toString(Qt::ISODate).toStdString());
    conn->execute(QStringLiteral("update baseinfo set expand5='1000', is_dz1=true, dzrq1='%1', dzzj1=1100 where id=7")
                      .arg(c.step.toString(Qt::ISODate)));
    update(*conn, "baseinfo", 7, "zjyxq", c.paidTo);
    newRow();
    row.setValue("jzlx", u(c.cycle));
    row.setValue("jfdate", 0);
    row.setValue("cb_update", QDate(c.paidTo.year(), c.paidTo.month(), 1).addMonths(1));
    row.setValue("zjyxq", c.end);
    EXPECT_EQ(testbill::RentForMonthStepped(k, row, "7", c.paidTo.toString("yyyyMM"), u(c.cycle)), Money::fromYuan(c.rent));
  }
}

// The rent-step label adds up to the rent charged: a period of more than two rents lists each with
// its months; a period with one step keeps the label of its split record. Rent 1000, settlement
// day 20, the period from 2024-05-21.
TEST_F(BillRow, TheRentStepLabelAddsUpToTheRentCharged) {
  Tclass_ctr_CB k(*conn, steppedSettings());
  struct Case {
    const char* cycle;
    QDate end;
    QDate step1, step2;  // to 1100 and 1200; step 2 off when invalid
    double rent;
    const char* label;
  };
  const Case cases[] = {
      {"2年交租", {2026, 5, 20}, {2024, 11, 21}, {2025, 11, 21}, 6 * 1000 + 12 * 1100 + 6 * 1200,
       "租金段（月/天×月租）：6/0×1000 + 12/0×1100 + 6/0×1200　递增时间点：2024-11-21、2025-11-21"},
      {"年交租", {2025, 5, 20}, {2024, 9, 21}, {2025, 2, 21}, 4 * 1000 + 5 * 1100 + 3 * 1200,
       "租金段（月/天×月租）：4/0×1000 + 5/0×1100 + 3/0×1200　递增时间点：2024-09-21、2025-02-21"},
      {"年交租", {2025, 5, 20}, {2024, 11, 21}, {}, 6 * 1000 + 6 * 1100,
       "递增前月/天：6/0　递增后月/天：6/0　递增时间点：2024-11-21　租金段：1000/1100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cycle) + " to " + c.end.toString(Qt::ISODate).toStdString());
    conn->execute(QStringLiteral("update baseinfo set expand5='1000', is_dz1=true, dzrq1='%1', dzzj1=1100, "
                                 "is_dz2=%2, dzrq2=%3, dzzj2=1200 where id=7")
                      .arg(c.step1.toString(Qt::ISODate), QString::fromLatin1(c.step2.isValid() ? "true" : "false"),
                           c.step2.isValid() ? db::quote(c.step2.toString(Qt::ISODate)) : QStringLiteral("null")));
    periodRow(c.cycle, c.end);
    const Money rent = testbill::RentForMonthStepped(k, row, "7", c.end.toString("yyyyMM"), u(c.cycle));
    EXPECT_EQ(rent, Money::fromYuan(c.rent));
    Money listed;
    for (const rent::RentPart& p : bill::RentPartsOfBill(row)) listed += p.rent * p.months;
    EXPECT_EQ(listed, rent);
    EXPECT_EQ(bill::RentStepSummary(row), u(c.label));
  }
}

}  // namespace
