#include <gtest/gtest.h>

#include "bill_rows.h"
#include "support/short_names.h"
#include "billing_support.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/checkout_records.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/fees/extra_fee.h"

#include <functional>

using namespace billrows;
using checkout::Result;

namespace {

using testsupport::yuan;
std::array<Money, 4> fen(const std::array<double, 4>& fees) {
  return {yuan(fees[0]), yuan(fees[1]), yuan(fees[2]), yuan(fees[3])};
}

// The refund rule on plain amounts.
TEST(CheckoutRefund, DepositsLessEverythingOwedRoundedBySetting) {
  struct Case {
    const char* what;
    double deposits, rentOwed, penalty, balance;
    std::array<double, 4> meters;
    double tv, other;
    std::array<double, 6> custom;
    bool wholeYuan;
    double refund;
  };
  const Case cases[] = {
      {"deposits only", 600, 0, 0, 0, {0, 0, 0, 0}, 0, 0, {}, false, 600},
      {"every deduction", 1000, 300, 50, 0, {12, 30, 60.5, 4}, 10, 5, {1, 2, 3, 4, 5, 6}, false, 507.5},
      {"balance owed lowers the refund", 500, 0, 0, 120.3, {}, 0, 0, {}, false, 379.7},
      {"balance in credit raises it", 500, 0, 0, -80, {}, 0, 0, {}, false, 580},
      {"more owed than deposited", 200, 800, 0, 0, {10, 0, 0, 0}, 0, 0, {}, false, -610},
      {"fen kept without rounding", 1234.57, 0, 0, 0, {}, 0, 0, {}, false, 1234.57},
      {"whole yuan: .49 + .01 goes up", 100.49, 0, 0, 0, {}, 0, 0, {}, true, 100},
      {"whole yuan: .5 rounds up", 100.5, 0, 0, 0, {}, 0, 0, {}, true, 101},
      {"whole yuan on a debt", 0, 10.7, 0, 0, {}, 0, 0, {}, true, -11},
      // Per-person water arrives as the cold-water fee like any other.
      {"per-person water fee", 500, 0, 0, 0, {0, 120, 0, 0}, 0, 0, {}, false, 380},
      // Meter fees count unrounded: two of 4.005 take 8.01, not 8.02.
      {"meter fees summed before rounding", 100, 0, 0, 0, {4.005, 4.005, 0, 0}, 0, 0, {}, false, 91.99},
      {"whole yuan after the exact sum", 100, 0, 0, 0, {0.495, 0.495, 0, 0}, 0, 0, {}, true, 99},
  };
  for (const Case& c : cases) {
    checkout::RefundAmounts a;
    a.deposits = yuan(c.deposits);
    a.rentOwed = yuan(c.rentOwed);
    a.penalty = yuan(c.penalty);
    a.balance = yuan(c.balance);
    for (int m = 0; m < 4; ++m) a.meterFees[m] = c.meters[m];
    a.tvFee = yuan(c.tv);
    a.otherFee = yuan(c.other);
    for (int f = 0; f < 6; ++f) a.custom[f] = yuan(c.custom[f]);
    EXPECT_EQ(checkout::Refund(a, c.wholeYuan), yuan(c.refund)) << c.what;
  }
}

// The final meter fees of the check-out.
TEST(CheckoutMeters, UsagesAndFeesByRentalKindMinimumAndPerPersonWater) {
  std::array<checkout::MeterReading, 4> m;
  const char* prices[] = {"12", "3", "0.6", "4"};
  for (int i = 0; i < 4; ++i) {
    m[i].previous = "100";
    m[i].current = "110";
    m[i].price = prices[i];
  }
  const QString let = u("房屋出租"), shop = u("商铺出租");

  auto r = checkout::ComputeMeters(m, let, false, false, Money(), u("月交租"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.usages, (std::array<double, 4>{10, 10, 10, 10}));
  EXPECT_EQ(fen(r.fees), (std::array<Money, 4>{yuan(120), yuan(30), yuan(6), yuan(40)}));

  // A usage below the minimum (here a negative one) becomes the minimum; added units count.
  auto low = m;
  low[0].current = "95";
  low[0].minimum = 3;
  low[2].addedUnits = 5;
  low[2].multiplier = 2;
  r = checkout::ComputeMeters(low, let, false, false, Money(), u("月交租"));
  EXPECT_EQ(r.usages[0], 3);
  EXPECT_EQ(r.usages[2], 15);
  EXPECT_EQ(Money::fromYuan(r.fees[2]), yuan(9));
  // The multiplier only applies when the setting says so.
  r = checkout::ComputeMeters(low, let, true, false, Money(), u("月交租"));
  EXPECT_EQ(Money::fromYuan(r.fees[2]), yuan(18));
  // lodgehome refuses the falling reading and names the meter.
  r = checkout::ComputeMeters(low, let, false, false, Money(), u("月交租"), true);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.contains("95")) << r.message.toStdString();

  // A shop gets no meter fees, but per-person water still charges the cold water: 20 x 2 persons
  // for a quarter gives 120 and no cold-water usage.
  r = checkout::ComputeMeters(m, shop, false, true, yuan(40), u("季度交租"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(fen(r.fees), (std::array<Money, 4>{Money(), yuan(120), Money(), Money()}));
  EXPECT_EQ(r.usages[1], 0);
  EXPECT_EQ(r.usages[0], 10);
  r = checkout::ComputeMeters(m, let, false, true, yuan(40), u("按天交租"));
  EXPECT_EQ(Money::fromYuan(r.fees[1]), yuan(40));

  // A reading that is no number, or beyond any amount, computes nothing.
  for (const char* typed : {"1O", "1e20", "inf"}) {
    auto bad = m;
    bad[3].current = typed;
    r = checkout::ComputeMeters(bad, let, false, false, Money(), u("月交租"));
    EXPECT_FALSE(r.ok) << typed;
    EXPECT_FALSE(r.message.isEmpty()) << typed;
  }
  // A reading typed in the locale's form is its number, as in every window.
  auto grouped = m;
  grouped[2].current = "1,100";
  r = checkout::ComputeMeters(grouped, let, false, false, Money(), u("月交租"));
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.usages[2], 1000);
}

// The let house 7 of tenant 张三 (client 21, stay 31 from 2024-03-20), with a co-tenant, on the
// data module; today is 2024-05-18.
class Checkout : public BillingDm {
 public:
  Checkout() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("房屋信息");
    dm.state.CurHouseId = "7";
    dm.state.CurHouseCode = "1#101";
    dm.state.CurHouseBranch = u("一区");
    update(conn(), "baseinfo", 21, "expand8", 7);
    testdata::Client co;
    co.name = u("李四");
    co.houseCode = "1#101";
    coTenant = testdata::addClient(conn(), co, {{"expand8", 7}});
    testdata::updateRow(conn(), "client_into", 31, {{"sbyj", 600}, {"yj1", 500}, {"yj2", 100}});
    testdata::updateRow(conn(), "baseinfo", 7, {{"yskye", 50}, {"tp", u("欠")}, {"expand18", u("房屋出租")}});
    record.setConnection(&conn());
  }
  QString one(const QString& sql) { return testdata::text(conn(), sql); }
  qlonglong count(const char* sql) { return conn().scalar(sql).toLongLong(); }

  // The current stay holds a deposit of 600 and owes nothing; the house charges no monthly fees.
  void depositOnlyStay() {
    testdata::updateRow(conn(), "client_into", 31, {{"yj1", 600}, {"yj2", 0}});
    testdata::updateRow(conn(), "baseinfo", 7,
                        {{"yskye", 0}, {"expand13", 0}, {"expand14", 0}, {"field1", 0}, {"field2", 0}, {"field3", 0},
                         {"field4", 0}, {"field5", 0}, {"field6", 0}});
  }
  // A fee of 张三's on house 1#101, corrected or deleted, and the house's balance afterwards.
  struct FeeCase {
    const char* what;
    QDate day;
    bool deleted;
    double balance;  // the house's afterwards
  };
  // 张三 left the house on 2024-03-25 and is its tenant again: his fee of 2024-03-22 went back with
  // that check-out and leaves the house's balance of 50 alone; his fee of 2024-04-01 is the current
  // stay's and moves it.
  static std::vector<FeeCase> endedAndCurrentStayFees() {
    return {{"corrected, of the stay that ended", QDate(2024, 3, 22), false, 50},
            {"deleted, of the stay that ended", QDate(2024, 3, 22), true, 50},
            {"corrected, of the current stay", QDate(2024, 4, 1), false, -50},
            {"deleted, of the current stay", QDate(2024, 4, 1), true, 150}};
  }
  // From a balance of 50: a fee of the day under the contract (none when empty) of 300 of other
  // fees with 400 received, 100 paid ahead, then corrected to 500 received or deleted.
  double balanceAfter(const FeeCase& c, const QString& contract) {
    conn().execute("delete from bfy");
    update(conn(), "baseinfo", 7, "yskye", 50);
    correctOrDelete(testdata::addExtraFee(conn(), 7, "1#101",
                                          {{"hth", contract.isEmpty() ? QVariant() : QVariant(contract)},
                                           {"khname", u("张三")},
                                           {"expand9", c.day},
                                           {"swf", 300},
                                           {"hj", 400},
                                           {"up_yskye", 0},
                                           {"yskye", -100}}),
                    c.deleted);
    return conn().scalar("select yskye from baseinfo where id=7").toDouble();
  }
  // Deletes the extra fee, or corrects it to 500 received, through its window's routines.
  void correctOrDelete(qlonglong id, bool deleted) {
    db::Query fee(&conn());
    fee.open(QStringLiteral("select * from bfy where id=%1").arg(id));
    if (deleted) {
      QString message;
      ASSERT_TRUE(extrafee::Delete(dm, fee, &message)) << message.toStdString();
      return;
    }
    fee.edit();
    fee.setValue("hj", 500);
    extrafee::ReceivedChanged(fee);
    const extrafee::SaveResult r = extrafee::Save(dm, fee);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
  }

  // Opens the record as the check-out window does after the reading dialog.
  void start(const checkout::CheckoutPolicy& policy = {}) {
    const checkout::Proposal p = checkout::ProposeReadings(conn(), "7");
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    std::array<QString, 4> finals = {"10", "120", "1100", "0"};
    auto meters = p.meters;
    for (int m = 0; m < 4; ++m) meters[m].current = finals[m];
    const auto r = checkout::ComputeMeters(meters, p.rentalKind, false, p.perPersonWater, p.perPersonAmount, p.payType);
    ASSERT_TRUE(r.ok);
    checkout::StoreReadings(dm.state, p, finals, r);
    QString message;
    ASSERT_TRUE(checkout::StartCheckout(dm, record, &message, policy)) << message.toStdString();
  }

  // The house, stay, clients, bills and documents are as before the check-out.
  void expectUntouched(const std::string& what) {
    EXPECT_EQ(one("select expand10 from baseinfo where id=7"), "True") << what;
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "50") << what;
    EXPECT_EQ(one("select istrue from client_into where id=31"), "True") << what;
    EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and istrue=true"), 2) << what;
    EXPECT_EQ(count("select count(*) from tf"), 0) << what;
    EXPECT_EQ(count("select count(*) from log1"), 0) << what;
  }

  qlonglong coTenant = 0;
  db::Query record;
};

// The final readings typed in the locale's form reach the check-out record as the numbers the
// meter fees were computed from.
TEST_F(Checkout, TypedReadingsReachTheRecordAsTheirNumbers) {
  const checkout::Proposal p = checkout::ProposeReadings(conn(), "7");
  ASSERT_TRUE(p.ok) << p.message.toStdString();
  const std::array<QString, 4> finals = {"10", "120", "1,100", "0"};
  const checkout::MeterResult r = checkout::ConfirmReadings(dm, p, p.previous, finals);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.usages[2], 100);
  QString message;
  ASSERT_TRUE(checkout::StartCheckout(dm, record, &message)) << message.toStdString();
  EXPECT_EQ(record.asFloat("dbkd"), 1100);
  EXPECT_EQ(record.asFloat("upydl"), 1000);
  EXPECT_EQ(record.asFloat("ydl1"), 100);
}

// The final meter fees follow the bills' rule: lodgedesk multiplies by the stay's multiplier when
// the setting is on, lodgehome's bills have none and neither has its check-out.
TEST_F(Checkout, TheFinalMeterFeesTakeTheMultiplierOnlyWhereTheBillsDo) {
  testdata::updateRow(conn(), "baseinfo", 7, {{"bl3", 2}});
  dm.settings.UseMeterMultiplier = "1";
  double fee[2] = {0, 0};
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    const checkout::Proposal p = checkout::ProposeReadings(conn(), "7");
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    const checkout::MeterResult r = checkout::ConfirmReadings(dm, p, p.previous, {"5", "100", "1100", "0"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    fee[product == ProductKind::Home] = r.fees[2];
  }
  EXPECT_GT(fee[1], 0);
  EXPECT_DOUBLE_EQ(fee[0], 2 * fee[1]);
}

TEST_F(Checkout, ProposesTheReadingsOfTheCurrentStayOnly) {
  // Without a bill: the check-in readings and the start date.
  checkout::Proposal p = checkout::ProposeReadings(conn(), "7");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.previous, (std::array<QString, 4>{"5", "100", "1000", "0"}));
  EXPECT_EQ(p.lastReadingDate, QDate(2024, 3, 20));
  EXPECT_EQ(p.balance, yuan(50));

  // A bill of the same tenant's earlier stay (closed by its check-out) supplies nothing.
  testdata::Bill old;
  old.houseId = 7;
  old.houseCode = "1#101";
  old.month = "202301";
  old.closed = true;
  testdata::addBill(conn(), old, {{"istrue", false}, {"rs", 900}, {"ls", 900}, {"df", 900}, {"mq", 900}});
  p = checkout::ProposeReadings(conn(), "7");
  EXPECT_EQ(p.previous[0], "5");

  // A bill of this stay does, for both boxes.
  testdata::Bill b = old;
  b.month = "202404";
  testdata::addBill(conn(), b,
                    {{"istrue", true}, {"rs", 8}, {"ls", 110}, {"df", 1050}, {"mq", 1}, {"cbdatetime", QDate(2024, 4, 20)}});
  p = checkout::ProposeReadings(conn(), "7");
  EXPECT_EQ(p.previous, (std::array<QString, 4>{"8", "110", "1050", "1"}));
  EXPECT_EQ(p.meters[2].current, "1050");
  EXPECT_EQ(p.lastReadingDate, QDate(2024, 4, 20));

  // Daily rent too: the bill's readings were charged.
  update(conn(), "client_into", 31, "jzlx", u("按天交租"));
  p = checkout::ProposeReadings(conn(), "7");
  EXPECT_EQ(p.previous, (std::array<QString, 4>{"8", "110", "1050", "1"}));
  EXPECT_EQ(p.lastReadingDate, QDate(2024, 4, 20));

  EXPECT_FALSE(checkout::ProposeReadings(conn(), "8").ok);
}

TEST_F(Checkout, OpensWithTheDepositsOfThisStayIncludingItsExtraFees) {
  // Extra-fee deposits of this stay in this house count (bfy.code, and bfy.hth or else
  // bfy.khname), also one paid under this contract by another name (before a change of tenant);
  // one of his earlier stay here without a contract, refunded by its check-out, another
  // contract's and a row without deposits do not.
  testdata::addCheckout(conn(), 7, "1#101", {{"lxr", u("张三")}, {"hth", "HT-7"}, {"tfdate", QDate(2023, 12, 31)}});
  testdata::addExtraFee(conn(), 7, "1#101",
                        {{"khname", u("张三")}, {"hth", "HT-31"}, {"expand9", QDate(2024, 4, 1)}, {"yj", 100}, {"yj2", 30}});
  testdata::addExtraFee(conn(), 7, "1#101", {{"khname", u("张三")}, {"expand9", QDate(2023, 6, 1)}, {"yj", 400}});
  testdata::addExtraFee(conn(), 7, "1#101", {{"khname", u("张三")}, {"hth", "HT-7"}, {"expand9", QDate(2024, 4, 2)}, {"yj", 70}});
  testdata::addExtraFee(conn(), 7, "1#101", {{"khname", u("张三")}, {"hth", "HT-31"}, {"expand9", QDate(2024, 4, 3)}, {"znj", 9}});
  testdata::addExtraFee(conn(), 7, "1#101", {{"khname", u("李四")}, {"hth", "HT-31"}, {"expand9", QDate(2024, 4, 5)}, {"yj3", 20}});
  start();
  EXPECT_EQ(record.asMoney("yj"), yuan(750));
  EXPECT_EQ(record.asMoney("yj1"), yuan(600));
  EXPECT_EQ(record.asMoney("yj2"), yuan(100));
  EXPECT_EQ(record.asMoney("yj3"), yuan(30));
  EXPECT_EQ(record.asMoney("yj4"), yuan(20));
  // Meters from the dialog: hot 5 x 12, cold 20 x 3, electricity 100 x 0.6.
  EXPECT_EQ(record.asMoney("rsfy"), yuan(60));
  EXPECT_EQ(record.asMoney("lsfy"), yuan(60));
  EXPECT_EQ(record.asMoney("ydfy"), yuan(60));
  EXPECT_EQ(record.asFloat("uprs"), 5);
  EXPECT_EQ(record.asFloat("rskd"), 10);
  EXPECT_EQ(record.asFloat("lsyl1"), 20);
  EXPECT_EQ(record.asMoney("yskye"), yuan(50));
  EXPECT_EQ(record.asString("lxr"), u("张三"));
  EXPECT_EQ(record.asString("lxdh"), "13800000000");
  EXPECT_EQ(record.asString("hth"), "HT-31");
  EXPECT_EQ(record.asMoney("fwzj"), yuan(1000));
  EXPECT_EQ(record.asString("glc"), u("一区"));
  // 750 - 50 balance - 180 meters.
  EXPECT_EQ(record.asMoney("tfje"), yuan(520));

  // A deposit typed in raises the total and the refund by the same amount.
  record.setValue("yj2", 300);
  checkout::RecomputeRefund(record, false, true);
  EXPECT_EQ(record.asMoney("yj"), yuan(950));
  EXPECT_EQ(record.asMoney("tfje"), yuan(720));
}

// The check-out refunds the extra-fee deposits of the house code and the tenant's name, in both
// programs: 张三, registered on 2024-03-15 for the contract from 2024-03-20 (stay deposit
// 600, nothing owed), paid a deposit before its first day; the previous tenant 李四 left on
// 2024-03-20, the day 张三's stay starts, with a row of his own recorded that day, which his own
// check-out refunded. lodgehome files no contract number with an extra fee, lodgedesk the stay's.
TEST_F(Checkout, RefundsTheExtraFeeDepositsOfTheHouseCodeAndTheTenantsName) {
  struct Case {
    const char* what;
    ProductKind product;
    const char* tenant;    // khname of the extra fee
    const char* contract;  // its hth (lodgedesk)
    QDate paid;            // expand9
    double deposit;        // yj
    double refund;         // tfje
  } cases[] = {
      {"张三's deposit before the first day", ProductKind::Home, "张三", "", QDate(2024, 3, 16), 200, 800},
      {"李四's -300 on the day he left", ProductKind::Home, "李四", "", QDate(2024, 3, 20), -300, 600},
      {"李四's +300 on the day he left", ProductKind::Home, "李四", "", QDate(2024, 3, 20), 300, 600},
      {"张三's deposit before the first day", ProductKind::Desk, "张三", "HT-31", QDate(2024, 3, 16), 200, 800},
      {"李四's -300 on the day he left", ProductKind::Desk, "李四", "HT-30", QDate(2024, 3, 20), -300, 600},
      {"李四's +300 on the day he left", ProductKind::Desk, "李四", "HT-30", QDate(2024, 3, 20), 300, 600},
      // 张三's own deposit of an earlier stay in this house went back with its check-out.
      {"张三's earlier stay", ProductKind::Home, "张三", "", QDate(2023, 6, 1), 400, 600},
      {"张三's earlier stay", ProductKind::Desk, "张三", "HT-7", QDate(2023, 6, 1), 400, 600},
  };
  testdata::updateRow(conn(), "client_into", 31, {{"kdrq", QDate(2024, 3, 15)}, {"yj1", 600}, {"yj2", 0}});
  testdata::updateRow(conn(), "baseinfo", 7,
                      {{"yskye", 0}, {"expand13", 0}, {"expand14", 0}, {"field1", 0}, {"field2", 0}, {"field3", 0},
                       {"field4", 0}, {"field5", 0}, {"field6", 0}});
  testdata::addCheckout(conn(), 7, "1#101", {{"lxr", u("李四")}, {"hth", "HT-30"}, {"tfdate", QDate(2024, 3, 20)}});
  testdata::addCheckout(conn(), 7, "1#101", {{"lxr", u("张三")}, {"hth", "HT-7"}, {"tfdate", QDate(2023, 12, 31)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product == ProductKind::Home ? "lodgehome: " : "lodgedesk: ") + c.what);
    conn().execute("delete from bfy");
    testdata::addExtraFee(conn(), 7, "1#101",
                          {{"khname", u(c.tenant)},
                           {"hth", *c.contract ? QVariant(QString::fromLatin1(c.contract)) : QVariant()},
                           {"expand9", c.paid},
                           {"yj", c.deposit}});
    dm.state.Product = c.product;
    checkout::ResetReadings(dm.state);
    QString message;
    ASSERT_TRUE(checkout::StartCheckout(dm, record, &message, checkout::CheckoutPolicy::forProduct(c.product)))
        << message.toStdString();
    EXPECT_EQ(record.asMoney("tfje"), yuan(c.refund));
    EXPECT_EQ(record.asMoney("yj"), yuan(c.refund));
    // The window lists the rows it counted.
    db::Query rows(&conn());
    rows.open("select count(*) as n from bfy where " +
              checkout::StayExtraFeeCondition(conn(), record, c.product == ProductKind::Home));
    EXPECT_EQ(rows.asInt("n"), c.refund == 600 ? 0 : 1);
  }
}

// A check-out refunds the name-tied deposits its stay took up to the day it was saved, whatever
// check-out day was typed: 张三's earlier stay 9 in the house was checked out on 2024-03-18 (the
// record's cldate), the day typed back or ahead; he let the house again from 2024-03-20 (stay
// 31, deposit 600, nothing owed). A fee without a contract is his earlier stay's up to that day
// and the current stay's after it. A record added by hand for a check-out never registered
// (no stay) or one without the day it was saved goes by its check-out day.
TEST_F(Checkout, ANameTiedDepositGoesBackOnceWhateverCheckOutDayWasTyped) {
  struct Case {
    const char* what;
    QDate typed;   // tfdate of the earlier check-out
    QDate saved;   // its cldate
    bool ended;    // it ended stay 9 (client_into_id)
    QDate paid;    // expand9 of the 400 deposit
    double refund;
  } cases[] = {
      {"earlier stay's fee after the day typed back", QDate(2024, 3, 1), QDate(2024, 3, 18), true, QDate(2024, 3, 10), 600},
      {"earlier stay's fee on the day it was saved", QDate(2024, 3, 15), QDate(2024, 3, 18), true, QDate(2024, 3, 18), 600},
      {"this stay's fee before the day typed ahead", QDate(2024, 4, 30), QDate(2024, 3, 18), true, QDate(2024, 4, 1), 1000},
      {"this stay's fee, the day typed back", QDate(2024, 3, 1), QDate(2024, 3, 18), true, QDate(2024, 3, 25), 1000},
      {"a record added by hand later", QDate(2023, 12, 31), QDate(2024, 5, 1), false, QDate(2024, 4, 1), 1000},
      {"a record without its saving day", QDate(2024, 3, 18), QDate(), true, QDate(2024, 3, 10), 600},
  };
  depositOnlyStay();
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome: " : "lodgedesk: ") + c.what);
      for (const char* table : {"bfy", "tf"}) conn().execute(QStringLiteral("delete from %1").arg(table));
      testdata::addCheckout(conn(), 7, "1#101",
                            {{"lxr", u("张三")},
                             {"hth", "HT-9"},
                             {"tfdate", c.typed},
                             {"cldate", c.saved.isValid() ? QVariant(c.saved) : QVariant()},
                             {"client_into_id", c.ended ? QVariant(9) : QVariant()}});
      testdata::addExtraFee(conn(), 7, "1#101", {{"khname", u("张三")}, {"expand9", c.paid}, {"yj", 400}});
      dm.state.Product = product;
      checkout::ResetReadings(dm.state);
      QString message;
      ASSERT_TRUE(checkout::StartCheckout(dm, record, &message, checkout::CheckoutPolicy::forProduct(product)))
          << message.toStdString();
      EXPECT_EQ(record.asMoney("tfje"), yuan(c.refund));
      // The fee that goes back is the current stay's for its balance too.
      db::Query fee(&conn());
      fee.open("select * from bfy");
      EXPECT_EQ(extrafee::ClosedFee(conn(), fee).currentStay, c.refund == 1000);
      record.cancel();
    }
  }
}

// Every deposit paid with an extra fee during a stay goes back with that stay's check-out, once,
// whatever happened to its tenant's name and whatever the day, in both programs. The stay: 张三,
// contract HT-31 from 2024-03-20, deposit 600, nothing owed; 500 paid with an extra fee. On
// 2024-03-20 the house's former tenant (张三 himself, or a namesake) left with contract HT-30,
// his own rows of that day going back with his check-out.
TEST_F(Checkout, EveryExtraFeeDepositOfTheStayGoesBackWithItsCheckOut) {
  enum Programs { Both, DeskOnly };
  struct Case {
    const char* what;
    Programs programs;
    std::function<void(Checkout&, ProductKind)> act;
  };
  // The entry dialog's fee of 500 deposit on `day`, filed with the house's current stay.
  auto pay = [](Checkout& t, const QDate& day) {
    db::Query fee(&t.conn());
    t.dm.state.CurHouseBalance = "0";
    extrafee::StartEntry(t.dm, fee, QDateTime(day, QTime(0, 0)));
    extrafee::FillHouse(t.dm, fee);
    fee.setValue("yj", 500);
    extrafee::ItemChanged(fee);
    const extrafee::SaveResult r = extrafee::Save(t.dm, fee);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
  };
  // A check-in correction that makes the co-tenant 李四 the stay's tenant.
  auto correct = [](Checkout& t, ProductKind product) {
    db::Query stay(&t.conn());
    stay.open("select * from client_into where id=31");
    stay.edit();
    stay.setValue("kh_id", t.coTenant);
    stay.setValue("zkhname", u("李四"));
    const checkin::SaveResult r = checkin::SaveCorrection(t.dm, stay, checkin::CheckinPolicy::forProduct(product));
    ASSERT_TRUE(r.saved) << r.message.toStdString();
  };
  const Case cases[] = {
      {"a change of tenant after the fee", DeskOnly,
       [&](Checkout& t, ProductKind) {
         pay(t, QDate(2024, 4, 1));
         db::Query client(&t.conn());
         client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
         client.insert();
         client.setValue("name", u("赵六"));
         client.setValue("expand2", "110101199005170026");
         const tenancy::Outcome r = tenancy::ChangeTenant(t.dm, client, "7", "1#101");
         ASSERT_TRUE(r.done) << r.message.toStdString();
       }},
      {"a correction picking another client after the fee", Both,
       [&](Checkout& t, ProductKind p) {
         pay(t, QDate(2024, 4, 1));
         correct(t, p);
       }},
      {"a correction after a fee filed without a contract", Both,
       [&](Checkout& t, ProductKind p) {
         testdata::addExtraFee(t.conn(), 7, "1#101", {{"khname", u("张三")}, {"expand9", QDate(2024, 4, 1)}, {"yj", 500}});
         correct(t, p);
       }},
      {"paid on the day the former stay ended", Both,
       [&](Checkout& t, ProductKind) {
         testdata::addCheckout(t.conn(), 7, "1#101",
                               {{"lxr", u("张三")}, {"hth", "HT-30"}, {"tfdate", QDate(2024, 3, 20)}});
         testdata::addExtraFee(t.conn(), 7, "1#101",
                               {{"khname", u("张三")}, {"hth", "HT-30"}, {"expand9", QDate(2024, 3, 20)}, {"yj", 300}});
         testdata::addExtraFee(t.conn(), 7, "1#101", {{"khname", u("张三")}, {"expand9", QDate(2024, 3, 20)}, {"yj", 70}});
         pay(t, QDate(2024, 3, 20));
       }},
  };
  depositOnlyStay();
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& c : cases) {
      if (c.programs == DeskOnly && product == ProductKind::Home) continue;
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome: " : "lodgedesk: ") + c.what);
      for (const char* table : {"bfy", "tf", "log1"}) conn().execute(QStringLiteral("delete from %1").arg(table));
      conn().execute("update client_into set kh_id=21,zkhname='" + u("张三") + "' where id=31");
      dm.state.Product = product;
      c.act(*this, product);
      checkout::ResetReadings(dm.state);
      QString message;
      ASSERT_TRUE(checkout::StartCheckout(dm, record, &message, checkout::CheckoutPolicy::forProduct(product)))
          << message.toStdString();
      EXPECT_EQ(record.asMoney("yj"), yuan(1100));
      EXPECT_EQ(record.asMoney("tfje"), yuan(1100));
      record.cancel();
    }
  }
}

// 张三's bill of April and his extra fee with a deposit of 500 are filed under the stay's contract
// HT-31; the stay's tenant changes to 赵六, and a correction then changes the number, then clears
// it: the stay's check-out still reads on from that bill and gives the deposit back.
TEST_F(Checkout, AContractNumberChangedOrClearedKeepsTheStaysBillsAndFees) {
  depositOnlyStay();
  testdata::Bill b;
  b.houseId = 7;
  b.houseCode = "1#101";
  b.month = "202404";
  b.closed = true;
  testdata::addBill(conn(), b,
                    {{"istrue", true}, {"hth", "HT-31"}, {"rs", 8}, {"ls", 110}, {"df", 1050}, {"mq", 1},
                     {"cbdatetime", QDate(2024, 4, 20)}});
  testdata::addExtraFee(conn(), 7, "1#101",
                        {{"khname", u("张三")}, {"hth", "HT-31"}, {"expand9", QDate(2024, 4, 1)}, {"yj", 500}});
  db::Query client(&conn());
  client.open("select * from baseinfo where flag=2 and istrue=true and id=0");
  client.insert();
  client.setValue("name", u("赵六"));
  client.setValue("expand2", "110101199005170026");
  const tenancy::Outcome changed = tenancy::ChangeTenant(dm, client, "7", "1#101");
  ASSERT_TRUE(changed.done) << changed.message.toStdString();
  for (const char* number : {"HT-99", ""}) {
    SCOPED_TRACE(*number ? "changed" : "cleared");
    db::Query stay(&conn());
    stay.open("select * from client_into where id=31");
    stay.edit();
    stay.setValue("hth", QString::fromLatin1(number));
    const checkin::SaveResult r = checkin::SaveCorrection(dm, stay);
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    // A cleared box takes the stay's own number, as a check-in's does; the fee and bill follow.
    const QString stored = *number ? QString::fromLatin1(number) : QStringLiteral("31");
    EXPECT_EQ(one("select hth from client_into where id=31"), stored);
    EXPECT_EQ(one("select hth from bfy"), stored);
    const checkout::Proposal p = checkout::ProposeReadings(conn(), "7");
    EXPECT_EQ(p.previous, (std::array<QString, 4>{"8", "110", "1050", "1"}));
    checkout::ResetReadings(dm.state);
    QString message;
    ASSERT_TRUE(checkout::StartCheckout(dm, record, &message)) << message.toStdString();
    EXPECT_EQ(record.asMoney("yj"), yuan(1100));
    record.cancel();
  }
}

TEST_F(Checkout, EndsTheStayFreesTheHouseAndReleasesTheHousehold) {
  // A stay that ended earlier keeps its date; an earlier paid bill is closed with the others.
  testdata::Tenancy earlier;
  earlier.houseId = 7;
  earlier.houseCode = "1#101";
  earlier.clientId = 21;
  earlier.active = false;
  earlier.start = QDate(2023, 1, 1);
  earlier.docNo = "Rzd0000009";
  testdata::addTenancy(conn(), earlier, {{"id", 9}, {"tfdate", "2023-12-31"}});
  testdata::Bill paid;
  paid.houseId = 7;
  paid.houseCode = "1#101";
  paid.month = "202404";
  paid.closed = true;
  testdata::addBill(conn(), paid, {{"istrue", true}, {"rs", 5}, {"ls", 100}, {"df", 1000}, {"mq", 0}});
  testdata::insertRow(conn(), "baseinfo", {{"flag", 14}, {"expand8", 7}});
  testdata::updateRow(conn(), "baseinfo", 7, {{"zjyxq_ys", "2024-05-15"}});

  start();
  record.setValue("tfdate", QDate(2024, 5, 20));
  record.setValue("thfz", 100);
  checkout::RecomputeRefund(record, false, false);
  const Result r = checkout::FinishCheckout(dm, record);
  ASSERT_EQ(r.status, Result::Status::Posted) << r.message.toStdString();
  EXPECT_EQ(r.docNumber, "Tfd0000001");

  db::Query tf(&conn());
  tf.open("select * from tf");
  ASSERT_EQ(tf.recordCount(), 1);
  EXPECT_EQ(tf.asString("dj_h"), "Tfd0000001");
  EXPECT_EQ(tf.asMoney("tfje"), yuan(270));  // 600 - 100 - 50 - 180
  EXPECT_EQ(tf.asString("dxze"), u("贰佰柒拾元整"));
  EXPECT_EQ(tf.asString("sfr"), u("王五"));
  EXPECT_EQ(tf.asString("kdr"), u("王五"));
  EXPECT_EQ(tf.asDate("tfdate"), QDate(2024, 5, 20));
  EXPECT_EQ(tf.asMoney("wyj"), Money());
  EXPECT_FALSE(tf.isNull("mqyl1"));

  EXPECT_EQ(one("select expand10 from baseinfo where id=7"), "False");
  EXPECT_EQ(one("select zjyxq from baseinfo where id=7"), "");
  EXPECT_EQ(one("select zjyxq_ys from baseinfo where id=7"), "") << "a vacant house has nothing due";
  EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
  EXPECT_EQ(one("select tp from baseinfo where id=7"), "");
  EXPECT_EQ(one("select expand9 from baseinfo where id=7"), "2024-05-20");
  EXPECT_EQ(count("select count(*) from cb where istrue=true"), 0);
  EXPECT_EQ(one("select istrue from client_into where id=31"), "False");
  EXPECT_EQ(one("select tfdate from client_into where id=31"), "2024-05-20");
  EXPECT_EQ(one("select tfdate from client_into where id=9"), "2023-12-31");
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and istrue=true"), 0);
  EXPECT_EQ(one(QString("select js_date from baseinfo where id=%1").arg(coTenant)), "2024-05-20");
  EXPECT_EQ(count("select count(*) from baseinfo where flag=14"), 0);
  // One audit row for the check-out, naming it.
  EXPECT_EQ(count(u("select count(*) from log1 where dz='退房处理' and fw_code='1#101'").toUtf8().constData()), 1);
  EXPECT_EQ(count("select count(*) from log1"), 1);
}

// Clients linked to the house who still live in another house, as its tenant or a co-tenant (one
// checked in there after checking in here, so the link names this house), stay on file when this
// stay ends; the tenant and the co-tenant who live nowhere else leave it.
TEST_F(Checkout, AClientLinkedToTheHouseWhoLivesElsewhereStaysOnFile) {
  testdata::Client elsewhere;
  elsewhere.name = u("王芳");
  const qlonglong tenantThere = testdata::addClient(conn(), elsewhere, {{"expand8", 7}});
  elsewhere.name = u("赵六");
  const qlonglong coTenantThere = testdata::addClient(conn(), elsewhere, {{"expand8", 7}});
  testdata::Tenancy there;
  there.houseId = 8;
  there.houseCode = "1#102";
  there.clientId = tenantThere;
  there.tenant = u("王芳");
  testdata::addTenancy(conn(), there, {{"id", 40}, {"kh_id1", coTenantThere}});

  start();
  record.setValue("tfdate", QDate(2024, 5, 20));
  checkout::RecomputeRefund(record, false, false);
  const Result r = checkout::FinishCheckout(dm, record);
  ASSERT_EQ(r.status, Result::Status::Posted) << r.message.toStdString();

  const QString onFile = "select istrue from baseinfo where id=%1";
  EXPECT_EQ(one(onFile.arg(21)), "False");
  EXPECT_EQ(one(onFile.arg(coTenant)), "False");
  EXPECT_EQ(one(onFile.arg(tenantThere)), "True");
  EXPECT_EQ(one(onFile.arg(coTenantThere)), "True");
  EXPECT_EQ(one(QString("select js_date from baseinfo where id=%1").arg(tenantThere)), "");
}

// The refund takes what the tenant still owed (the house's balance of 50) off the deposits, so
// the balance leaves the house with him in both programs; lodgehome keeps the house's mark.
TEST_F(Checkout, TheBalanceTheRefundSettledLeavesTheHouse) {
  const struct {
    ProductKind product;
    const char* mark;
  } cases[] = {{ProductKind::Desk, ""}, {ProductKind::Home, "欠"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product == ProductKind::Home ? "lodgehome" : "lodgedesk");
    conn().execute("delete from tf");
    update(conn(), "client_into", 31, "istrue", true);
    testdata::updateRow(conn(), "baseinfo", 7, {{"expand10", true}, {"yskye", 50}, {"tp", u("欠")}});
    dm.state.Product = c.product;
    const auto policy = checkout::CheckoutPolicy::forProduct(c.product);
    start(policy);
    if (HasFatalFailure()) return;
    EXPECT_EQ(record.asMoney("yskye"), yuan(50));
    const Money refund = record.asMoney("tfje");
    const Result r = checkout::FinishCheckout(dm, record, policy);
    ASSERT_EQ(r.status, Result::Status::Posted) << r.message.toStdString();
    EXPECT_EQ(one("select yskye from tf"), "50");
    EXPECT_EQ(one("select tfje from tf"), refund.toPlainText());
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
    EXPECT_EQ(one("select tp from baseinfo where id=7"), u(c.mark));
  }
}

// March paid 50 short leaves the house owing 50; the stay's check-out settles it. Raising March's
// payment by 50 afterwards, on the vacant house (both programs) or once a new stay has begun in
// it, leaves the house's balance alone: the ended stay's balance is no longer the house's.
TEST_F(Checkout, CorrectingAnEndedStaysBillLeavesTheHouseAlone) {
  const struct {
    const char* name;
    ProductKind product;
    bool letAgain;
  } cases[] = {{"lodgedesk, vacant", ProductKind::Desk, false},
               {"lodgehome, vacant", ProductKind::Home, false},
               {"lodgedesk, a new stay", ProductKind::Desk, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from tf");
    conn().execute("delete from cb");
    conn().execute("delete from client_into where id<>31");
    update(conn(), "client_into", 31, "istrue", true);
    testdata::updateRow(conn(), "baseinfo", 7, {{"expand10", true}, {"yskye", 50}});
    dm.state.Product = c.product;
    const qlonglong march = payableBill(
        conn(), 1050, {{"thismonth", "202403"}, {"isover", true}, {"lsfy", 50}, {"ssje", 1000}, {"yskye", 50}});
    const auto policy = checkout::CheckoutPolicy::forProduct(c.product);
    start(policy);
    if (HasFatalFailure()) return;
    ASSERT_EQ(checkout::FinishCheckout(dm, record, policy).status, Result::Status::Posted);
    ASSERT_EQ(one("select yskye from baseinfo where id=7"), "0");
    if (c.letAgain) {
      testdata::Tenancy t;
      t.houseId = 7;
      t.houseCode = "1#101";
      t.clientId = 21;
      testdata::addTenancy(conn(), t, {{"id", 32}});
      update(conn(), "baseinfo", 7, "expand10", true);
    }

    db::Query bills(&conn());
    bills.open(QStringLiteral("select * from cb where id=%1").arg(march));
    EXPECT_EQ(correctAmountPaid(dm, bills, 1050, 0), QString());
    EXPECT_EQ(one(QStringLiteral("select yskye from cb where id=%1").arg(march)), "0");
    EXPECT_EQ(one("select yskye from baseinfo where id=7"), "0");
  }
}

// An older file holds HT-31 on two ended stays of house 7: stay 30 from 2023-03-20 and stay 31 from
// 2024-03-20. One of them moved on to house 8 by a room change (stay 40, current there). Raising
// the payment of stay 30's March bill by 50 moves house 8 only when stay 30 is the one that moved:
// the bill names its stay's start.
TEST_F(Checkout, AnEndedStaysBillUnderAContractTwoStaysOfTheHouseHoldMovesItsOwnStay) {
  const struct {
    const char* name;
    qlonglong moved;  // the stay of house 7 that moved on to stay 40
    double balance;   // house 8's afterwards
  } cases[] = {{"the later stay moved on", 31, 0}, {"the earlier stay moved on", 30, -50}};
  testdata::House other;
  other.id = 8;
  other.room = "102";
  testdata::addHouse(conn(), other, {{"expand10", true}});
  testdata::Tenancy t;
  t.houseId = 8;
  t.houseCode = "A#102";
  t.clientId = 21;
  testdata::addTenancy(conn(), t, {{"id", 40}, {"hth", "40"}});
  t.houseId = 7;
  t.houseCode = "1#101";
  t.active = false;
  t.start = QDate(2023, 3, 20);
  testdata::addTenancy(conn(), t, {{"id", 30}, {"hth", "HT-31"}});
  update(conn(), "client_into", 31, "istrue", false);
  update(conn(), "baseinfo", 7, "expand10", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    conn().execute("update client_into set moved_to=null where fw_id=7");
    update(conn(), "client_into", c.moved, "moved_to", 40);
    update(conn(), "baseinfo", 8, "yskye", 0);
    const qlonglong march = payableBill(conn(), 1050,
                                        {{"thismonth", "202303"}, {"isover", true}, {"istrue", false}, {"hth", "HT-31"},
                                         {"zfdate", "2023-03-20"}, {"lsfy", 50}, {"ssje", 1000}, {"yskye", 50}});
    db::Query bills(&conn());
    bills.open(QStringLiteral("select * from cb where id=%1").arg(march));
    EXPECT_EQ(correctAmountPaid(dm, bills, 1050, 0), QString());
    EXPECT_EQ(conn().scalar("select yskye from baseinfo where id=8").toDouble(), c.balance);
  }
}

// A fee filed without a contract (as an older program filed them) is a stay's by its tenant's
// name, as the check-out counts it: 张三 left the house on 2024-03-25 and is its tenant again from
// 2024-03-20 (the stay typed back to an earlier day). His fee of 2024-03-22 went back with that
// check-out: correcting or deleting it leaves the house's balance of 50 alone; his fee of
// 2024-04-01 is the current stay's and moves it.
TEST_F(Checkout, AFeeWithoutAContractMovesTheHouseOnlyWhenItIsTheCurrentStaysByName) {
  testdata::addCheckout(conn(), 7, "1#101", {{"lxr", u("张三")}, {"hth", "HT-30"}, {"tfdate", QDate(2024, 3, 25)}});
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const auto& c : endedAndCurrentStayFees()) {
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome: " : "lodgedesk: ") + c.what);
      dm.state.Product = product;
      EXPECT_EQ(balanceAfter(c, {}), c.balance);
    }
  }
}

// An older file holds contract HT-31 twice in the house: an ended stay of that number, checked out
// on 2024-03-25, and the current stay 31. A fee under HT-31 of 2024-03-22 went back with that
// check-out (as the check-out counts the stay's fees): correcting or deleting it leaves the house's
// balance of 50 alone; one of 2024-04-01 is the current stay's and moves it.
TEST_F(Checkout, AFeeUnderAContractTwoStaysOfTheHouseHoldMovesTheHouseOnlyWhenItIsTheCurrentStays) {
  const FeeCase cases[] = {
      {"corrected, of the stay that ended", QDate(2024, 3, 22), false, 50},
      {"deleted, of the stay that ended", QDate(2024, 3, 22), true, 50},
      {"corrected, on its check-out day", QDate(2024, 3, 25), false, 50},
      {"corrected, of the current stay", QDate(2024, 4, 1), false, -50},
      {"deleted, of the current stay", QDate(2024, 4, 1), true, 150},
  };
  testdata::Tenancy ended;
  ended.houseId = 7;
  ended.houseCode = "1#101";
  ended.clientId = 21;
  ended.active = false;
  testdata::addTenancy(conn(), ended, {{"id", 30}, {"hth", "HT-31"}});
  testdata::addCheckout(conn(), 7, "1#101", {{"lxr", u("张三")}, {"hth", "HT-31"}, {"tfdate", QDate(2024, 3, 25)}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(balanceAfter(c, "HT-31"), c.balance);
  }
}

// An older file's correction cleared the current stay's contract number and left its fees under the
// former number HT-31: they are its by its tenant's name, as its check-out counts them.
TEST_F(Checkout, AFeeUnderTheNumberItsStayNoLongerHoldsMovesTheHouseByTheTenantsName) {
  testdata::addCheckout(conn(), 7, "1#101", {{"lxr", u("张三")}, {"hth", "HT-30"}, {"tfdate", QDate(2024, 3, 25)}});
  testdata::updateRow(conn(), "client_into", 31, {{"hth", ""}});
  for (const auto& c : endedAndCurrentStayFees()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(balanceAfter(c, "HT-31"), c.balance);
  }
}

TEST_F(Checkout, KeepsTheClientsOfATenantStillLivingElsewhere) {
  testdata::House other;
  other.id = 8;
  other.room = "102";
  testdata::addHouse(conn(), other);
  testdata::Tenancy t;
  t.houseId = 8;
  t.houseCode = "A#102";
  t.clientId = 21;
  t.docNo = "Rzd0000040";
  testdata::addTenancy(conn(), t, {{"id", 40}});
  start();
  ASSERT_EQ(checkout::FinishCheckout(dm, record).status, Result::Status::Posted);
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and istrue=true"), 2);
  EXPECT_EQ(one("select istrue from client_into where id=40"), "True");
}

TEST_F(Checkout, RefusalsAndFailuresLeaveEverythingAsItWas) {
  start();
  dm.state.RightDataOperation = false;
  Result r = checkout::FinishCheckout(dm, record);
  EXPECT_EQ(r.status, Result::Status::NoRight);
  expectUntouched("no right");
  dm.state.RightDataOperation = true;

  // A bill read but not paid blocks, even one of a month after the check-out date. (It ends on the
  // readings the record reads on from, so that once paid the record still follows on from it.)
  testdata::Bill open;
  open.houseId = 7;
  open.houseCode = "1#101";
  open.month = "202406";
  const qlonglong bill = testdata::addBill(conn(), open,
                                           {{"istrue", true},
                                            {"rs", record.value("uprs")},
                                            {"ls", record.value("upls")},
                                            {"df", record.value("upydl")},
                                            {"mq", record.value("upmqyl")}});
  r = checkout::FinishCheckout(dm, record);
  EXPECT_EQ(r.status, Result::Status::UnpaidBill);
  EXPECT_EQ(r.message, u("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!"));
  EXPECT_EQ(record.state(), db::Query::State::Insert);
  expectUntouched("unpaid bill");
  update(conn(), "cb", bill, "isover", true);

  // A failure at the last statement rolls back every step before it.
  conn().executeNative("create trigger refuse before insert on tf begin select raise(abort, 'disk full'); end");
  r = checkout::FinishCheckout(dm, record);
  EXPECT_EQ(r.status, Result::Status::Failed);
  EXPECT_TRUE(r.message.contains("disk full")) << r.message.toStdString();
  EXPECT_EQ(record.state(), db::Query::State::Insert);
  expectUntouched("failed post");
  EXPECT_EQ(count("select count(*) from cb where istrue=true"), 1);

  // The same record saves once the fault is gone.
  conn().executeNative("drop trigger refuse");
  EXPECT_EQ(checkout::FinishCheckout(dm, record).status, Result::Status::Posted);
}

}  // namespace

namespace {

// Stored check-out records and their corrections.
class CheckoutRecords : public BillingDm {
 public:
  CheckoutRecords() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("退房信息纠正");
    testdata::addCheckout(conn(), 7, "13#101", {{"dj_h", "Tfd0000012"}, {"tfdate", "2024-02-01"}, {"lxr", u("张三")},
                                                {"jzlx", u("月交租")}, {"yj", 500}, {"yj1", 500}, {"yskye", 0},
                                                {"tfje", 500}, {"rskd", 10}});
    testdata::addCheckout(conn(), 8, "3#202", {{"dj_h", "Tfd0000013"}, {"tfdate", "2024-04-01"}});
    testdata::addCheckout(conn(), 9, "4#303", {{"dj_h", "Tfd0000014"}, {"tfdate", "2024-03-01"}});
    records.setConnection(&conn());
  }
  QStringList numbers(const QString& sql) { return testdata::column(conn(), sql, "dj_h"); }
  qlonglong count(const char* sql) { return conn().scalar(sql).toLongLong(); }
  db::Query records;
};

TEST_F(CheckoutRecords, ListsByDocumentNumberOrHouseCodeNewestFirst) {
  EXPECT_EQ(numbers(checkout::RecordsSql(true, "Tfd0000012", "")), QStringList{"Tfd0000012"});
  EXPECT_EQ(numbers(checkout::RecordsSql(false, "", "3#")), (QStringList{"Tfd0000013", "Tfd0000012"}));
  EXPECT_EQ(numbers(checkout::RecordsSql(false, "", "")), (QStringList{"Tfd0000013", "Tfd0000014", "Tfd0000012"}));
  EXPECT_TRUE(numbers(checkout::RecordsSql(false, "", "x' or '1'='1")).isEmpty());
}

TEST_F(CheckoutRecords, EditsRecomputeTheRefundAndLeaveAnAuditRow) {
  records.open(checkout::RecordsSql(true, "Tfd0000012", ""));
  records.edit();
  records.setValue("yj2", 200);   // a deposit raises the total and the refund
  records.setValue("yskye", 30);  // a balance owed lowers the refund
  ASSERT_EQ(checkout::SaveRecord(dm, records), QString());
  db::Query r(&conn());
  r.open("select * from tf where dj_h='Tfd0000012'");
  EXPECT_EQ(r.asMoney("yj"), Money::fromYuan(700));
  EXPECT_EQ(r.asMoney("tfje"), Money::fromYuan(670));
  EXPECT_EQ(r.asString("dxze"), u("陆佰柒拾元整"));
  EXPECT_EQ(count(u("select count(*) from log1 where dz='修改退房数据' and fw_code='13#101'").toUtf8().constData()), 1);

  // The reading correction changes readings only, and needs the data right.
  records.edit();
  records.setValue("rskd", 12);
  dm.state.RightDataOperation = false;
  EXPECT_EQ(checkout::SaveReadings(dm, records), u("你没数据操作权力，不能操作数据！"));
  dm.state.RightDataOperation = true;
  ASSERT_EQ(checkout::SaveReadings(dm, records), QString());
  r.open("select * from tf where dj_h='Tfd0000012'");
  EXPECT_EQ(r.asFloat("rskd"), 12);
  EXPECT_EQ(r.asMoney("tfje"), Money::fromYuan(670));
  EXPECT_EQ(count("select count(*) from log1"), 2);
}

// Another operator reviews the record while its correction is open: neither save writes over it.
TEST_F(CheckoutRecords, ACorrectionOfARecordReviewedMeanwhileIsRefused) {
  for (const bool readingsOnly : {false, true}) {
    SCOPED_TRACE(readingsOnly ? "readings" : "record");
    conn().execute("update tf set js_man='', rskd=10 where dj_h='Tfd0000012'");
    records.open(checkout::RecordsSql(true, "Tfd0000012", ""));
    records.edit();
    records.setValue("rskd", 12);
    conn().execute(u("update tf set js_man='审核员' where dj_h='Tfd0000012'"));
    const QString problem = readingsOnly ? checkout::SaveReadings(dm, records) : checkout::SaveRecord(dm, records);
    EXPECT_EQ(problem, u("该记录已被其他操作员修改，请刷新后再试!"));
    records.cancel();
    db::Query r(&conn());
    r.open("select * from tf where dj_h='Tfd0000012'");
    EXPECT_EQ(r.asFloat("rskd"), 10);
    EXPECT_EQ(count("select count(*) from log1"), 0);
  }
}

TEST_F(CheckoutRecords, ANewRecordNeedsHouseContactAndPaymentType) {
  records.open(checkout::RecordsSql(false, "", ""));
  checkout::AddRecord(dm, records);
  EXPECT_EQ(checkout::SaveRecord(dm, records), u("请选择要退房的房号！"));
  records.setValue("fw_id", 7);
  records.setValue("fw_code", "1#101");
  EXPECT_EQ(checkout::SaveRecord(dm, records), u("请输入联系人！"));
  records.setValue("lxr", u("李四"));
  EXPECT_EQ(checkout::SaveRecord(dm, records), u("请选择收费类型！"));
  EXPECT_EQ(records.state(), db::Query::State::Insert);
  records.setValue("jzlx", u("月交租"));
  records.setValue("yj1", 300);
  records.setValue("thfz", 100);
  ASSERT_EQ(checkout::SaveRecord(dm, records), QString());
  db::Query r(&conn());
  r.open("select * from tf where fw_code='1#101'");
  ASSERT_EQ(r.recordCount(), 1);
  EXPECT_EQ(r.asString("dj_h"), "Tfd0000015");
  EXPECT_EQ(r.asString("memo"), u("补退房数据"));
  EXPECT_EQ(r.asMoney("tfje"), Money::fromYuan(200));
  EXPECT_EQ(count(u("select count(*) from log1 where dz='新增退房数据' and fw_code='1#101'").toUtf8().constData()), 1);
  EXPECT_EQ(count("select count(*) from log1"), 1);
}

}  // namespace
