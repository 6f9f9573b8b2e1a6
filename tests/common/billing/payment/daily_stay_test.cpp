// A stay that pays its rent by the day (按天交租), in both programs: its bills charge the days they
// move the paid-up-to date over and nothing else, and its check-out reads on from its last bill.
#include <gtest/gtest.h>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/meter_reading.h"

using namespace billrows;

namespace {

using testsupport::yuan;

// 张三 in house 7 by the day at 100 from 2024-01-10 to 2024-01-20 (paid to then), deposit 1000; the
// house's TV fee 30 and other fee 20 a month, which the check-in took once. Meters priced hot 12,
// cold 3, electricity 0.6, gas 4, read 5/100/1000/0 at check-in.
class DailyStay : public BillingDm {
 public:
  DailyStay() {
    Clock::setFixed(QDateTime(QDate(2024, 1, 20), QTime(10, 0)));
    dm.state.RightDataOperation = true;
    dm.state.RightSettleCharges = true;
    dm.state.CurrentFunctionTitle = u("租户交钱");
    testdata::updateRow(conn(), "baseinfo", 7,
                        {{"expand5", 100}, {"zjyxq", "2024-01-20"}, {"expand13", 30}, {"expand14", 20},
                         {"expand18", u("房屋出租")}, {"expand4", 1000}, {"yj1", 1000}});
    testdata::updateRow(conn(), "client_into", 31,
                        {{"jzlx", u("按天交租")}, {"jfdate", 0}, {"fwzj", 100}, {"startdate", "2024-01-10"},
                         {"enddate", "2024-01-20"}, {"zjyxq", "2024-01-20"}, {"zjyxq_zx", "2024-01-20"},
                         {"cs_cb_date", "2024-01-10"}, {"sbyj", 1000}, {"yj1", 1000}, {"rzds", 30}, {"rzqt", 20}});
    bills.setConnection(&conn());
  }

  void asProgram(bool home) { dm.state.Product = home ? ProductKind::Home : ProductKind::Desk; }

  // January's bill with the readings 8/110/1100/2: settled from the house window, or read in the
  // monthly reading window on 01-31. The bill's id, 0 when it was not made.
  qlonglong makeBill(bool byReading) {
    const std::array<double, 4> readings{8, 110, 1100, 2};
    const char* cols[] = {"rs", "ls", "df", "mq"};
    if (!byReading) {
      const bill::SettleStart s = bill::StartSettle(dm, bills, "7");
      EXPECT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
      if (s.next != bill::SettleStart::Next::EnterReadings) return 0;
      for (int m = 0; m < 4; ++m) bills.setValue(cols[m], readings[m]);
      const bill::SettleResult r = bill::FinishSettle(dm, bills, "7", s.month);
      EXPECT_TRUE(r.posted) << r.message.toStdString();
      return r.posted ? r.billId : 0;
    }
    Clock::setFixed(QDateTime(QDate(2024, 1, 31), QTime(10, 0)));
    const QString refused = startReading(dm, bills, "202401", u("按天交租"));
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    for (int m = 0; m < 4; ++m) bills.setValue(cols[m], readings[m]);
    const reading::SaveOutcome o = reading::SaveReading(dm, bills, true, "2024", "1");
    EXPECT_TRUE(o.posted) << o.message.toStdString();
    return o.posted ? bills.asInt("id") : 0;
  }

  db::Query bills;
};

struct RoadCase {
  const char* name;
  bool home;
  bool byReading;
  double refund;  // deposit 1000 less meters 24 + 30 + 60 + 4 (lodgehome also the fees 30 + 20)
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }
class DailyStayRoad : public DailyStay, public ::testing::WithParamInterface<RoadCase> {};

// The bill charges the meters only: it moves the paid-up-to date over no day (01-20 stays) and the
// check-in took the fees; the check-out then charges only the units after the bill's readings.
TEST_P(DailyStayRoad, BillsAndCheckoutChargeEachDayAndUnitOnce) {
  const RoadCase& c = GetParam();
  asProgram(c.home);
  const qlonglong id = makeBill(c.byReading);
  ASSERT_NE(id, 0);
  db::Query b(&conn());
  b.open(QStringLiteral("select * from cb where id=%1").arg(id));
  EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 1, 20));
  EXPECT_EQ(b.asMoney("fwzj"), Money());
  for (const char* fee : {"dsf", "swf", "field1"}) EXPECT_EQ(b.asMoney(fee), Money()) << fee;
  EXPECT_EQ(b.asMoney("ysje"), yuan(134));
  EXPECT_EQ(b.asString("dxze"), u("壹佰叁拾肆元整"));

  b.edit();
  b.setValue("ssje", 134);
  b.setValue("cldate", Clock::today());
  const bill::PaymentResult paid = bill::ConfirmPayment(dm, b, yuan(134));
  ASSERT_TRUE(paid.paid) << paid.message.toStdString();

  const checkout::CheckoutPolicy policy = checkout::CheckoutPolicy::forProduct(dm.state.Product);
  dm.state.CurHouseId = "7";
  dm.state.CurHouseCode = "1#101";
  checkout::ResetReadings(dm.state);
  const checkout::Proposal p = checkout::ProposeReadings(conn(), "7");
  ASSERT_TRUE(p.ok) << p.message.toStdString();
  EXPECT_EQ(p.previous, (std::array<QString, 4>{"8", "110", "1100", "2"}));
  const checkout::MeterResult meters =
      checkout::ConfirmReadings(dm, p, p.previous, std::array<QString, 4>{"10", "120", "1200", "3"});
  ASSERT_TRUE(meters.ok) << meters.message.toStdString();
  db::Query record;
  QString message;
  ASSERT_TRUE(checkout::StartCheckout(dm, record, &message, policy)) << message.toStdString();
  const checkout::Result out = checkout::FinishCheckout(dm, record, policy);
  ASSERT_EQ(out.status, checkout::Result::Status::Posted) << out.message.toStdString();
  EXPECT_EQ(Money::fromVariant(conn().scalar("select tfje from tf")), yuan(c.refund));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DailyStayRoad,
                         ::testing::Values(RoadCase{"lodgedesk_settled", false, false, 882},
                                           RoadCase{"lodgedesk_monthly_reading", false, true, 882},
                                           RoadCase{"lodgehome_settled", true, false, 832},
                                           RoadCase{"lodgehome_monthly_reading", true, true, 832}),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// Typing a paid-up-to date on the open bill of a daily stay charges the days from where the house
// is paid to (01-20), not from the reading date (01-31), and never a negative rent.
TEST_F(DailyStay, ADateTypedOnTheBillChargesTheDaysFromWhereTheHouseIsPaidTo) {
  struct Case {
    const char* typed;
    double rent;
  };
  const Case cases[] = {
      {"2024-02-10", 2100},  // 21 days
      {"2024-01-25", 500},   // 5 days
      {"2024-01-20", 0},     // the house's own date: no day
      {"2024-01-15", 0},     // before it: nothing, never a refund through the rent
  };
  for (bool home : {false, true}) {
    asProgram(home);
    conn().execute("delete from cb");
    const qlonglong id = makeBill(true);
    ASSERT_NE(id, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (home ? " lodgehome" : " lodgedesk"));
      db::Query row(&conn());
      row.open(QStringLiteral("select * from cb where id=%1").arg(id));
      row.edit();
      row.setValue("zjyxq", c.typed);
      EXPECT_EQ(bill::ChangePaymentType(row, billSettings(home)), QString());
      EXPECT_EQ(row.asMoney("fwzj"), yuan(c.rent));
      EXPECT_EQ(row.asDate("zjyxq").toString(Qt::ISODate), QString(c.typed));
      EXPECT_EQ(row.asMoney("ysje"), yuan(c.rent + 134));
      row.cancel();
    }
  }
}

}  // namespace
