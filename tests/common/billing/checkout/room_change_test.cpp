#include <gtest/gtest.h>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/fees/extra_fee.h"
#include "common/engine/ledger_fill.h"

using namespace billrows;

namespace {

// House 7 "1#101" let to 张三 (client 21, stay 31, deposits 500 + 100, balance 50, paid up to
// 2024-05-20) and the vacant house 8 "1#102", whose last check-out left the readings 7/70/700/7.
class ChangeOfTenancy : public BillingDm {
 public:
  ChangeOfTenancy() {
    dm.state.RightDataOperation = true;
    testdata::updateRow(conn(), "baseinfo", 21, {{"expand8", 7}, {"zdb", "1#101"}});
    testdata::updateRow(conn(), "client_into", 31, {{"sbyj", 600}, {"yj1", 500}, {"yj2", 100}, {"zjyxq_zx", "2024-12-31"}});
    testdata::updateRow(conn(), "baseinfo", 7, {{"yskye", 50}, {"tp", u("欠")}});
    testdata::addBuilding(conn(), {QStringLiteral("1"), u("幸福路9号")});
    testdata::House h;
    h.id = 8;
    h.building = "1";
    h.room = "102";
    h.rent = 900;
    testdata::addHouse(conn(), h, {{"expand30", u("一区")}});
    testdata::addCheckout(conn(), 8, "1#102",
                          {{"tfdate", "2024-01-10"}, {"rskd", 7}, {"lskd", 70}, {"dbkd", 700}, {"mqkd", 7}});
    testdata::Bill b;
    b.houseId = 7;
    b.houseCode = "1#101";
    b.month = "202404";
    b.closed = true;
    testdata::addBill(conn(), b, {{"istrue", true}, {"rs", 8}, {"ls", 110}, {"df", 1050}, {"mq", 1}});
  }
  QString one(const QString& sql) { return testdata::text(conn(), sql); }
  qlonglong count(const char* sql) { return conn().scalar(sql).toLongLong(); }

  // A bill of 张三's current stay on house 7 "1#101" or 8 "1#102"; paid in full when `closed`.
  qlonglong stayBill(qlonglong house, const char* month, double rent, double total, bool closed,
                     testdata::Values more) {
    testdata::Bill b;
    b.houseId = house;
    b.houseCode = house == 7 ? "1#101" : "1#102";
    b.month = month;
    b.rent = rent;
    b.total = total;
    b.paid = closed ? total : 0;
    b.closed = closed;
    const qlonglong id = testdata::addBill(conn(), b, {{"istrue", true}});
    testdata::updateRow(conn(), "cb", id, more);
    return id;
  }
  tenancy::Outcome move() { return tenancy::MoveTenancy(dm, {"7", "8", {}, u("搬到隔壁")}); }
  // The stay back on 1#101 as the fixture made it, for a test's next round after a move.
  void moveBack() {
    conn().execute("delete from cb where fw_id=8");
    conn().execute("delete from tf where fw_id=7");
    conn().execute("delete from client_into where id<>31");
    conn().execute("delete from bfy");
    conn().execute("update client_into set istrue=true, moved_to=null where id=31");
    conn().execute("update cb set istrue=true where fw_id=7");
    testdata::updateRow(conn(), "baseinfo", 7, {{"yskye", 50}, {"expand10", true}, {"zjyxq", "2024-05-20"}});
    testdata::updateRow(conn(), "baseinfo", 8, {{"yskye", 0}, {"expand10", false}});
  }
  void expectNotMoved(const std::string& what) {
    EXPECT_EQ(one("select expand10 from baseinfo where id=7"), "True") << what;
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "50") << what;
    EXPECT_EQ(one("select istrue from client_into where id=31"), "True") << what;
    EXPECT_EQ(count("select count(*) from client_into"), 1) << what;
    EXPECT_EQ(count("select count(*) from tf"), 1) << what;
    EXPECT_EQ(count("select count(*) from cb where istrue=true"), 1) << what;
    EXPECT_EQ(one("select zdb from baseinfo where id=21"), "1#101") << what;
    EXPECT_EQ(count("select count(*) from log1"), 0) << what;
  }
};

TEST_F(ChangeOfTenancy, RoomChangeMovesDepositsDatesBalanceReadingsAndHousehold) {
  // The stay reminds 3 days ahead and settles utilities on the 10th; the new house knows neither.
  // Its check-in's own settlement day and contract end differ from what payments left on it.
  testdata::updateRow(conn(), "client_into", 31, {{"tq_ts", 3}, {"jfdate_old", 29}, {"enddate_old", "2024-12-31"}});
  testdata::updateRow(conn(), "baseinfo", 7, {{"zjyxq_sd", "2024-05-10"}, {"zjyxq_ys", "2024-05-07"}});
  testdata::updateRow(conn(), "baseinfo", 8, {{"tq_ts", QVariant()}, {"zjyxq_sd", QVariant()}});
  const tenancy::Outcome r = move();
  ASSERT_TRUE(r.done) << r.message.toStdString();
  EXPECT_EQ(r.checkoutNumber, "Tfd0000001");
  EXPECT_EQ(r.checkinNumber, "Rzd0000032");  // after the fixture's Rzd0000031

  // The old house's check-out: the whole deposit back, the readings the stay's last bill reached.
  db::Query tf(&conn());
  tf.open("select * from tf where dj_h='Tfd0000001'");
  ASSERT_EQ(tf.recordCount(), 1);
  EXPECT_EQ(tf.asMoney("yj"), Money::fromYuan(600));
  EXPECT_EQ(tf.asMoney("tfje"), Money::fromYuan(600));
  EXPECT_EQ(tf.asMoney("yj1"), Money::fromYuan(500));
  EXPECT_EQ(tf.asMoney("lsfy"), Money());
  EXPECT_EQ(tf.asFloat("lskd"), 110);
  EXPECT_EQ(tf.asFloat("upydl"), 1050);
  EXPECT_EQ(tf.asString("lxr"), u("张三"));
  EXPECT_EQ(tf.asString("dxze"), u("陆佰元整"));
  EXPECT_EQ(tf.asMoney("yskye"), Money::fromYuan(50)) << "the balance that left the old house";

  EXPECT_EQ(one("select expand10 from baseinfo where id=7"), "False");
  EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
  EXPECT_EQ(one("select zjyxq from baseinfo where id=7"), "");
  EXPECT_EQ(one("select zjyxq_ys from baseinfo where id=7"), "") << "a vacant house has nothing due";
  EXPECT_EQ(one("select expand9 from baseinfo where id=7"), "2024-05-18");
  EXPECT_EQ(one("select tp from baseinfo where id=7"), u("欠"));
  EXPECT_EQ(one("select istrue from client_into where id=31"), "False");
  EXPECT_EQ(count("select count(*) from cb where istrue=true"), 0);

  // The new stay keeps the deposits, contract end, settlement day, payment type and dates.
  db::Query ns(&conn());
  ns.open("select * from client_into where istrue=true");
  ASSERT_EQ(ns.recordCount(), 1);
  EXPECT_EQ(ns.asInt("fw_id"), 8);
  EXPECT_EQ(ns.asString("fw_code"), "1#102");
  EXPECT_EQ(ns.asInt("kh_id"), 21);
  EXPECT_EQ(ns.asString("zkhname"), u("张三"));
  EXPECT_EQ(ns.asMoney("sbyj"), Money::fromYuan(600));
  EXPECT_EQ(ns.asMoney("hj"), Money::fromYuan(600));
  // Due: the deposits and the balance brought in, so that due less received is the balance.
  EXPECT_EQ(ns.asMoney("ysje"), Money::fromYuan(650));
  EXPECT_EQ(ns.asMoney("yj2"), Money::fromYuan(100));
  EXPECT_EQ(ns.asDate("enddate"), QDate(2025, 3, 19));
  EXPECT_EQ(ns.asInt("jfdate"), 20);
  EXPECT_EQ(ns.asInt("jfdate_old"), 29);
  EXPECT_EQ(ns.asDate("enddate_old"), QDate(2024, 12, 31));
  EXPECT_EQ(ns.asString("jzlx"), u("月交租"));
  // Paid up to where the old house was: the move charged no rent.
  EXPECT_EQ(ns.asDate("zjyxq_zx"), QDate(2024, 5, 20));
  EXPECT_EQ(ns.asDate("zjyxq"), QDate(2024, 5, 20));
  EXPECT_EQ(ns.asDate("startdate"), QDate(2024, 5, 18));
  EXPECT_EQ(ns.asMoney("fwzj"), Money::fromYuan(900));
  EXPECT_EQ(ns.asString("memo"), u("搬到隔壁"));
  EXPECT_EQ(ns.asFloat("ls"), 70);
  EXPECT_EQ(ns.asFloat("df"), 700);
  // The balance the tenant owed moves with him.
  EXPECT_EQ(ns.asMoney("yskye"), Money::fromYuan(50));
  EXPECT_EQ(one("select yskye from baseinfo where id=8"), "50");
  EXPECT_EQ(one("select expand10 from baseinfo where id=8"), "True");
  EXPECT_EQ(one("select zjyxq from baseinfo where id=8"), "2024-05-20");
  // It comes up for its rent as the old house would have.
  EXPECT_EQ(one("select tq_ts from baseinfo where id=8"), "3");
  EXPECT_EQ(one("select zjyxq_ys from baseinfo where id=8"), "2024-05-17");
  EXPECT_EQ(one("select zjyxq_sd from baseinfo where id=8"), "2024-05-10");

  EXPECT_EQ(one("select zdb from baseinfo where id=21"), "1#102");
  EXPECT_EQ(one("select expand8 from baseinfo where id=21"), "8");
  EXPECT_EQ(one("select expand6 from baseinfo where id=21"), u("幸福路9号"));
  EXPECT_EQ(count("select count(*) from log1"), 2);

  // In the day's ledger the move changes no balance: what leaves one house arrives at the other.
  ledger::FillLedgerByDocDate(conn(), "20240518", "20240518", QString());
  EXPECT_EQ(Money::fromVariant(conn().scalar("select sum(gz-wsfy) from dzday")), Money());
}

// The stay arrives whole on a house that an earlier check-in, deleted, had left owing: the balance
// is the stay's alone, the fee dates and household carry on to the next bill, a correction keeps
// the balance, and the day's ledger shows no rent period for the move.
TEST_F(ChangeOfTenancy, TheWholeStayArrivesOnTheNewHouse) {
  dm.settings.CheckinChargeMode = "1";
  dm.settings.FeeValidityPerItem = "1";
  // 李四 was checked into 1#102 owing 500, and the check-in was deleted.
  {
    db::Query row;
    ASSERT_EQ(checkin::NewCheckinRow(dm, row, "8"), QString());
    row.setValue("zkhname", u("李四"));
    row.setValue("hj", (row.asMoney("ysje") - Money::fromYuan(500)).toYuan());
    checkin::ReceivedChanged(row);
    ASSERT_TRUE(checkin::SaveCheckin(dm, row).saved);
    ASSERT_EQ(one("select yskye from baseinfo where id=8"), "500");
    db::Query list(&conn());
    list.open(checkin::RecordsSql("1#102", "", "", false));
    ASSERT_EQ(list.recordCount(), 1);
    dialogs.answerYes();
    QString message;
    ASSERT_TRUE(checkin::DeleteTenancy(dm, list, &message)) << message.toStdString();
  }
  EXPECT_EQ(one("select yskye from baseinfo where id=8"), "0") << "the deleted check-in's balance left the house";

  // 张三's TV and other fees are paid to the end of June; he pays no cold water here.
  testdata::updateRow(conn(), "client_into", 31,
                      {{"yxq1", "2024-06-30"}, {"yxq2", "2024-06-30"}, {"isls", true}, {"bszj", 950}});
  testdata::updateRow(conn(), "baseinfo", 8,
                      {{"expand13", 30}, {"expand14", 20}, {"z1", 12}, {"z2", 3}, {"z3", 0.6}, {"z4", 4}, {"rssh", 0},
                       {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0}});
  const tenancy::Outcome r = move();
  ASSERT_TRUE(r.done) << r.message.toStdString();
  EXPECT_EQ(one("select yskye from baseinfo where id=8"), "50");
  db::Query ns(&conn());
  ns.open("select * from client_into where istrue=true");
  ASSERT_EQ(ns.recordCount(), 1);
  EXPECT_EQ(ns.asDate("yxq1"), QDate(2024, 6, 30));
  EXPECT_EQ(ns.asDate("yxq2"), QDate(2024, 6, 30));
  EXPECT_EQ(ns.asInt("jznum"), 2);
  EXPECT_TRUE(ns.asBool("isls"));
  EXPECT_EQ(ns.asMoney("bszj"), Money::fromYuan(950));

  // A correction that leaves a deposit box keeps the balance the stay brought.
  db::Query list(&conn());
  list.open(checkin::RecordsSql("1#102", "", "", false));
  ASSERT_EQ(list.recordCount(), 1);
  list.edit();
  list.setValue("memo", u("换房后补记"));
  checkin::ComputeCorrectionTotals(list, false);
  EXPECT_EQ(list.asMoney("yskye"), Money::fromYuan(50));
  ASSERT_TRUE(checkin::SaveCorrection(dm, list).saved);
  EXPECT_EQ(one("select yskye from client_into where istrue=true"), "50");
  EXPECT_EQ(one("select yskye from baseinfo where id=8"), "50");

  // The day's ledger: the new stay charged no rent, so its line shows no rent period, and it is
  // paid up to the house's date.
  ledger::FillLedgerByDocDate(conn(), "20240518", "20240518", QString());
  db::Query line(&conn());
  line.open(QString("select * from dzday where czy=%1 and fw_code='1#102'").arg(db::quote(u("入住"))));
  ASSERT_EQ(line.recordCount(), 1);
  EXPECT_EQ(line.asString("memo1"), u("换房后补记"));
  EXPECT_EQ(line.asDate("zjyxq"), QDate(2024, 5, 20));

  // The May bill of 1#102: the rent, nothing for the fees paid to June, no cold water, the balance.
  db::Query bills(&conn());
  const bill::SettleStart s = bill::StartSettle(dm, bills, "8");
  ASSERT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
  bills.setValue("ls", 80.0);  // 10 units of cold water since the move
  const bill::SettleResult b = bill::FinishSettle(dm, bills, "8", s.month);
  ASSERT_TRUE(b.posted) << b.message.toStdString();
  db::Query bill(&conn());
  bill.open(QString("select * from cb where id=%1").arg(b.billId));
  EXPECT_EQ(bill.asMoney("fwzj"), Money::fromYuan(900));
  EXPECT_EQ(bill.asMoney("dsf"), Money());
  EXPECT_EQ(bill.asMoney("swf"), Money());
  EXPECT_EQ(bill.asMoney("lsfy"), Money());
  EXPECT_EQ(bill.asMoney("up_yskye"), Money::fromYuan(50));
}

// A deposit taken by an extra fee before the room change moves with the stay and comes back at
// its final check-out.
TEST_F(ChangeOfTenancy, ExtraFeeDepositsMoveWithTheStayAndAreRefundedAtTheEnd) {
  testdata::addExtraFee(conn(), 7, "1#101",
                        {{"khname", u("张三")}, {"hth", "HT-31"}, {"expand9", QDate(2024, 4, 1)}, {"yj1", 100}});
  const tenancy::Outcome r = move();
  ASSERT_TRUE(r.done) << r.message.toStdString();
  db::Query tf(&conn());
  tf.open("select * from tf where dj_h='Tfd0000001'");
  EXPECT_EQ(tf.asMoney("yj"), Money::fromYuan(700));
  EXPECT_EQ(tf.asMoney("yj2"), Money::fromYuan(200));
  EXPECT_EQ(tf.asMoney("tfje"), Money::fromYuan(700));
  EXPECT_EQ(one("select sbyj from client_into where istrue=true"), "700");
  EXPECT_EQ(one("select yj2 from client_into where istrue=true"), "200");

  dm.state.CurHouseId = "8";
  dm.state.CurHouseCode = "1#102";
  db::Query record(&conn());
  QString message;
  ASSERT_TRUE(checkout::StartCheckout(dm, record, &message)) << message.toStdString();
  EXPECT_EQ(record.asMoney("yj"), Money::fromYuan(700));
  EXPECT_EQ(record.asMoney("yj2"), Money::fromYuan(200));
}

// April paid 50 short: the house owes 50, which the room change takes to house 8. Raising
// April's payment by 50 afterwards moves neither house: the bill belongs to the stay as it was.
// The stay leaves 50 unpaid on 1#101 (April's bill paid short, or an extra fee left unpaid) and
// moves to 1#102 with it, where June's open bill brings it in. April corrected to paid in full, or
// the fee deleted, follows the stay: 1#102 and June's bill go to 0, the vacant 1#101 stays at 0.
TEST_F(ChangeOfTenancy, ACorrectionOfADocumentFromBeforeTheChangeFollowsTheStay) {
  const qlonglong april = conn().scalar("select id from cb where thismonth='202404'").toLongLong();
  for (const bool byFee : {false, true}) {
    SCOPED_TRACE(byFee ? "extra fee deleted" : "bill corrected");
    qlonglong fee = 0;
    if (byFee) {
      testdata::updateRow(conn(), "cb", april, {{"zj", 800}, {"ysje", 800}, {"ssje", 800}, {"yskye", 0}});
      fee = testdata::addExtraFee(conn(), 7, "1#101",
                                  {{"khname", u("张三")}, {"hth", "HT-31"}, {"field1", 50}, {"up_yskye", 0}, {"hj", 0},
                                   {"yskye", 50}});
    } else {
      testdata::updateRow(conn(), "cb", april, {{"zj", 800}, {"ysje", 800}, {"ssje", 750}, {"yskye", 50}});
    }
    ASSERT_TRUE(move().done);
    ASSERT_EQ(one("select yskye from baseinfo where id=7"), "0");
    ASSERT_EQ(one("select yskye from baseinfo where id=8"), "50");
    const qlonglong june = stayBill(8, "202406", 900, 950, false, {{"up_yskye", 50}, {"ssje", 950}});

    if (byFee) {
      db::Query row(&conn());
      row.open(QStringLiteral("select * from bfy where id=%1").arg(fee));
      QString message;
      EXPECT_TRUE(extrafee::Delete(dm, row, &message)) << message.toStdString();
    } else {
      db::Query bills(&conn());
      bills.open(QStringLiteral("select * from cb where id=%1").arg(april));
      EXPECT_EQ(correctAmountPaid(dm, bills, 800, 0), QString());
      EXPECT_EQ(one(QStringLiteral("select yskye from cb where id=%1").arg(april)), "0");
    }
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
    EXPECT_EQ(one("select yskye from baseinfo where id=8"), "0");
    EXPECT_EQ(one(QStringLiteral("select up_yskye from cb where id=%1").arg(june)), "0");
    EXPECT_EQ(one(QStringLiteral("select ysje from cb where id=%1").arg(june)), "900");
    moveBack();
  }
}

// The check-in left 500 owed (1000 of 1500 received); the stay moves to 1#102, which takes the 500
// (and June's bill there may bring it in). The old check-in's amount received corrected to 1500
// afterwards takes the 500 off the house the stay lives in now and off June, as a correction of
// the stay's paid bills and fees does, in both programs.
TEST_F(ChangeOfTenancy, ACheckinCorrectedAfterTheChangeMovesTheStaysNewHouse) {
  const qlonglong april = conn().scalar("select id from cb where thismonth='202404'").toLongLong();
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const bool juneRead : {false, true}) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome" : "lodgedesk")
                                      << (juneRead ? ", June brought it in" : ""));
      dm.state.Product = product;
      testdata::updateRow(conn(), "client_into", 31, {{"ysje", 1500}, {"hj", 1000}, {"yskye", 500}});
      testdata::updateRow(conn(), "baseinfo", 7, {{"yskye", 500}});
      // April was paid while it was the newest bill: the bills after it bring its balance in.
      testdata::updateRow(conn(), "cb", april, {{"close_seq", april}});
      ASSERT_TRUE(move().done);
      ASSERT_EQ(one("select yskye from baseinfo where id=8"), "500");
      const qlonglong june = juneRead ? stayBill(8, "202406", 900, 1400, false, {{"up_yskye", 500}, {"ssje", 1400}}) : 0;

      db::Query stay(&conn());
      stay.open(checkin::RecordsSql("", "", "", true, QString(), product));
      ASSERT_EQ(stay.recordCount(), 1);
      ASSERT_EQ(stay.asInt("id"), 31);
      stay.edit();
      stay.setValue("hj", 1500);
      checkin::ReceivedChanged(stay);
      const checkin::SaveResult r = checkin::SaveCorrection(dm, stay, checkin::CheckinPolicy::forProduct(product));
      ASSERT_TRUE(r.saved) << r.message.toStdString();
      EXPECT_EQ(one("select yskye from client_into where id=31"), "0");
      EXPECT_EQ(one("select yskye from baseinfo where id=8"), "0");
      EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
      if (juneRead) {
        EXPECT_EQ(one(QStringLiteral("select up_yskye from cb where id=%1").arg(june)), "0");
        EXPECT_EQ(one(QStringLiteral("select ysje from cb where id=%1").arg(june)), "900");
      }
      moveBack();
    }
  }
}

// May paid to 2024-06-20 and then corrected to 双月交租, rent 2000, paid to 2024-07-20: the stay
// takes the new type and the house it lives in takes the date, whether the correction came before
// or after the stay moved to 1#102 (lodgedesk; lodgehome's corrections move no house date).
TEST_F(ChangeOfTenancy, APaidBillCorrectedAfterTheChangeMovesTheDateOfTheStaysNewHouse) {
  for (const bool movedFirst : {false, true}) {
    SCOPED_TRACE(movedFirst ? "corrected after the move" : "corrected before the move");
    // The check-in's own paid-until date and type; May's payment moved the house on.
    conn().execute("delete from cb where thismonth='202405'");
    testdata::updateRow(conn(), "client_into", 31, {{"zjyxq_zx", "2024-05-20"}, {"jzlx", u("月交租")}});
    const qlonglong may = stayBill(7, "202405", 1000, 1000, true,
                                   {{"hth", "HT-31"}, {"jzlx", u("月交租")}, {"jfdate", 20}, {"cb_update", "2024-05-21"},
                                    {"zjyxq", "2024-06-20"}, {"enddate", "2025-03-19"}, {"fwzj_new", 1000}});
    testdata::updateRow(conn(), "cb", may, {{"close_seq", may}});
    testdata::updateRow(conn(), "baseinfo", 7, {{"zjyxq", "2024-06-20"}});
    if (movedFirst) {
      ASSERT_TRUE(move().done);
      ASSERT_EQ(one("select zjyxq from baseinfo where id=8"), "2024-06-20");
    }
    db::Query bills(&conn());
    bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
    bills.edit();
    bills.setValue("jzlx", u("双月交租"));
    bills.setValue("fwzj", 2000);
    bills.setValue("zjyxq", "2024-07-20");
    bills.setValue("ssje", 2000);
    bill::RecomputePaidBill(bills, false);
    ASSERT_EQ(bill::SavePaidBill(dm, bills), QString());
    const char* house = movedFirst ? "8" : "7";
    EXPECT_EQ(one(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(house)), "2024-07-20");
    EXPECT_EQ(one("select jzlx from client_into where istrue=true"), u("双月交租"));
    if (movedFirst) {
      // Deleted, the house the stay lives in goes back to where the check-in left it.
      bills.open(QStringLiteral("select * from cb where id=%1").arg(may));
      ASSERT_EQ(bill::DeletePaidBill(dm, bills), QString());
      EXPECT_EQ(one("select zjyxq from baseinfo where id=8"), "2024-05-20");
    }
  }
}

// Monthly at check-in; May's bill changed to quarterly and paid; the stay moves to 1#102, where
// the quarter's bill is paid and then deleted: the stay is quarterly again, as May left it.
TEST_F(ChangeOfTenancy, ADeletedBillAfterTheChangeGivesBackTheTermsOfTheStaysEarlierBill) {
  testdata::updateRow(conn(), "client_into", 31, {{"jzlx", u("季度交租")}, {"jzlx_old", u("月交租")}});
  stayBill(7, "202405", 3000, 3000, true,
           {{"hth", "HT-31"}, {"jzlx", u("季度交租")}, {"jfdate", 20}, {"zjyxq", "2024-08-20"},
            {"enddate", "2025-03-19"}, {"fwzj_new", 1000}});
  ASSERT_TRUE(move().done);
  const QString stay = one("select id from client_into where istrue=true and fw_id=8");
  const qlonglong id = stayBill(8, "202408", 2700, 2700, true,
                                {{"hth", stay}, {"jzlx", u("季度交租")}, {"jfdate", 20}, {"zjyxq", "2024-11-20"},
                                 {"cb_update", "2024-08-21"}, {"fwzj_new", 900}});
  testdata::updateRow(conn(), "client_into", stay.toLongLong(), {{"jzlx", u("季度交租")}});
  db::Query bills(&conn());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  ASSERT_EQ(bill::DeletePaidBill(dm, bills), QString());
  EXPECT_EQ(one("select jzlx from client_into where istrue=true and fw_id=8"), u("季度交租"));
  EXPECT_EQ(one("select expand5 from baseinfo where id=8"), "900");
}

TEST_F(ChangeOfTenancy, RoomChangeRefusalsAndFailuresMoveNothing) {
  dm.state.RightDataOperation = false;
  EXPECT_EQ(move().message, u("你没数据操作权力，不能操作数据！"));
  expectNotMoved("no data right");
  dm.state.RightDataOperation = true;

  testdata::updateRow(conn(), "baseinfo", 8, {{"expand10", true}});
  EXPECT_EQ(move().message, u("该房间已经有人住，请选择其他房间！"));
  expectNotMoved("let house");
  testdata::updateRow(conn(), "baseinfo", 8, {{"expand10", false}});

  testdata::Bill open;
  open.houseId = 7;
  open.houseCode = "1#101";
  open.month = "202405";
  const qlonglong bill = testdata::addBill(conn(), open, {{"istrue", true}});
  EXPECT_EQ(move().message, u("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!"));
  conn().execute(QString("delete from cb where id=%1").arg(bill));
  expectNotMoved("unpaid bill");

  // The household's clients cannot be moved: everything before is rolled back.
  conn().executeNative("create trigger refuse before update of zdb on baseinfo begin select raise(abort, 'locked'); end");
  const tenancy::Outcome r = move();
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(r.message.contains("locked")) << r.message.toStdString();
  expectNotMoved("failure half-way");
  EXPECT_EQ(one("select expand10 from baseinfo where id=8"), "False");
}

TEST_F(ChangeOfTenancy, ANewTenantTakesOverOnlyTheActiveStay) {
  testdata::Tenancy ended;
  ended.houseId = 7;
  ended.houseCode = "1#101";
  ended.clientId = 5;
  ended.tenant = u("老王");
  ended.active = false;
  ended.docNo = "Rzd0000002";
  testdata::addTenancy(conn(), ended, {{"id", 2}});

  db::Query client(&conn());
  client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
  client.insert();
  client.setValue("name", u("赵六"));
  client.setValue("expand4", "13900000001");
  client.setValue("expand2", "110101199005170026");
  const tenancy::Outcome r = tenancy::ChangeTenant(dm, client, "7", "1#101");
  ASSERT_TRUE(r.done) << r.message.toStdString();
  const QString id = client.asString("id");

  db::Query stay(&conn());
  stay.open("select * from client_into where id=31");
  EXPECT_EQ(stay.asString("kh_id"), id);
  EXPECT_EQ(stay.asString("zkhname"), u("赵六"));
  EXPECT_EQ(stay.asString("lxdh"), "13900000001");
  EXPECT_EQ(stay.asString("sfzh"), "110101199005170026");
  EXPECT_EQ(stay.asMoney("sbyj"), Money::fromYuan(600));
  EXPECT_EQ(one("select zkhname from client_into where id=2"), u("老王"));
  EXPECT_EQ(one("select zdb from baseinfo where id=" + id), "1#101");
  EXPECT_EQ(one("select expand8 from baseinfo where id=" + id), "7");
  EXPECT_EQ(one("select istrue from baseinfo where id=21"), "True");  // the former tenant's row stays
  EXPECT_EQ(count("select count(*) from log1"), 1);
}

TEST_F(ChangeOfTenancy, AChangeOfTenantThatCannotFinishLeavesNoClientBehind) {
  db::Query client(&conn());
  client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
  client.insert();
  client.setValue("name", u("赵六"));
  EXPECT_EQ(tenancy::ChangeTenant(dm, client, "7", "1#101").message, u("身份证号不能为空!"));
  client.setValue("expand2", "110101199005170026");

  dm.state.RightDataOperation = false;
  EXPECT_EQ(tenancy::ChangeTenant(dm, client, "7", "1#101").message, u("你没数据操作权力，不能操作数据！"));
  dm.state.RightDataOperation = true;

  // A house without an active stay, and a client row that cannot be saved.
  EXPECT_FALSE(tenancy::ChangeTenant(dm, client, "8", "1#102").done);
  conn().executeNative("create trigger refuse before insert on baseinfo begin select raise(abort, 'full'); end");
  const tenancy::Outcome r = tenancy::ChangeTenant(dm, client, "7", "1#101");
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(r.message.contains("full"));
  EXPECT_EQ(one("select zkhname from client_into where id=31"), u("张三"));
  EXPECT_EQ(one("select kh_id from client_into where id=31"), "21");
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), 1);
  EXPECT_EQ(count("select count(*) from log1"), 0);
}

TEST_F(ChangeOfTenancy, TenantEditReachesEveryActiveStayOfTheClient) {
  testdata::Tenancy other;
  other.houseId = 8;
  other.houseCode = "1#102";
  other.clientId = 21;
  other.docNo = "Rzd0000040";
  testdata::addTenancy(conn(), other, {{"id", 40}});
  testdata::Tenancy ended = other;
  ended.active = false;
  ended.docNo = "Rzd0000041";
  testdata::addTenancy(conn(), ended, {{"id", 41}, {"lxdh", "old"}});

  db::Query client(&conn());
  client.open("select * from baseinfo where flag=2 and istrue=true and id=21");
  client.edit();
  client.setValue("expand4", "13911112222");
  dm.state.RightDataOperation = false;
  EXPECT_FALSE(tenancy::EditTenant(dm, client).done);
  EXPECT_EQ(count("select count(*) from client_into where lxdh='13911112222'"), 0);

  dm.state.RightDataOperation = true;
  ASSERT_TRUE(tenancy::EditTenant(dm, client).done);
  EXPECT_EQ(count("select count(*) from client_into where lxdh='13911112222' and istrue=true"), 2);
  EXPECT_EQ(one("select lxdh from client_into where id=41"), "old");
  EXPECT_EQ(one("select expand4 from baseinfo where id=21"), "13911112222");
  EXPECT_EQ(count("select count(*) from log1"), 1);
}

TEST(TenantPhoto, NamesStayInsideThePhotoFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"张三", "张三_110101199001011234"},
      {"../../etc/passwd", ".._.._etc_passwd_110101199001011234"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i_110101199001011234"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(tenancy::PhotoName(QString::fromUtf8(name), "110101199001011234"), QString::fromUtf8(expected)) << name;
  EXPECT_FALSE(tenancy::PhotoName("..", "").contains('/'));
}

}  // namespace
