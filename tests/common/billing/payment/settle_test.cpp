#include <gtest/gtest.h>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

using namespace billrows;
using bill::SettleStart;

namespace {

class Settle : public BillingDm {
 public:
  Settle() { bills.setConnection(&conn()); }

  qlonglong count(const char* sql) { return conn().scalar(sql).toLongLong(); }
  // Nothing of a bill was written: no bill, no audit row, no id taken.
  void expectNothingWritten(const std::string& what) {
    EXPECT_EQ(count("select count(*) from cb"), 0) << what;
    EXPECT_EQ(count("select count(*) from log1"), 0) << what;
    EXPECT_EQ(count("select count(*) from maxvalue where tablename='cb'"), 0) << what;
  }
  // The whole command with the readings typed (hot, cold, electricity, gas).
  bill::SettleResult settle(std::array<double, 4> readings) {
    const SettleStart s = bill::StartSettle(dm, bills, "7");
    EXPECT_EQ(s.next, SettleStart::Next::EnterReadings) << s.message.toStdString();
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) bills.setValue(cols[m], readings[m]);
    return bill::FinishSettle(dm, bills, "7", s.month);
  }
  void houseSet(const char* column, const QVariant& value) { update(conn(), "baseinfo", 7, column, value); }

  db::Query bills;
};

TEST_F(Settle, MakesTheMonthsBillWithItsAuditRowAndOnlyOnce) {
  const bill::SettleResult r = settle({6, 110, 1100, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(r.docNumber, QString("Sfd0000001"));
  EXPECT_EQ(r.due, Money::fromYuan(1106));

  db::Query b(&conn());
  b.open("select * from cb");
  ASSERT_EQ(b.recordCount(), 1);
  EXPECT_EQ(b.asInt("id"), r.billId);
  EXPECT_EQ(b.asString("dj_h"), QString("Sfd0000001"));
  EXPECT_EQ(b.asString("thismonth"), QString("202405"));
  EXPECT_EQ(b.asString("cb_year"), QString("2024"));
  EXPECT_EQ(b.asString("cb_month"), QString("05"));
  EXPECT_EQ(b.asString("fw_code"), QString("1#101"));
  EXPECT_EQ(b.asString("fwcode"), QString("N-101"));
  EXPECT_EQ(b.asString("glc"), u("一区"));
  EXPECT_EQ(b.asString("lxr"), u("张三"));
  EXPECT_EQ(b.asString("jzlx"), u("月交租"));
  EXPECT_EQ(b.asDate("zfdate"), QDate(2024, 3, 20));
  EXPECT_EQ(b.asDate("cb_update"), QDate(2024, 5, 21));
  EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 6, 20));
  EXPECT_EQ(b.asDate("up_cbdatetime"), QDate(2024, 3, 21));
  EXPECT_EQ(b.asDate("cbdatetime"), QDate(2024, 5, 20));
  EXPECT_EQ(b.asDate("cb_thisdate"), QDate(2024, 6, 20));
  EXPECT_EQ(b.asDate("zjyxq_sd"), QDate(2024, 6, 20));
  EXPECT_EQ(b.asDate("zjyxq_ys"), QDate(2024, 6, 15));
  EXPECT_EQ(b.asDate("cldate"), QDate(2024, 5, 18));
  EXPECT_EQ(b.asInt("jfdate1"), 20);
  EXPECT_EQ(b.asString("oprman_cb"), u("王五"));
  EXPECT_TRUE(b.asBool("iscb"));
  EXPECT_TRUE(b.asBool("istrue"));
  EXPECT_FALSE(b.asBool("isover"));
  // Rent 1000, hot 1 x 12, cold 10 x 3, electricity 100 x 0.6, gas 1 x 4.
  EXPECT_EQ(b.asMoney("zj"), Money::fromYuan(1106));
  EXPECT_EQ(b.asMoney("ysje"), Money::fromYuan(1106));
  EXPECT_EQ(b.asString("dxze"), u("壹仟壹佰零陆元整"));

  db::Query log(&conn());
  log.open("select * from log1");
  ASSERT_EQ(log.recordCount(), 1);
  EXPECT_EQ(log.asString("dz"), u("新增"));
  EXPECT_EQ(log.asString("fw_code"), QString("1#101"));
  EXPECT_EQ(log.asString("zkhname"), u("张三"));
  EXPECT_EQ(log.asString("czr"), u("王五"));
  // The house's reminder date: paid up to 2024-05-20 less 5 days.
  EXPECT_EQ(conn().scalar("select zjyxq_ys from baseinfo where id=7").toString(), QString("2024-05-15"));

  // A second press in the same month goes to the existing bill.
  const SettleStart again = bill::StartSettle(dm, bills, "7");
  EXPECT_EQ(again.next, SettleStart::Next::ExistingBill);
  EXPECT_EQ(count("select count(*) from cb"), 1);
  EXPECT_EQ(bills.state(), db::Query::State::Browse);
}

TEST_F(Settle, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(Settle&)> setup;
    const char* message;
  };
  const Case cases[] = {
      {"no right", [](Settle& t) { t.dm.state.RightSettleCharges = false; }, "你没有每月抄表权力，不能进行操作！"},
      {"vacant", [](Settle& t) { t.houseSet("expand10", false); }, "1#101房号还没出租，不能结算租金水电费用，请核对！"},
      {"no paid-up date", [](Settle& t) { t.houseSet("zjyxq", QVariant()); }, "房屋信息强行变更"},
      {"paid-up date not set", [](Settle& t) { t.houseSet("zjyxq", "2000-01-01"); }, "房屋信息强行变更"},
      {"no tenancy", [](Settle& t) { t.conn().execute("update client_into set istrue=false"); },
       "该房间还未出租,不能进行抄表处理!"},
      {"empty settlement day",
       [](Settle& t) { update(t.conn(), "client_into", 31, "jfdate", QVariant()); }, "结算日期"},
  };
  for (const Case& c : cases) {
    Settle& t = *this;
    t.dm.state.RightSettleCharges = true;
    t.conn().execute("delete from baseinfo");
    t.conn().execute("delete from client_into");
    letHouse(t.conn());
    tenant(t.conn());
    c.setup(t);
    const SettleStart s = bill::StartSettle(dm, bills, "7");
    EXPECT_EQ(s.next, SettleStart::Next::Refused) << c.name;
    EXPECT_TRUE(s.message.contains(u(c.message))) << c.name << ": " << s.message.toStdString();
    EXPECT_NE(bills.state(), db::Query::State::Insert) << c.name;
    expectNothingWritten(c.name);
  }
}

TEST_F(Settle, AReadingBelowThePreviousWaitsForACorrection) {
  bill::SettleResult r = settle({6, 90, 1100, 1});  // cold water 90 after 100
  EXPECT_FALSE(r.posted);
  EXPECT_TRUE(r.readingRefused);
  EXPECT_EQ(r.message, u("冷水刻度本月刻度不能小于上月或初始刻度,请核对!"));
  expectNothingWritten("refused reading");
  ASSERT_EQ(bills.state(), db::Query::State::Insert);

  bills.setValue("ls", 110.0);
  r = bill::FinishSettle(dm, bills, "7", "202405");
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(count("select count(*) from cb"), 1);
  EXPECT_EQ(conn().scalar("select cb_update from cb").toString(), QString("2024-05-21"));
}

TEST_F(Settle, AFailureAfterThePostLeavesNothing) {
  // The audit row cannot be written: the bill and its id go with it.
  conn().executeNative("DROP TABLE log1");
  houseSet("zjyxq_ys", "2024-01-01");
  const bill::SettleResult r = settle({6, 110, 1100, 1});
  EXPECT_FALSE(r.posted);
  EXPECT_FALSE(r.message.isEmpty());
  EXPECT_EQ(count("select count(*) from cb"), 0);
  EXPECT_EQ(count("select count(*) from maxvalue where tablename='cb'"), 0);
  EXPECT_EQ(bills.recordCount(), 0);  // no row in the dataset that the file does not have
  EXPECT_EQ(conn().scalar("select zjyxq_ys from baseinfo where id=7").toString(), QString("2024-01-01"));
}

TEST_F(Settle, InACommandKeptWholeAFailingBillLeavesNothingOfTheCommand) {
  // The bills of a command that is kept whole share its transaction; one that fails after its
  // post stops the whole command, with what the command wrote before it.
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failing bill" : "bill posted");
    if (fail) {
      conn().executeNative("DELETE FROM cb");
      conn().executeNative("DELETE FROM maxvalue");
      conn().executeNative("DROP TABLE log1");
    }
    houseSet("zjyxq_ys", "2024-01-01");
    houseSet("expand30", "as it was");
    db::Transaction command(conn(), db::Transaction::Nested::Joined);
    houseSet("expand30", "before the bill");
    const bill::SettleResult r = settle({6, 110, 1100, 1});
    EXPECT_EQ(r.posted, !fail) << r.message.toStdString();
    if (fail) {
      EXPECT_THROW(command.commit(), db::Error);
    } else {
      command.commit();
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count("select count(*) from cb"), fail ? 0 : 1);
    EXPECT_EQ(count("select count(*) from maxvalue where tablename='cb'"), fail ? 0 : 1);
    EXPECT_EQ(conn().scalar("select expand30 from baseinfo where id=7").toString(),
              fail ? QString("as it was") : QString("before the bill"));
  }
}

TEST_F(Settle, RatesThatAreNoNumbersRefuseAtTheComputation) {
  // Each refusal names what the column holds and the column.
  struct Case { const char* column; const char* value; const char* named; };
  const Case cases[] = {
      {"z3", "", "电表单价(z3)"},
      {"dbsh", "x", "电表损耗率(dbsh)"},
      {"field3", "abc", "自定义费用3(field3)"},
      {"expand5", "1,000", "每月租金(expand5)"},
  };
  for (const Case& c : cases) {
    conn().execute("delete from baseinfo");
    conn().execute("delete from client_into");
    letHouse(conn());
    tenant(conn());
    houseSet(c.column, c.value);
    const bill::SettleResult r = settle({6, 110, 1100, 1});
    EXPECT_FALSE(r.posted) << c.column;
    EXPECT_TRUE(r.message.contains(u(c.named))) << c.column << ": " << r.message.toStdString();
    expectNothingWritten(c.column);
  }
}

TEST_F(Settle, SettlementDaysAtTheMonthsEnd) {
  struct Case { const char* name; QVariant day; const char* paidTo; QDate reading; QDate rentStart; QDate rentEnd; int day1; };
  const Case cases[] = {
      // Day 0: the month's last day.
      {"day 0", 0, "2024-02-10", {2024, 2, 29}, {2024, 3, 1}, {2024, 3, 31}, 29},
      // Day 31 in February: read on the 29th, never on a date that does not exist.
      {"day 31", 31, "2024-02-10", {2024, 2, 29}, {2024, 3, 1}, {2024, 3, 31}, 29},
      {"day 30 in April", 30, "2024-04-30", {2024, 4, 30}, {2024, 5, 1}, {2024, 5, 30}, 30},
  };
  // The stay began before the months read.
  conn().execute("update client_into set startdate='2024-01-10',cs_cb_date='2024-01-10' where id=31");
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    update(conn(), "client_into", 31, "jfdate", c.day);
    houseSet("zjyxq", c.paidTo);
    const bill::SettleResult r = settle({6, 110, 1100, 1});
    ASSERT_TRUE(r.posted) << c.name << ": " << r.message.toStdString();
    db::Query b(&conn());
    b.open("select * from cb");
    EXPECT_EQ(b.asDate("cbdatetime"), c.reading) << c.name;
    EXPECT_EQ(b.asDate("cb_update"), c.rentStart) << c.name;
    EXPECT_EQ(b.asDate("zjyxq"), c.rentEnd) << c.name;
    EXPECT_EQ(b.asInt("jfdate1"), c.day1) << c.name;
  }
}

TEST_F(Settle, DailyRentKeepsTheHousesPaidUpToDate) {
  update(conn(), "client_into", 31, "jzlx", u("按天交租"));
  const bill::SettleResult r = settle({6, 110, 1100, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(conn().scalar("select zjyxq from cb").toString(), QString("2024-05-20"));
  // Daily rent has no period of months to move the date on: the bill moves it over no day and
  // charges no rent.
  EXPECT_EQ(Money::fromVariant(conn().scalar("select fwzj from cb")), Money());
}

TEST_F(Settle, CapitalsFollowTheTotalAfterARentIncrease) {
  dm.settings.UseRentIncrease = "1";
  conn().execute("update baseinfo set is_dz1=true, dzrq1='2024-05-01', dzzj1=1200 where id=7");
  const bill::SettleResult r = settle({6, 110, 1100, 1});
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  db::Query b(&conn());
  b.open("select * from cb");
  EXPECT_EQ(b.asMoney("fwzj"), Money::fromYuan(1200));
  EXPECT_EQ(b.asMoney("fwzj_new"), Money::fromYuan(1200));  // the rent in force at the period's end
  EXPECT_EQ(b.asMoney("zj"), Money::fromYuan(1306));
  EXPECT_EQ(b.asMoney("ysje"), Money::fromYuan(1306));
  EXPECT_EQ(b.asString("dxze"), u("壹仟叁佰零陆元整"));
}

}  // namespace

namespace {

// The month's bill is the current stay's: a bill of the same month that a former stay left (closed
// by its check-out) does not stand for it, while one of the stay's own contract does, whoever its
// tenant was (a change of tenant keeps the stay). Both programs settle through the same command.
TEST_F(Settle, TheMonthsBillIsTheCurrentStaysOwn) {
  struct Case {
    const char* what;
    const char* tenant;
    const char* contract;
    bool stayOpen;  // the bill is still counted to the house (istrue)
    bool billed;    // the month counts as billed
  };
  const Case cases[] = {
      {"former stay's paid bill", "老王", "HT-9", false, false},
      {"former stay's bill of the same name", "张三", "HT-9", false, false},
      {"this stay's bill under the former tenant", "李四", "HT-31", true, true},
  };
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome: " : "lodgedesk: ") + c.what);
      conn().execute("delete from cb");
      conn().execute("delete from log1");
      conn().execute("delete from maxvalue where tablename='cb'");
      dm.state.Product = product;
      houseSet("yskye", 100);
      testdata::Bill b;
      b.houseId = 7;
      b.houseCode = "1#101";
      b.month = "202405";
      b.tenant = u(c.tenant);
      b.closed = true;
      b.paid = 800;
      testdata::addBill(conn(), b, {{"istrue", c.stayOpen}, {"hth", c.contract}});

      const SettleStart s = bill::StartSettle(dm, bills, "7");
      if (c.billed) {
        EXPECT_EQ(s.next, SettleStart::Next::ExistingBill);
        continue;
      }
      ASSERT_EQ(s.next, SettleStart::Next::EnterReadings) << s.message.toStdString();
      const char* cols[] = {"rs", "ls", "df", "mq"};
      const double readings[] = {6, 110, 1100, 1};
      for (int m = 0; m < 4; ++m) bills.setValue(cols[m], readings[m]);
      // The second half checks again, on what it reads itself.
      const bill::SettleResult r = bill::FinishSettle(dm, bills, "7", s.month);
      ASSERT_TRUE(r.posted) << r.message.toStdString();
      // Rent 1000, meters 106 and the 100 the house carried.
      EXPECT_EQ(r.due, Money::fromYuan(1206));
      EXPECT_EQ(count("select count(*) from cb where istrue=true and thismonth='202405'"), 1);
    }
  }
}

}  // namespace
