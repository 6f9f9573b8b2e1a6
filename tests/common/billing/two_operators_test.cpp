// Money commands run by one operator on rows that another operator changed since the window read
// them: each decides on the rows as they are inside its own transaction.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/commands/data_checks.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/shared_meters.h"
#include "common/houses/house_upkeep.h"

using namespace billrows;

namespace {

const QString kChanged = QString::fromUtf8("该记录已被其他操作员修改，请刷新后再试!");

// The payment window's list of open bills on an operator's connection.
void listOpenBills(TDM& dm, db::Query& bills) {
  bills.setConnection(dm.connection());
  bills.open(bill::AllOpenBillsSql());
}

// The cashier's dialog on the listed bill: the row in edit, today's date, the amount typed.
bill::PaymentResult pay(TDM& dm, db::Query& bills, double paid) {
  const Money due = bills.asMoney("ssje");
  bills.edit();
  bills.setValue("cldate", QDate(2024, 5, 18));
  bills.setValue("ssje", paid);
  return bill::ConfirmPayment(dm, bills, due);
}

// A bill is paid once: whatever closed it while the cashier's window held it, the cashier's
// confirmation writes nothing and says why.
TEST_F(TwoOperators, AStaleOpenBillIsNotPaidAgain) {
  struct Case {
    const char* name;
    std::function<void(TwoOperators&, qlonglong)> meanwhile;
    const char* paid;        // ssje the bill keeps
    const char* houseAfter;  // the house's balance
    qlonglong auditRows;
  };
  const Case cases[] = {
      {"another cashier paid 1000",
       [](TwoOperators& t, qlonglong) {
         db::Query other;
         listOpenBills(t.b, other);
         ASSERT_TRUE(pay(t.b, other, 1000).paid);
       },
       "1000", "200", 1},
      {"a batch charge took it",
       [](TwoOperators& t, qlonglong id) { EXPECT_EQ(batch::ChargeBills(t.b, {id}).charged, 1); }, "1200", "0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data().execute("delete from cb");
    data().execute("delete from log1");
    data().execute("update baseinfo set yskye=0 where id=7");
    const qlonglong id = payableBill(data(), 1200);
    db::Query mine;
    listOpenBills(a, mine);
    c.meanwhile(*this, id);

    const bill::PaymentResult r = pay(a, mine, 800);
    EXPECT_FALSE(r.paid);
    EXPECT_EQ(r.message, kChanged);
    EXPECT_EQ(mine.state(), db::Query::State::Edit);
    EXPECT_EQ(one(QString("select ssje from cb where id=%1").arg(id)), c.paid);
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), c.houseAfter);
    EXPECT_EQ(count("select count(*) from log1"), c.auditRows);
  }
}

// "保存" of the paid-bill window on a bill that another operator corrected or paid since the
// window read it: refused, and the house's balance moved only by what the other operator did.
TEST_F(TwoOperators, ACorrectionOvertakenByAnotherOperatorIsRefused) {
  const auto correct = [](TDM& dm, db::Query& bills, double coldWater) {
    bills.edit();
    bills.setValue("lsfy", coldWater);
    bill::RecomputePaidBill(bills, false);
    return bill::SavePaidBill(dm, bills);
  };
  struct Case {
    const char* name;
    bool paid;  // the bill when both read it
    std::function<void(TwoOperators&)> meanwhile;
    const char* houseAfter;
  };
  const Case cases[] = {
      {"another operator corrected it", true,
       [&](TwoOperators& t) {
         db::Query other(t.b.connection());
         other.open(bill::PaidBillOfDocSql("Sfd0000005"));
         EXPECT_EQ(correct(t.b, other, 210), QString());
       },
       "10"},
      {"another cashier paid it", false,
       [](TwoOperators& t) {
         db::Query other;
         listOpenBills(t.b, other);
         ASSERT_TRUE(pay(t.b, other, 1000).paid);
       },
       "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data().execute("delete from cb");
    data().execute("update baseinfo set yskye=0 where id=7");
    // Rent 1000 and cold water 200, paid in full when paid.
    const qlonglong id = payableBill(data(), 1200, {{"isover", c.paid}, {"lsfy", 200}});
    db::Query mine(a.connection());
    mine.open(bill::PaidBillOfDocSql("Sfd0000005"));
    c.meanwhile(*this);

    EXPECT_EQ(correct(a, mine, 270), kChanged);
    EXPECT_EQ(mine.state(), db::Query::State::Edit);
    EXPECT_NE(one(QString("select lsfy from cb where id=%1").arg(id)), "270");
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), c.houseAfter);
  }
}

// A batch commits every 250 bills; a bill another operator corrects between two commits is left
// open and named, not charged at the amount the batch listed before.
TEST_F(TwoOperators, ABatchLeavesOpenABillCorrectedWhileItRuns) {
  data().execute("delete from cb");
  data().execute("update baseinfo set yskye=0 where id=7");
  QList<qlonglong> ids;
  for (int n = 0; n < 251; ++n) ids << payableBill(data(), 100);
  const batch::ChargeResult r = batch::ChargeBills(a, ids, [&](int done, int) {
    if (done == 250) b.connection()->execute(QString("update cb set ysje=130 where id=%1").arg(ids.last()));
  });
  EXPECT_EQ(r.charged, 250);
  ASSERT_EQ(r.failures.size(), 1);
  EXPECT_EQ(r.failures[0].billId, ids.last());
  EXPECT_EQ(r.failures[0].reason, db::kRowChangedMessage);
  EXPECT_EQ(one(QString("select isover,ysje from cb where id=%1").arg(ids.last())), "False/130");
}

// Two cashiers confirm the same bill at the same moment, each on the row their window read: the
// bill is taken once, whichever comes first, again and again.
TEST_F(TwoOperators, TwoCashiersConfirmingOneBillAtOnceTakeItOnce) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    data().execute("delete from cb");
    data().execute("delete from log1");
    data().execute("update baseinfo set yskye=0 where id=7");
    payableBill(data(), 1200);
    db::Query first, second;
    listOpenBills(a, first);
    listOpenBills(b, second);
    bill::PaymentResult ra, rb;
    std::thread ta([&] { ra = pay(a, first, 1000); });
    std::thread tb([&] { rb = pay(b, second, 1000); });
    ta.join();
    tb.join();
    EXPECT_EQ(int(ra.paid) + int(rb.paid), 1);
    EXPECT_EQ((ra.paid ? rb : ra).message, kChanged);
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "200");
    EXPECT_EQ(count("select count(*) from log1"), 1);
  }
}

// "保存" and "删除" of the payment window on a bill that another operator paid or corrected.
TEST_F(TwoOperators, TheOpenBillWindowSavesAndDeletesOnlyTheRowItRead) {
  const qlonglong id = payableBill(data(), 1200);
  db::Query mine, theirs;
  listOpenBills(a, mine);
  listOpenBills(b, theirs);

  // The other operator corrects the rent: this window's save would put the old charges back.
  theirs.edit();
  theirs.setValue("fwzj", 900);
  bill::RecomputeOpenBill(theirs, false);
  ASSERT_EQ(bill::SaveOpenBill(b, theirs), QString());
  mine.edit();
  mine.setValue("dsf", 30);
  bill::RecomputeOpenBill(mine, false);
  EXPECT_EQ(bill::SaveOpenBill(a, mine), kChanged);
  EXPECT_EQ(one(QString("select fwzj,dsf,ysje from cb where id=%1").arg(id)), "900//900");
  mine.cancel();
  EXPECT_EQ(bill::DeleteOpenBill(a, mine), kChanged);
  EXPECT_EQ(count("select count(*) from cb"), 1);

  // Read again, the correction and then the delete go through.
  mine.reopen();
  mine.edit();
  mine.setValue("dsf", 30);
  bill::RecomputeOpenBill(mine, false);
  EXPECT_EQ(bill::SaveOpenBill(a, mine), QString());
  EXPECT_EQ(one(QString("select ysje from cb where id=%1").arg(id)), "930");

  // Paid by the other operator meanwhile: neither saved nor deleted.
  theirs.reopen();
  ASSERT_TRUE(pay(b, theirs, 930).paid);
  mine.edit();
  mine.setValue("dsf", 0);
  EXPECT_EQ(bill::SaveOpenBill(a, mine), kChanged);
  mine.cancel();
  EXPECT_EQ(bill::DeleteOpenBill(a, mine), kChanged);
  EXPECT_EQ(one(QString("select isover,ssje,dsf from cb where id=%1").arg(id)), "True/930/30");

  // A row that is still as read is deleted with its audit row.
  const qlonglong other = payableBill(data(), 500);
  mine.open(QString("select * from cb where id=%1").arg(other));
  EXPECT_EQ(bill::DeleteOpenBill(a, mine), QString());
  EXPECT_EQ(count(QString("select count(*) from cb where id=%1").arg(other)), 0);
  EXPECT_EQ(count(QString::fromUtf8("select count(*) from log1 where dz='删除' and czr='王五'")), 1);
}

// "单个计算滞纳金" on a bill that another operator paid or corrected since the window read it:
// the bill keeps what the other operator wrote; on a bill still as read the fee is charged.
TEST_F(TwoOperators, TheLateFeeIsChargedOnlyOnTheOpenBillAsRead) {
  a.settings.RentLateFeeRate = "0.01";
  struct Case {
    const char* name;
    std::function<void(TwoOperators&, qlonglong)> meanwhile;
    bool refused;
    const char* after;  // isover/ssje/znj/fwzj of the bill
  };
  const Case cases[] = {
      {"another cashier paid it",
       [](TwoOperators& t, qlonglong) {
         db::Query other;
         listOpenBills(t.b, other);
         ASSERT_TRUE(pay(t.b, other, 1200).paid);
       },
       true, "True/1200//1200"},
      {"another operator corrected the rent",
       [](TwoOperators& t, qlonglong) {
         db::Query other;
         listOpenBills(t.b, other);
         other.edit();
         other.setValue("fwzj", 900);
         bill::RecomputeOpenBill(other, false);
         ASSERT_EQ(bill::SaveOpenBill(t.b, other), QString());
       },
       true, "False/900//900"},
      // Read on 2024-05-08, ten days before today: 10 x 1200 x 0.01.
      {"nobody touched it", [](TwoOperators&, qlonglong) {}, false, "False/1320/120/1200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data().execute("delete from cb");
    const qlonglong id = payableBill(data(), 1200, {{"fwzj", 1200}, {"cbdatetime", "2024-05-08"}});
    db::Query mine;
    listOpenBills(a, mine);
    c.meanwhile(*this, id);
    if (c.refused) {
      try {
        bill::ComputeLateFee(mine, QDate(2024, 5, 18), a.settings);
        ADD_FAILURE() << "the late fee was written";
      } catch (const db::RowChanged& e) {
        EXPECT_EQ(e.message(), kChanged);
      }
    } else {
      bill::ComputeLateFee(mine, QDate(2024, 5, 18), a.settings);
    }
    EXPECT_EQ(one(QString("select isover,ssje,znj,fwzj from cb where id=%1").arg(id)), c.after);
  }
}

// The forced change of house 7 was typed on the house as a's list read it; b took a payment
// meanwhile. The typed values do not overwrite what the payment left; read again, they are saved.
TEST_F(TwoOperators, AForcedChangeIsRefusedOnAHouseChangedMeanwhile) {
  payableBill(data(), 1200);
  db::Query houses(a.connection());
  houses.open("select * from baseinfo where flag=4 and id=7");
  db::Query theirs;
  listOpenBills(b, theirs);
  ASSERT_TRUE(pay(b, theirs, 1000).paid);
  const QString paid = one("select yskye,zjyxq from baseinfo where id=7");
  ASSERT_EQ(paid, "200/2024-06-20");

  houses::ForcedChange change;
  change.balance = "0";
  change.rentPaidTo = "2024-07-20";
  change.paymentType = u("月交租");
  EXPECT_EQ(houses::SaveForcedChange(a, houses, change), kChanged);
  EXPECT_EQ(one("select yskye,zjyxq from baseinfo where id=7"), paid);
  EXPECT_EQ(count(QString::fromUtf8("select count(*) from log1 where gn='房屋信息强行变更'")), 0);

  houses.reopen();
  EXPECT_EQ(houses::SaveForcedChange(a, houses, change), QString());
  EXPECT_EQ(one("select yskye,zjyxq from baseinfo where id=7"), "0/2024-07-20");
}

// The data checks' list showed house 7 paid to 2024-05-25 by hand and proposed 2024-05-20 (May's
// check-in); another operator's cashier paid May meanwhile (house to 2024-06-20). Saving the
// correction from the list would charge a month again: refused, with or without the row the list
// showed. A payment type another operator corrected meanwhile is not overwritten either.
TEST_F(TwoOperators, ADataChecksCorrectionIsRefusedOnARecordChangedSinceTheScan) {
  payableBill(data(), 1000);
  data().execute("update baseinfo set zjyxq='2024-05-25' where id=7");
  data().execute("update client_into set zjyxq_zx='2024-05-20' where id=31");
  data().execute(u("update client_into set jzlx='每周交租' where id=31"));
  db::Connection& mine = *a.connection();
  ASSERT_EQ(datachecks::MarkWrongRentDates(mine), QList<qlonglong>{7});
  ASSERT_EQ(one("select www_date from baseinfo where id=7"), "2024-05-20");
  ASSERT_EQ(datachecks::MarkUnknownPaymentTypes(mine), QList<qlonglong>{31});
  const QStringList houseShown = datachecks::ListRows(mine, datachecks::CheckList::RentDates, {7}).first().cells;
  const QStringList stayShown = datachecks::ListRows(mine, datachecks::CheckList::PaymentTypes, {31}).first().cells;

  db::Query theirs;
  listOpenBills(b, theirs);
  ASSERT_TRUE(pay(b, theirs, 1000).paid);
  ASSERT_EQ(datachecks::CorrectPaymentType(*b.connection(), b.state, 31, u("季度交租")).refused, QString());
  const QString paid = one("select yskye,zjyxq from baseinfo where id=7");
  ASSERT_EQ(paid, "0/2024-06-20");

  EXPECT_EQ(datachecks::CorrectRentDate(mine, a.state, 7, QDate(2024, 5, 20), houseShown).refused, kChanged);
  EXPECT_EQ(datachecks::CorrectRentDate(mine, a.state, 7, QDate(2024, 5, 20)).refused, kChanged);
  EXPECT_EQ(one("select yskye,zjyxq from baseinfo where id=7"), paid);
  EXPECT_EQ(datachecks::CorrectPaymentType(mine, a.state, 31, u("半年交租"), stayShown).refused, kChanged);
  EXPECT_EQ(one("select jzlx from client_into where id=31"), u("季度交租"));
  EXPECT_EQ(count(u("select count(*) from log1 where gn='系统错位智能识别'")), 1);

  // Read again, the list shows the record as it is: the correction is saved.
  const QStringList now = datachecks::ListRows(mine, datachecks::CheckList::PaymentTypes, {31}).first().cells;
  const datachecks::Correction done = datachecks::CorrectPaymentType(mine, a.state, 31, u("半年交租"), now);
  EXPECT_EQ(done.refused, QString());
  EXPECT_TRUE(done.changed);
}

// House 7 was typed paid to 2024-08-20, months ahead of May's check-in (2024-05-20), which the scan
// proposes. Another operator pays May meanwhile: the house keeps its later date, so the list's row
// reads as before, but the date it proposed is no longer the end of the last rent period paid
// (2024-06-20). Saving 2024-05-20 would charge June again: refused; a new scan proposes June's end.
TEST_F(TwoOperators, ARentDateCorrectionIsRefusedWhenAPaymentSinceTheScanMovedTheDateItProposed) {
  payableBill(data(), 1000);
  data().execute("update baseinfo set zjyxq='2024-08-20' where id=7");
  data().execute("update client_into set zjyxq_zx='2024-05-20' where id=31");
  db::Connection& mine = *a.connection();
  ASSERT_EQ(datachecks::MarkWrongRentDates(mine), QList<qlonglong>{7});
  const QStringList shown = datachecks::ListRows(mine, datachecks::CheckList::RentDates, {7}).first().cells;

  db::Query theirs;
  listOpenBills(b, theirs);
  ASSERT_TRUE(pay(b, theirs, 1000).paid);
  ASSERT_EQ(one("select zjyxq from baseinfo where id=7"), "2024-08-20");
  ASSERT_EQ(datachecks::ListRows(mine, datachecks::CheckList::RentDates, {7}).first().cells, shown);

  EXPECT_EQ(datachecks::CorrectRentDate(mine, a.state, 7, QDate(2024, 5, 20), shown).refused, kChanged);
  EXPECT_EQ(datachecks::CorrectRentDate(mine, a.state, 7, QDate(2024, 5, 20)).refused, kChanged);
  EXPECT_EQ(one("select zjyxq from baseinfo where id=7"), "2024-08-20");

  ASSERT_EQ(datachecks::MarkWrongRentDates(mine), QList<qlonglong>{7});
  EXPECT_EQ(one("select www_date from baseinfo where id=7"), "2024-06-20");
  const QStringList now = datachecks::ListRows(mine, datachecks::CheckList::RentDates, {7}).first().cells;
  const datachecks::Correction done = datachecks::CorrectRentDate(mine, a.state, 7, QDate(2024, 6, 20), now);
  EXPECT_EQ(done.refused, QString());
  EXPECT_TRUE(done.changed);
  EXPECT_EQ(one("select zjyxq from baseinfo where id=7"), "2024-06-20");
}

// ---- Check-out ----

class TwoCheckouts : public TwoOperators {
 public:
  TwoCheckouts() {
    testdata::updateRow(data(), "client_into", 31, {{"sbyj", 600}, {"yj1", 500}, {"yj2", 100}});
    testdata::updateRow(data(), "baseinfo", 7, {{"yskye", 50}, {"expand18", u("房屋出租")}});
    for (TDM* dm : {&a, &b}) {
      dm->state.CurHouseId = "7";
      dm->state.CurHouseCode = "1#101";
    }
  }
  // The check-out window of an operator, opened after the reading dialog with unchanged readings.
  void start(TDM& dm, db::Query& record) {
    const checkout::Proposal p = checkout::ProposeReadings(*dm.connection(), "7");
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    const auto r = checkout::ComputeMeters(p.meters, p.rentalKind, false, p.perPersonWater, p.perPersonAmount, p.payType);
    ASSERT_TRUE(r.ok);
    checkout::StoreReadings(dm.state, p, p.previous, r);
    QString message;
    ASSERT_TRUE(checkout::StartCheckout(dm, record, &message)) << message.toStdString();
  }
  // The save refused as changed meanwhile: no check-out record, the stay still current.
  void expectRefusedAsChanged(TDM& dm, db::Query& record) {
    const checkout::Result r = checkout::FinishCheckout(dm, record);
    EXPECT_EQ(r.status, checkout::Result::Status::Failed);
    EXPECT_EQ(r.message, kChanged);
    EXPECT_EQ(count("select count(*) from tf"), 0);
    EXPECT_EQ(one("select istrue from client_into where id=31"), "True");
  }
};

// The window opened on a balance of 50 owed; the bill paid meanwhile settled it. The refund is
// worked out from the balance as it is when the check-out is saved.
TEST_F(TwoCheckouts, TheRefundTakesTheBalanceAsItIsAtTheSave) {
  db::Query record;
  start(a, record);
  EXPECT_EQ(record.asMoney("tfje"), Money::fromYuan(550));
  data().execute("update baseinfo set yskye=0 where id=7");  // the other operator took the payment
  const checkout::Result r = checkout::FinishCheckout(a, record);
  ASSERT_EQ(r.status, checkout::Result::Status::Posted) << r.message.toStdString();
  EXPECT_EQ(one("select yskye,tfje from tf"), "0/600");
}

// The window opened on the deposits the stay had taken; another operator took a further deposit
// with an extra fee, or corrected the check-in's, before the save. The refund would leave that
// money out: the save is refused and writes nothing; started again, it gives every deposit back.
TEST_F(TwoCheckouts, ARefundIsRefusedWhenTheStaysDepositsChangedMeanwhile) {
  struct Case {
    const char* name;
    const char* meanwhile;
    Money deposits;  // what the check-out started again gives back
  };
  const Case cases[] = {
      {"extra fee's deposit",
       "insert into bfy(id,fw_id,code,khname,yj,hj,expand9) values(90,7,'1#101','张三',400,400,'2024-05-20')",
       Money::fromYuan(1000)},
      {"check-in corrected", "update client_into set sbyj=700,yj2=200 where id=31", Money::fromYuan(700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data().execute("delete from tf");
    data().execute("delete from bfy");
    data().execute("update client_into set sbyj=600,yj1=500,yj2=100,istrue=true,tfdate=null where id=31");
    data().execute("update baseinfo set expand10=true,yskye=50 where id=7");
    db::Query record;
    start(a, record);
    data().execute(QString::fromUtf8(c.meanwhile));
    expectRefusedAsChanged(a, record);
    db::Query again;
    start(a, again);
    EXPECT_EQ(again.asMoney("yj"), c.deposits);
    ASSERT_EQ(checkout::FinishCheckout(a, again).status, checkout::Result::Status::Posted);
  }
}

// The reading dialog read on from the stay's paid bill; another operator deleted that bill before
// the save, so the stay's last readings are now its check-in's and the usages, fees and refund the
// window showed no longer follow on from them: the save is refused and writes nothing. Started
// again, the check-out reads on from the check-in.
TEST_F(TwoCheckouts, ACheckoutIsRefusedWhenTheReadingsItReadOnFromChangedMeanwhile) {
  testdata::Bill paid;
  paid.houseId = 7;
  paid.houseCode = "1#101";
  paid.month = "202405";
  const qlonglong bill = testdata::addBill(
      data(), paid, {{"istrue", true}, {"isover", true}, {"rs", 7}, {"ls", 130}, {"df", 1250}, {"mq", 3}});
  db::Query record;
  start(a, record);
  EXPECT_EQ(record.asFloat("upydl"), 1250);
  data().execute("delete from cb where id=" + QString::number(bill));
  expectRefusedAsChanged(a, record);
  EXPECT_EQ(one("select expand10 from baseinfo where id=7"), "True");

  db::Query again;
  start(a, again);
  EXPECT_EQ(again.asString("upydl"), one("select df from client_into where id=31"));
  ASSERT_EQ(checkout::FinishCheckout(a, again).status, checkout::Result::Status::Posted);
  EXPECT_EQ(one("select uprs,upls,upydl,upmqyl from tf"), one("select rs,ls,df,mq from client_into where id=31"));
}

// The window opened on the tenant of stay 31, who also lives in house 8; another operator changed
// the tenant before the save. Saved on the former tenant, the check-out would keep the household
// of house 7 on file as living elsewhere: it is refused, and started again it lets the new one go.
TEST_F(TwoCheckouts, ACheckoutIsRefusedWhenTheTenantChangedMeanwhile) {
  testdata::Tenancy elsewhere;
  elsewhere.houseId = 8;
  elsewhere.houseCode = "1#102";
  elsewhere.clientId = one("select kh_id from client_into where id=31").toLongLong();
  testdata::addTenancy(data(), elsewhere, {{"id", 40}});
  db::Query record;
  start(a, record);
  data().execute(u("insert into baseinfo(id,flag,istrue,expand8,name) values(60,2,true,7,'李四')"));
  data().execute(u("update client_into set kh_id=60,zkhname='李四' where id=31"));
  expectRefusedAsChanged(a, record);

  db::Query again;
  start(a, again);
  ASSERT_EQ(checkout::FinishCheckout(a, again).status, checkout::Result::Status::Posted);
  EXPECT_EQ(one("select lxr from tf"), u("李四"));
  EXPECT_EQ(one("select istrue from baseinfo where id=60"), "False");
}

// Another operator's payment renewed the stay's payment type after the window opened: the months
// of cold water by the head were counted by the former type, so the save is refused.
TEST_F(TwoCheckouts, ACheckoutIsRefusedWhenTheStaysPaymentTypeChangedMeanwhile) {
  db::Query record;
  start(a, record);
  data().execute(u("update client_into set jzlx='半年交租' where id=31"));
  expectRefusedAsChanged(a, record);
}

// Cold water by the head: another operator's correction of the stay's persons or of the house's
// fee a person after the readings were taken changes the fee, so the save is refused; a change of
// the fee a person on a house that meters its water changes nothing the window counted.
TEST_F(TwoCheckouts, ACheckoutIsRefusedWhenColdWaterByTheHeadChangedMeanwhile) {
  struct Case {
    const char* name;
    bool perPerson;
    const char* change;
    bool refused;
  };
  const Case cases[] = {
      {"persons", true, "update client_into set jznum=3 where id=31", true},
      {"fee a person", true, "update baseinfo set expand12=12.5 where id=7", true},
      {"metered house", false, "update baseinfo set expand12=12.5 where id=7", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data().execute("delete from tf");
    data().execute("update client_into set istrue=true, jznum=2 where id=31");
    data().execute(QStringLiteral("update baseinfo set istrue=true, expand12=10, expand11=%1 where id=7")
                       .arg(k.perPerson ? "true" : "false"));
    db::Query record;
    start(a, record);
    data().execute(k.change);
    if (k.refused) {
      expectRefusedAsChanged(a, record);
    } else {
      const checkout::Result r = checkout::FinishCheckout(a, record);
      EXPECT_EQ(r.status, checkout::Result::Status::Posted) << r.message.toStdString();
    }
  }
}

// Two operators check out one house: the second save finds the stay ended and writes nothing,
// also when the house was let to a new tenant in between.
TEST_F(TwoCheckouts, AStayIsCheckedOutOnce) {
  for (bool letAgain : {false, true}) {
    SCOPED_TRACE(letAgain ? "let again" : "checked out");
    data().execute("delete from tf");
    data().execute("delete from log1");
    data().execute("update client_into set istrue=true,tfdate=null where id=31");
    data().execute("update baseinfo set expand10=true,yskye=50 where id=7");
    data().execute("delete from client_into where id=32");
    db::Query first, second;
    start(a, first);
    start(b, second);
    ASSERT_EQ(checkout::FinishCheckout(a, first).status, checkout::Result::Status::Posted);
    const qlonglong auditRows = count("select count(*) from log1");
    if (letAgain) {
      testdata::Tenancy t;
      t.houseId = 7;
      t.houseCode = "1#101";
      t.tenant = u("李四");
      t.start = QDate(2024, 5, 18);
      testdata::addTenancy(data(), t, {{"id", 32}});
      data().execute("update baseinfo set expand10=true where id=7");
    }
    const checkout::Result r = checkout::FinishCheckout(b, second);
    EXPECT_EQ(r.status, checkout::Result::Status::Failed);
    EXPECT_EQ(r.message, kChanged);
    EXPECT_EQ(count("select count(*) from tf"), 1);
    EXPECT_EQ(count("select count(*) from log1"), auditRows);  // the first check-out's only
    if (letAgain) {
      EXPECT_EQ(one("select istrue from client_into where id=32"), "True");
      EXPECT_EQ(one("select expand10 from baseinfo where id=7"), "True");
    }
  }
}

// ---- Shared meters ----

// The shares were planned while a bill of the meter was open; it was paid before the operator
// confirmed. Nothing is written onto the paid bill, nor anywhere else.
TEST_F(TwoOperators, SharedMeterSharesGoOnlyOntoBillsStillOpen) {
  std::vector<qlonglong> bills;
  for (int n = 0; n < 2; ++n) {
    const qlonglong id = 101 + n;
    const QString code = QString("2#%1").arg(201 + n);
    testdata::addHouse(data(), {.id = id, .building = "2", .code = code}, {{"ft_sb", "S1"}});
    bills.push_back(testdata::addBill(data(), {.houseId = id, .houseCode = code, .month = "202405", .rent = 100},
                                      {{"istrue", true}, {"rsfy", 10}}));
  }
  const shared::Allocation plan = shared::PlanAllocation(a, shared::MeterKind::Water, "S1", "202405", "100", false);
  ASSERT_TRUE(plan.ok()) << plan.message.toStdString();
  ASSERT_EQ(plan.shares.size(), 2);
  EXPECT_EQ(batch::ChargeBills(b, {bills[0]}).charged, 1);  // paid while the question was shown

  EXPECT_THROW(shared::ApplyAllocation(a, shared::MeterKind::Water, "S1", "202405", plan), db::RowChanged);
  EXPECT_EQ(testdata::column(data(), "select iif(isnull(ft_sf),0,ft_sf) as s from cb order by id", "s"),
            QStringList({"0", "0"}));
  EXPECT_EQ(one(QString("select zj from cb where id=%1").arg(bills[0])), "800");
  EXPECT_EQ(count(QString::fromUtf8("select count(*) from log1 where gn='分摊水费'")), 0);

  // Planned again, the open bill takes its share.
  const shared::Allocation again = shared::PlanAllocation(a, shared::MeterKind::Water, "S1", "202405", "100", false);
  EXPECT_EQ(shared::ApplyAllocation(a, shared::MeterKind::Water, "S1", "202405", again), 1);
  EXPECT_EQ(testdata::column(data(), "select iif(isnull(ft_sf),0,ft_sf) as s from cb order by id", "s"),
            QStringList({"0", "50"}));

  // The only bill of another meter deleted before the operator confirmed: the plan is as stale,
  // though nothing is left to share onto.
  testdata::addHouse(data(), {.id = 103, .building = "2", .code = "2#203"}, {{"ft_sb", "S2"}});
  const qlonglong only = testdata::addBill(data(), {.houseId = 103, .houseCode = "2#203", .month = "202405", .rent = 100},
                                           {{"istrue", true}, {"rsfy", 10}});
  const shared::Allocation gone = shared::PlanAllocation(a, shared::MeterKind::Water, "S2", "202405", "100", false);
  ASSERT_TRUE(gone.ok()) << gone.message.toStdString();
  data().execute(QString("delete from cb where id=%1").arg(only));
  EXPECT_THROW(shared::ApplyAllocation(a, shared::MeterKind::Water, "S2", "202405", gone), db::RowChanged);
  EXPECT_EQ(count(QString::fromUtf8("select count(*) from log1 where gn='分摊水费'")), 1);
}

// ---- Single meter reading ----

// A data module that lets something happen at the moment the reading has been checked and is
// about to be written.
class HookedDm : public TDM {
 public:
  Settings& appSettings() override {
    if (onSettings) std::exchange(onSettings, nullptr)();
    return TDM::appSettings();
  }
  std::function<void()> onSettings;
};

// The reading window's new row of house 7 for the month (yyyymm), electricity read at `df`.
void newReading(TDM& dm, db::Query& bills, const char* month = "202405", double df = 1100) {
  ASSERT_EQ(startReading(dm, bills, month), QString());
  for (const auto& [col, v] : {std::pair{"rs", 6.0}, {"ls", 110.0}, {"df", df}, {"mq", 1.0}}) bills.setValue(col, v);
}

// Two operators enter the reading of one house and month at once: the second is refused inside
// its transaction, after the first was stored.
TEST_F(TwoOperators, OneReadingPerHouseAndMonthWhenTwoEnterItAtOnce) {
  HookedDm c;
  signIn(c, file.connect(), u("赵六"));
  c.state.RightDataOperation = true;
  db::Query mine, theirs;
  newReading(a, mine);
  newReading(c, theirs);
  bool firstPosted = false;
  c.onSettings = [&] { firstPosted = reading::SaveReading(a, mine, true, "2024", "5").posted; };
  const reading::SaveOutcome second = reading::SaveReading(c, theirs, true, "2024", "5");
  EXPECT_TRUE(firstPosted);
  EXPECT_FALSE(second.posted);
  EXPECT_EQ(second.message, u("一个房号,一个月只能抄表一次，如果是退房，请在退房的地方输入抄表刻度！"));
  EXPECT_EQ(count("select count(*) from cb"), 1);
}

// The settle's second half decides on the house and tenancy its first half read only while
// nothing was written to the file since; whatever another operator wrote in between (on the
// tenancy, the house or the month's bill), it reads them again.
TEST_F(TwoOperators, SettlingReadsAgainWhatAnotherOperatorWroteMeanwhile) {
  struct Case {
    const char* what;
    std::function<void(db::Connection&)> meanwhile;
    bool posted;
    double due;
    const char* refusal = nullptr;  // a refusal in place of the bill already made
  };
  const Case cases[] = {
      {"nothing", [](db::Connection&) {}, true, 1000},
      {"rent raised", [](db::Connection& c) { c.execute("update baseinfo set expand5='1200' where id=7"); }, true,
       1200},
      {"balance moved", [](db::Connection& c) { c.execute("update baseinfo set yskye=30 where id=7"); }, true, 1030},
      {"bill made", [](db::Connection& c) { payableBill(c, 500); }, false, 0},
      // June, read meanwhile, went on from the readings before May: May no longer fits between.
      {"June read meanwhile",
       [](db::Connection& c) {
         c.execute("update baseinfo set yskye=200 where id=7");
         payableBill(c, 1200, {{"thismonth", "202406"}, {"up_yskye", 200}});
       },
       false, 0, "该房号202406月份的账单已由其他操作员抄表，本月的刻度无法接续，请刷新后再试!"},
  };
  for (const Case& c : cases) {
    data().execute("delete from cb");
    data().execute("update baseinfo set expand5='1000', yskye=0 where id=7");
    db::Query bills;
    const bill::SettleStart s = bill::StartSettle(a, bills, "7");
    ASSERT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << c.what << " " << s.message.toStdString();
    c.meanwhile(*b.connection());
    const bill::SettleResult r = bill::FinishSettle(a, bills, "7", s.month, &s);
    EXPECT_EQ(r.posted, c.posted) << c.what << " " << r.message.toStdString();
    EXPECT_EQ(r.existingBill, !c.posted && !c.refusal) << c.what;
    if (c.posted) EXPECT_EQ(r.due, Money::fromYuan(c.due)) << c.what;
    if (c.refusal) EXPECT_EQ(r.message, u(c.refusal)) << c.what;
    EXPECT_EQ(count("select count(*) from cb where thismonth='202405'"), c.refusal ? 0 : 1) << c.what;
  }
}

// The payment window lists May; another operator reads June meanwhile, which goes on from May's
// readings: May is no longer deleted.
TEST_F(TwoOperators, AnOpenBillIsNotDeletedUnderALaterBillMadeMeanwhile) {
  const qlonglong may = payableBill(data(), 1200);
  db::Query mine;
  listOpenBills(a, mine);
  payableBill(*b.connection(), 1000, {{"thismonth", "202406"}});
  EXPECT_EQ(bill::DeleteOpenBill(a, mine), u("该房号202406月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！"));
  EXPECT_EQ(count(QString("select count(*) from cb where id=%1").arg(may)), 1);
}

// A deposit taken with an extra fee while another operator renames the stay (a check-in
// correction picking another client) still goes back with the stay, in both programs: the fee is
// filed under the stay's contract, whatever name the entry window read.
TEST_F(TwoOperators, ADepositTakenWhileTheStayIsRenamedStaysWithTheStay) {
  const qlonglong other = testdata::addClient(data(), testdata::Client{u("李四"), "13900000000", "", "1#101", true});
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    SCOPED_TRACE(product == ProductKind::Home ? "lodgehome" : "lodgedesk");
    data().execute("delete from bfy");
    data().execute("update client_into set kh_id=21,zkhname='" + u("张三") + "' where id=31");
    a.state.Product = b.state.Product = product;
    // Operator a opens the entry window on the house.
    a.state.CurHouseId = "7";
    a.state.CurHouseCode = "1#101";
    a.state.CurHouseBalance = "0";
    db::Query fee;
    extrafee::StartEntry(a, fee, QDateTime(QDate(2024, 5, 18), QTime(0, 0)));
    extrafee::FillHouse(a, fee);
    fee.setValue("yj", 500);
    extrafee::ItemChanged(fee);
    // Operator b makes 李四 the stay's tenant meanwhile.
    db::Query stay(b.connection());
    stay.open("select * from client_into where id=31");
    stay.edit();
    stay.setValue("kh_id", other);
    stay.setValue("zkhname", u("李四"));
    const checkin::SaveResult corrected = checkin::SaveCorrection(b, stay, checkin::CheckinPolicy::forProduct(product));
    ASSERT_TRUE(corrected.saved) << corrected.message.toStdString();
    ASSERT_TRUE(extrafee::Save(a, fee).posted);
    EXPECT_EQ(checkout::StayExtraFeeDeposits(data(), "1#101", u("李四"), "HT-31", product == ProductKind::Home)[0],
              Money::fromYuan(500));
  }
}

// May's bill is being settled from the check-in's electricity reading 1000 when another operator
// saves April's reading: the settled bill goes on from April's, so every unit is charged once. A
// typed reading below April's is refused with the row showing April's as its previous reading.
TEST_F(TwoOperators, SettlingGoesOnFromAReadingSavedMeanwhile) {
  struct Case {
    double april;
    bool posted;
    const char* may;  // upydl/df/ydl/ydfy of May's bill
  };
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& c : {Case{1100, true, "1100/1200/100/60"}, Case{1300, false, ""}}) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome " : "lodgedesk ") << c.april);
      data().execute("delete from cb");
      for (TDM* dm : {&a, &b}) dm->state.Product = product;
      db::Query mine, theirs;
      const bill::SettleStart s = bill::StartSettle(a, mine, "7");
      ASSERT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
      ASSERT_EQ(s.month, "202405");
      EXPECT_EQ(mine.asFloat("upydl"), 1000);
      newReading(b, theirs, "202404", c.april);
      const reading::SaveOutcome april = reading::SaveReading(b, theirs, true, "2024", "4");
      ASSERT_TRUE(april.posted) << april.message.toStdString();

      for (const auto& [col, v] : {std::pair{"rs", 7.0}, {"ls", 120.0}, {"df", 1200.0}, {"mq", 2.0}})
        mine.setValue(col, v);
      const bill::SettleResult r = bill::FinishSettle(a, mine, "7", s.month, &s);
      EXPECT_EQ(r.posted, c.posted) << r.message.toStdString();
      if (c.posted) {
        EXPECT_EQ(one("select upydl,df,ydl,ydfy from cb where thismonth='202405'"), c.may);
        EXPECT_EQ(one("select sum(ydl) from cb"), "200");
      } else {
        EXPECT_TRUE(r.readingRefused);
        EXPECT_EQ(mine.state(), db::Query::State::Insert);
        EXPECT_EQ(mine.asFloat("upydl"), c.april);
        EXPECT_EQ(count("select count(*) from cb where thismonth='202405'"), 0);
        mine.cancel();
      }
    }
  }
}

// May paid 906 of 1106 leaves 200 on the house; operator a opens May in the paid-bill window,
// operator b saves June's reading meanwhile (it brings the 200 in), then a corrects May's payment
// to 1106: June, read again inside a's save, no longer asks for the 200. Both programs.
TEST_F(TwoOperators, AnOpenBillMadeWhileAPaidBillIsCorrectedFollowsTheCorrection) {
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    SCOPED_TRACE(product == ProductKind::Home ? "lodgehome" : "lodgedesk");
    for (TDM* dm : {&a, &b}) dm->state.Product = product;
    data().execute("delete from cb");
    data().execute("update baseinfo set yskye=200,zjyxq='2024-06-20' where id=7");
    payableBill(data(), 1106,
                {{"isover", true}, {"lsfy", 106}, {"ssje", 906}, {"yskye", 200}, {"cldate", "2024-05-18"}, {"rs", 6.0},
                 {"ls", 110.0}, {"df", 1100.0}, {"mq", 1.0}});
    db::Query mine(a.connection());
    mine.open(bill::PaidBillOfDocSql("Sfd0000005"));

    Clock::setFixed(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
    db::Query theirs;
    newReading(b, theirs, "202406", 1200);
    for (const auto& [col, v] : {std::pair{"rs", 7.0}, {"ls", 120.0}, {"mq", 2.0}}) theirs.setValue(col, v);
    ASSERT_TRUE(reading::SaveReading(b, theirs, true, "2024", "6").posted);
    const Money juneDue = Money::fromText(one("select ysje from cb where thismonth='202406'"));
    ASSERT_EQ(one("select up_yskye from cb where thismonth='202406'"), "200");

    ASSERT_EQ(correctAmountPaid(a, mine, 1106, 0), QString());
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
    EXPECT_EQ(one("select up_yskye from cb where thismonth='202406'"), "0");
    EXPECT_EQ(Money::fromText(one("select ysje from cb where thismonth='202406'")), juneDue - Money::fromYuan(200));
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
  }
}

// ---- Windows read before another operator's save ----

// House 7 as TwoCheckouts leaves it, in one program; the operators' windows were read before
// another operator's save, and each save decides on what is stored.
class StaleWindows : public TwoCheckouts {
 public:
  void useProgram(ProductKind product) {
    product_ = product;
    for (TDM* dm : {&a, &b}) dm->state.Product = product;
  }
  checkin::CheckinPolicy policy() const { return checkin::CheckinPolicy::forProduct(product_); }

  // Operator b checks 张三 out of house 7 and lets it to 李四 from today, 500 of the check-in left owing.
  void letAgain(const QString& tenant = u("李四")) {
    db::Query record;
    start(b, record);
    ASSERT_EQ(checkout::FinishCheckout(b, record).status, checkout::Result::Status::Posted);
    const qlonglong client = testdata::addClient(data(), testdata::Client{tenant, "13900000000", "", "", true});
    db::Query stay;
    ASSERT_EQ(checkin::NewCheckinRow(b, stay, "7", policy()), QString());
    stay.setValue("kh_id", client);
    stay.setValue("zkhname", tenant);
    stay.setValue("lxdh", "13900000000");
    stay.setValue("sfzh", "110101199202021234");
    stay.setValue("hj", (stay.asMoney("ysje") - Money::fromYuan(500)).toYuan());
    checkin::ReceivedChanged(stay);
    const checkin::SaveResult r = checkin::SaveCheckin(b, stay, policy());
    ASSERT_TRUE(r.saved) << r.message.toStdString();
  }

  // a opens 平行换房 on 张三's house 7 towards vacant house 8; b does `meanwhile`. The move is refused
  // with nothing written; the window opened again moves the stay, now `tenant`'s, to house 8.
  void expectRoomChangeRefusedAfter(const std::function<void()>& meanwhile, const QString& tenant) {
    testdata::House vacant;
    vacant.id = 8;
    vacant.room = QStringLiteral("102");
    testdata::addHouse(data(), vacant);
    tenancy::RoomChange change{"7", "8", {}, QString(), tenancy::CurrentStayOf(*a.connection(), "7")};
    ASSERT_EQ(change.stayRead->tenant, u("张三"));
    meanwhile();
    if (HasFatalFailure()) return;
    const QString stay = one("select id,fw_id,zkhname,yskye from client_into where istrue=true");
    const auto records = count("select count(*) from tf");
    const tenancy::Outcome r = tenancy::MoveTenancy(a, change);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, kChanged);
    EXPECT_EQ(one("select id,fw_id,zkhname,yskye from client_into where istrue=true"), stay);
    EXPECT_EQ(count("select count(*) from tf"), records);
    EXPECT_EQ(one("select expand10 from baseinfo where id=8"), "False");

    change.stayRead = tenancy::CurrentStayOf(*a.connection(), "7");
    const tenancy::Outcome moved = tenancy::MoveTenancy(a, change);
    ASSERT_TRUE(moved.done) << moved.message.toStdString();
    EXPECT_EQ(one("select fw_id,zkhname from client_into where istrue=true"), "8/" + tenant);
  }

  // Operator a's extra-fee window on house 7 as the house list hands it over: a deposit of 500,
  // the whole sum proposed as received.
  void startFee(db::Query& fee) {
    a.state.CurHouseId = "7";
    a.state.CurHouseCode = "1#101";
    a.state.CurHouseBalance = one("select yskye from baseinfo where id=7");
    extrafee::StartEntry(a, fee, QDateTime(QDate(2024, 5, 18), QTime(9, 0)));
    extrafee::FillHouse(a, fee);
    fee.setValue("yj", 500);
    extrafee::ItemChanged(fee);
  }

  // b's June reading (electricity 1200) saved from its stale window: refused, nothing stored;
  // started again and saved.
  void expectJuneRefusedThenSaved(db::Query& june) {
    const reading::SaveOutcome stale = reading::SaveReading(b, june, true, "2024", "6");
    EXPECT_FALSE(stale.posted);
    EXPECT_EQ(stale.message, kChanged);
    EXPECT_EQ(count("select count(*) from cb"), 0);
    june.cancel();
    newReading(b, june, "202406", 1200);
    const reading::SaveOutcome again = reading::SaveReading(b, june, true, "2024", "6");
    ASSERT_TRUE(again.posted) << again.message.toStdString();
  }

 private:
  ProductKind product_ = ProductKind::Desk;
};

const char* programName(ProductKind product) { return product == ProductKind::Home ? "lodgehome" : "lodgedesk"; }

class StaleWindowsOf : public StaleWindows, public testing::WithParamInterface<ProductKind> {
 public:
  StaleWindowsOf() { useProgram(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(BothPrograms, StaleWindowsOf, testing::Values(ProductKind::Desk, ProductKind::Home),
                         [](const auto& info) { return std::string(programName(info.param)); });

// The check-in records were read while 张三's stay was current; b checked him out and let the
// house to 李四. Deleting 张三's row from the stale window leaves 李四's stay and the house as they
// are; read again, the ended row is deleted alone.
TEST_P(StaleWindowsOf, DeletingACheckinReadBeforeTheHouseWasLetAgainLeavesTheNewStay) {
  db::Query records(a.connection());
  records.open(checkin::RecordsSql("", "", "", false));
  ASSERT_EQ(records.asString("zkhname"), u("张三"));
  letAgain();
  const QString house = one("select expand10,yskye,zjyxq from baseinfo where id=7");
  ASSERT_EQ(house, "True/500/2024-06-17");

  QString message;
  dialogs.answerYes();
  EXPECT_FALSE(checkin::DeleteTenancy(a, records, &message));
  EXPECT_EQ(message, kChanged);
  EXPECT_EQ(one("select expand10,yskye,zjyxq from baseinfo where id=7"), house);
  EXPECT_EQ(one("select id,istrue from client_into order by id"), "31/False");
  EXPECT_EQ(one("select zkhname from client_into where istrue=true"), u("李四"));

  records.open(checkin::RecordsSql("", "", u("张三"), true));
  ASSERT_EQ(records.recordCount(), 1);
  dialogs.answerYes();
  ASSERT_TRUE(checkin::DeleteTenancy(a, records, &message)) << message.toStdString();
  EXPECT_EQ(count("select count(*) from client_into where id=31"), 0);
  EXPECT_EQ(one("select expand10,yskye,zjyxq from baseinfo where id=7"), house);
  EXPECT_EQ(one("select zkhname from client_into where istrue=true"), u("李四"));
}

// 更换租户 was opened on 张三's house; b checked 张三 out and let the house to 李四 meanwhile. Saving
// 王五 from the stale window would rename 李四's stay: refused, 李四's stay unchanged. Opened again
// on 李四's stay, the change is saved.
TEST_F(StaleWindows, AChangeOfTenantFromAStaleWindowIsRefused) {
  const tenancy::StayAsRead read = tenancy::CurrentStayOf(*a.connection(), "7");
  ASSERT_EQ(read.tenant, u("张三"));
  letAgain();
  const QString stay = one("select id,zkhname,kh_id,sfzh,lxdh from client_into where istrue=true");
  const auto newClient = [](TDM& dm, db::Query& client) {
    client.setConnection(dm.connection());
    client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
    client.insert();
    client.setValue("name", u("王五"));
    client.setValue("expand2", "110101199005171234");
    client.setValue("expand4", "13700000000");
  };
  db::Query client;
  newClient(a, client);
  const tenancy::Outcome r = tenancy::ChangeTenant(a, client, "7", "1#101", read);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, kChanged);
  EXPECT_EQ(one("select id,zkhname,kh_id,sfzh,lxdh from client_into where istrue=true"), stay);
  EXPECT_EQ(count(u("select count(*) from baseinfo where flag=2 and name='王五'")), 0);

  db::Query again;
  newClient(a, again);
  const tenancy::Outcome saved = tenancy::ChangeTenant(a, again, "7", "1#101", tenancy::CurrentStayOf(*a.connection(), "7"));
  ASSERT_TRUE(saved.done) << saved.message.toStdString();
  EXPECT_EQ(one("select zkhname from client_into where istrue=true"), u("王五"));
}

// The same with a stay whose contract number a correction cleared, let again to a namesake: the
// new stay has a contract of its own, so it is not the stay the window read.
TEST_F(StaleWindows, AChangeOfTenantOfAStayWithoutAContractIsRefusedAfterANamesakeMovedIn) {
  data().execute("update client_into set hth='' where istrue=true");
  const tenancy::StayAsRead read = tenancy::CurrentStayOf(*a.connection(), "7");
  ASSERT_TRUE(read.contract.isEmpty());
  letAgain(u("张三"));
  const QString stay = one("select id,zkhname,kh_id from client_into where istrue=true");
  db::Query client(a.connection());
  client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
  client.insert();
  client.setValue("name", u("王五"));
  client.setValue("expand2", "110101199005171234");
  const tenancy::Outcome r = tenancy::ChangeTenant(a, client, "7", "1#101", read);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, kChanged);
  EXPECT_EQ(one("select id,zkhname,kh_id from client_into where istrue=true"), stay);
}

// 平行换房 was opened on 张三's house; b checked 张三 out and let the house to 李四 meanwhile. The move
// from the stale window is refused: 李四 stays in house 7, the vacant house stays vacant.
TEST_F(StaleWindows, ARoomChangeFromAStaleWindowIsRefused) {
  expectRoomChangeRefusedAfter([this] { letAgain(); }, u("李四"));
}

// 平行换房 was opened on 张三's house; b made 王五 the tenant of the same stay meanwhile (the contract
// stays, the name the window shows does not). The move is refused: 王五 stays in house 7.
TEST_F(StaleWindows, ARoomChangeAfterAChangeOfTenantIsRefused) {
  expectRoomChangeRefusedAfter(
      [this] {
        db::Query client(b.connection());
        client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
        client.insert();
        client.setValue("name", u("王五"));
        client.setValue("expand2", "110101199005171234");
        const tenancy::Outcome renamed =
            tenancy::ChangeTenant(b, client, "7", "1#101", tenancy::CurrentStayOf(*b.connection(), "7"));
        ASSERT_TRUE(renamed.done) << renamed.message.toStdString();
      },
      u("王五"));
}

// b's June reading was started from May's electricity reading 1100; a deleted May (paid or open)
// meanwhile. June is refused; started again it reads on from the check-in's 1000, so every unit
// is on one bill.
TEST_P(StaleWindowsOf, AReadingStartedBeforeItsPreviousBillWasDeletedIsRefused) {
  for (bool paid : {true, false}) {
    SCOPED_TRACE(paid ? "May paid" : "May open");
    data().execute("delete from cb");
    payableBill(data(), 1006,
                {{"isover", paid}, {"uprs", 5.0}, {"rs", 6.0}, {"rsyl", 1.0}, {"upls", 100.0}, {"ls", 110.0},
                 {"lsyl", 10.0}, {"upydl", 1000.0}, {"df", 1100.0}, {"ydl", 100.0}, {"ydfy", 60}, {"upmqyl", 0.0},
                 {"mq", 1.0}, {"mqyl", 1.0}, {"up_cbdatetime", "2024-04-20"}, {"cb_update", "2024-05-21"}});
    db::Query june;
    newReading(b, june, "202406", 1200);
    ASSERT_EQ(june.asFloat("upydl"), 1100);

    db::Query may(a.connection());
    if (paid) {
      may.open(bill::PaidBillOfDocSql("Sfd0000005"));
      ASSERT_EQ(bill::DeletePaidBill(a, may), QString());
    } else {
      listOpenBills(a, may);
      ASSERT_EQ(bill::DeleteOpenBill(a, may), QString());
    }
    expectJuneRefusedThenSaved(june);
    EXPECT_EQ(one("select upydl,df,ydl,ydfy from cb"), "1000/1200/200/120");
  }
}

// b's June reading prepared its periods under the settlement day of the 20th; a corrected the
// stay's day to the 1st meanwhile. June is refused; started again its periods are of the 1st and
// run to the month's last day.
TEST_P(StaleWindowsOf, AReadingStartedBeforeItsStaysSettlementDayWasCorrectedIsRefused) {
  db::Query june;
  newReading(b, june, "202406", 1200);
  ASSERT_EQ(june.asString("jfdate"), "20");

  db::Query records(a.connection());
  records.open(checkin::RecordsSql("1#101", "", "", false, QString(), GetParam()));
  records.edit();
  records.setValue("jfdate", 1);
  const checkin::SaveResult corrected = checkin::SaveCorrection(a, records, policy());
  ASSERT_TRUE(corrected.saved) << corrected.message.toStdString();

  expectJuneRefusedThenSaved(june);
  EXPECT_EQ(one("select jfdate,cb_thisdate from cb"), "1/2024-06-30");
}

// What another operator did while a's extra-fee window was open on house 7 owing 200.
struct FeeCase {
  const char* name;
  std::function<void(StaleWindows&)> meanwhile;
};
const FeeCase kFeeCases[] = {
    {"CheckinDeleted",
     [](StaleWindows& t) {
       db::Query records(t.b.connection());
       records.open(checkin::RecordsSql("", "", "", false));
       QString message;
       t.dialogs.answerYes();
       ASSERT_TRUE(checkin::DeleteTenancy(t.b, records, &message)) << message.toStdString();
     }},
    {"MovedToAnotherHouse",
     [](StaleWindows& t) {
       testdata::addHouse(t.data(), {.id = 8, .building = "1", .room = "102", .code = "1#102", .rent = 1000});
       tenancy::RoomChange change;
       change.oldHouseId = "7";
       change.newHouseId = "8";
       const tenancy::Outcome r = tenancy::MoveTenancy(t.b, change);
       ASSERT_TRUE(r.done) << r.message.toStdString();
     }},
    {"CheckedOut",
     [](StaleWindows& t) {
       db::Query record;
       t.start(t.b, record);
       ASSERT_EQ(checkout::FinishCheckout(t.b, record).status, checkout::Result::Status::Posted);
     }},
    {"ReadingBroughtTheBalanceIn",
     [](StaleWindows& t) {
       db::Query may;
       newReading(t.b, may);
       ASSERT_TRUE(reading::SaveReading(t.b, may, true, "2024", "5").posted);
       ASSERT_EQ(t.one("select up_yskye from cb"), "200");
     }},
};

class StaleFee : public StaleWindows, public testing::WithParamInterface<std::tuple<ProductKind, int>> {
 public:
  StaleFee() { useProgram(std::get<0>(GetParam())); }
};
INSTANTIATE_TEST_SUITE_P(BothPrograms, StaleFee,
                         testing::Combine(testing::Values(ProductKind::Desk, ProductKind::Home),
                                          testing::Range(0, int(std::size(kFeeCases)))),
                         [](const auto& info) {
                           return std::string(programName(std::get<0>(info.param))) + "_" +
                                  kFeeCases[std::get<1>(info.param)].name;
                         });

// a's extra-fee window was opened on house 7 owing 200 (a deposit of 500, 700 proposed as
// received); b then ended the stay or brought the 200 into a bill. a's save is refused and writes
// nothing: no fee on a vacant house, no deposit under an ended contract, no balance asked for twice.
TEST_P(StaleFee, AnExtraFeeIsRefusedWhenItsStayOrBalanceChangedMeanwhile) {
  data().execute("update baseinfo set yskye=200 where id=7");
  db::Query fee;
  startFee(fee);
  ASSERT_EQ(fee.asMoney("up_yskye"), Money::fromYuan(200));
  ASSERT_EQ(fee.asMoney("hj"), Money::fromYuan(700));
  kFeeCases[std::get<1>(GetParam())].meanwhile(*this);
  ASSERT_FALSE(HasFatalFailure());
  const QString house = one("select yskye from baseinfo where id=7");
  const qlonglong audit = count("select count(*) from log1");

  const extrafee::SaveResult r = extrafee::Save(a, fee);
  EXPECT_FALSE(r.posted);
  EXPECT_EQ(r.message, kChanged);
  EXPECT_EQ(count("select count(*) from bfy"), 0);
  EXPECT_EQ(one("select yskye from baseinfo where id=7"), house);
  EXPECT_EQ(count("select count(*) from log1"), audit);
}

// Nothing changed meanwhile: the fee brings in the 200 and takes the 700 proposed.
TEST_P(StaleWindowsOf, AnExtraFeeOnUnchangedRowsIsTaken) {
  data().execute("update baseinfo set yskye=200 where id=7");
  db::Query fee;
  startFee(fee);
  const extrafee::SaveResult r = extrafee::Save(a, fee);
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(one("select up_yskye,hj,yskye,hth from bfy"), "200/700/0/HT-31");
  EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
}

}  // namespace
