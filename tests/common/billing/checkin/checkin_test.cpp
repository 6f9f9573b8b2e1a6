#include <gtest/gtest.h>

#include <functional>

#include "billing_support.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/clients/client_records.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/road_steps.h"
#include "support/test_data.h"
#include "support/test_support.h"

using testdata::u;

#include "checkin_rows.h"

using namespace checkinrows;

namespace {

// An ended stay of house 1#101, 张三's.
testdata::Tenancy endedStayOfHouse7() {
  testdata::Tenancy ended;
  ended.houseId = 7;
  ended.houseCode = QStringLiteral("1#101");
  ended.clientId = 21;
  ended.active = false;
  return ended;
}

class Checkin : public ::testing::Test {
 public:
  Checkin() {
    setToday(QDate(2024, 5, 17));
    auto c = testdata::freshDb();
    vacantHouse(*c);
    attach(dm, std::move(c));
  }
  ~Checkin() override { Clock::reset(); }
  static void setToday(const QDate& d) { Clock::setFixed(QDateTime(d, QTime(10, 0))); }

  db::Connection& conn() { return *dm.connection(); }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  qlonglong count(const QString& sql) { return conn().scalar(sql).toLongLong(); }
  void pickClient(db::Query& row) {
    row.setValue("kh_id", 21);
    row.setValue("zkhname", u("张三"));
    row.setValue("lxdh", QStringLiteral("13911112222"));
    row.setValue("sfzh", QStringLiteral("110101199001011234"));
  }
  // Opens the check-in of house 7 and picks the client.
  void open(db::Query& row) {
    ASSERT_EQ(checkin::NewCheckinRow(dm, row, "7"), QString());
    pickClient(row);
  }
  void expectNothingWritten(const std::string& what) {
    EXPECT_EQ(count("select count(*) from client_into"), 0) << what;
    EXPECT_EQ(count("select count(*) from log1"), 0) << what;
    EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False")) << what;
    EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("-40")) << what;
    EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and expand8=7"), 0) << what;
  }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  db::Query row;
};

TEST_F(Checkin, NewRowStartsFromTheHouseAndItsLastCheckout) {
  open(row);
  EXPECT_EQ(row.state(), db::Query::State::Insert);
  EXPECT_EQ(row.asString("fw_code"), QString("1#101"));
  EXPECT_EQ(row.asString("fwcode"), QString("N-101"));
  EXPECT_EQ(row.asString("glc"), u("一区"));
  EXPECT_EQ(row.asInt("bm_id"), 3);
  EXPECT_EQ(row.asString("hth"), row.asString("id"));
  EXPECT_EQ(row.asDate("startdate"), QDate(2024, 5, 17));
  EXPECT_EQ(row.asDate("enddate"), QDate(2025, 5, 16));
  EXPECT_EQ(row.asString("jfdate"), QString("16"));
  EXPECT_EQ(row.asInt("tq_ts"), 5);
  EXPECT_EQ(row.asInt("jznum"), 1);
  // The latest check-out's readings, not the earlier one's.
  EXPECT_EQ(row.asFloat("rs"), 7.0);
  EXPECT_EQ(row.asFloat("ls"), 120.0);
  EXPECT_EQ(row.asFloat("df"), 1500.0);
  EXPECT_EQ(row.asFloat("mq"), 3.0);
  EXPECT_EQ(row.asMoney("sbyj"), Money::fromYuan(2000));
  EXPECT_EQ(row.asMoney("yj1"), Money::fromYuan(1500));
  EXPECT_EQ(row.asMoney("fwzj"), Money::fromYuan(1000));
  // Nothing but the id reached the file.
  EXPECT_EQ(count("select count(*) from client_into"), 0);
}

// Two check-outs of one day (a record added by hand for it, then the stay's own, which left the
// meters further on): the new stay starts from the one entered last, not from whichever the sort
// gives first, else its first bill charges the units the last stay already paid for again.
TEST_F(Checkin, OfTwoCheckoutsOfOneDayTheOneEnteredLastGivesTheReadings) {
  testdata::addCheckout(conn(), 7, QStringLiteral("1#101"),
                        {{"tfdate", QDate(2024, 5, 10)}, {"rskd", 0.0}, {"lskd", 0.0}, {"dbkd", 0.0}, {"mqkd", 0.0}});
  testdata::addCheckout(conn(), 7, QStringLiteral("1#101"),
                        {{"tfdate", QDate(2024, 5, 10)}, {"rskd", 9.0}, {"lskd", 130.0}, {"dbkd", 1610.0}, {"mqkd", 4.0}});
  open(row);
  EXPECT_EQ(row.asFloat("rs"), 9.0);
  EXPECT_EQ(row.asFloat("ls"), 130.0);
  EXPECT_EQ(row.asFloat("df"), 1610.0);
  EXPECT_EQ(row.asFloat("mq"), 4.0);
}

// A former tenant, made not current by his check-out, who moves in again is a current client: the
// client list shows everyone who lives in a house. Both programs' check-in.
TEST_F(Checkin, AReturningTenantIsACurrentClientAgain) {
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    SCOPED_TRACE(product == ProductKind::Home ? "lodgehome" : "lodgedesk");
    conn().execute("delete from client_into");
    conn().execute("update baseinfo set expand10=false,yskye=0,zjyxq=null where id=7");
    conn().execute("update baseinfo set istrue=false,js_date='2024-04-30',expand8=0,zdb='',js_man='' where id=21");
    const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(product);
    ASSERT_EQ(checkin::NewCheckinRow(dm, row, "7", policy), QString());
    pickClient(row);
    const checkin::SaveResult r = checkin::SaveCheckin(dm, row, policy);
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(testdata::column(conn(), clients::ActiveClientsSql(), "name"), QStringList{u("张三")});
    EXPECT_EQ(text("select zdb from baseinfo where id=21"), QString("1#101"));
    EXPECT_EQ(text("select js_date from baseinfo where id=21"), QString());
  }
}

TEST_F(Checkin, ContractDefaults) {
  struct Case {
    QDate start;
    const char* defaultDay;
    const char* settleDay;
    QDate end;
  } cases[] = {
      {QDate(2024, 5, 1), "-1", "0", QDate(2025, 4, 30)},
      {QDate(2024, 5, 30), "-1", "0", QDate(2025, 5, 29)},
      {QDate(2024, 5, 31), "-1", "0", QDate(2025, 5, 30)},
      {QDate(2024, 5, 17), "-1", "16", QDate(2025, 5, 16)},
      {QDate(2024, 5, 17), "", "16", QDate(2025, 5, 16)},
      {QDate(2024, 5, 17), "5", "5", QDate(2025, 5, 16)},
      {QDate(2024, 2, 29), "-1", "28", QDate(2025, 2, 27)},
  };
  for (const Case& c : cases) {
    const QString name = c.start.toString(Qt::ISODate) + " default " + c.defaultDay;
    EXPECT_EQ(checkin::SettleDayFor(c.start, QString::fromLatin1(c.defaultDay)), QString(c.settleDay)) << name.toStdString();
    EXPECT_EQ(checkin::DefaultEndDate(c.start), c.end) << name.toStdString();
  }
}

// The save over payment types and settlement days: what the tenancy, the house, the client and
// the audit row hold afterwards.
TEST_F(Checkin, SaveLetsTheHouseLinksTheClientAndPostsTheTenancy) {
  struct Case {
    const char* name;
    QDate today;
    const char* defaultDay;
    const char* cycle;
    double rent;  // typed before the cycle is left; 0 keeps the house's
    const char* settleDay;
    QDate paidTo, settleDate, enddate;
    double firstRent, tv, due;
    int days;
  } cases[] = {
      // 17th: settles on the 16th, the rest of May and 16 days of June.
      {"monthly", QDate(2024, 5, 17), "-1", "月交租", 0, "16", QDate(2024, 6, 16), QDate(2024, 6, 16),
       QDate(2025, 5, 16), 1000, 30, 3030, 31},
      {"quarterly", QDate(2024, 5, 17), "-1", "季度交租", 0, "16", QDate(2024, 8, 16), QDate(2024, 6, 16),
       QDate(2025, 5, 16), 3000, 90, 5090, 31},
      // The last day of the month settles at month end.
      {"monthly month end", QDate(2024, 5, 31), "-1", "月交租", 0, "0", QDate(2024, 6, 30), QDate(2024, 6, 30),
       QDate(2025, 5, 30), 1000, 30, 3030, 31},
      {"yearly from the 1st", QDate(2024, 5, 1), "-1", "年交租", 0, "0", QDate(2025, 4, 30), QDate(2024, 5, 31),
       QDate(2025, 4, 30), 12000, 360, 14360, 31},
      // The default settlement day wins over the start day: 20 days of a 31-day month.
      {"half-yearly default day", QDate(2024, 5, 17), "5", "半年交租", 0, "5", QDate(2024, 11, 5),
       QDate(2024, 6, 5), QDate(2025, 5, 16), 5645.16, 169.35, 7814.51, 20},
      // Daily: paid to the end, which is the start; one day's rent, one month of fees.
      {"daily", QDate(2024, 5, 17), "-1", "按天交租", 80, "0", QDate(2024, 5, 17), QDate(2024, 5, 31),
       QDate(2024, 5, 17), 80, 30, 2110, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setToday(k.today);
    conn().execute("delete from client_into");
    conn().execute("delete from log1");
    conn().execute("update baseinfo set expand10=false,yskye=-40,zjyxq=null,tp='预定' where id=7");
    conn().execute("update baseinfo set expand8=0,zdb='',js_man='' where id=21");
    conn().execute("delete from maxvalue where tablename='client_into'");
    dm.settings.DefaultSettleDay = QString::fromLatin1(k.defaultDay);

    open(row);
    if (k.rent != 0) row.setValue("fwzj", k.rent);
    row.setValue("jzlx", u(k.cycle));
    ASSERT_EQ(checkin::CycleChanged(dm, row), QString());
    const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(r.docNumber, QString("Rzd0000001"));

    db::Query t(&conn());
    t.open("select * from client_into");
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.asString("dj_h"), QString("Rzd0000001"));
    EXPECT_EQ(t.asString("hth"), t.asString("id"));
    EXPECT_TRUE(t.asBool("istrue"));
    EXPECT_EQ(t.asString("jzlx"), u(k.cycle));
    EXPECT_EQ(t.asString("jzlx_old"), u(k.cycle));
    EXPECT_EQ(t.asString("jfdate"), QString(k.settleDay));
    EXPECT_EQ(t.asString("jfdate_old"), QString(k.settleDay));
    EXPECT_EQ(t.asDate("enddate_old"), k.enddate);
    EXPECT_EQ(t.asDate("startdate"), k.today);
    EXPECT_EQ(t.asDate("cs_cb_date"), k.today);
    EXPECT_EQ(t.asDate("enddate"), k.enddate);
    EXPECT_EQ(t.asDate("zjyxq_zx"), k.paidTo);
    EXPECT_EQ(t.asDate("zjyxq"), k.paidTo);
    EXPECT_EQ(t.asDate("zjyxq_sd"), k.settleDate);
    EXPECT_EQ(t.asMoney("yjfy"), Money::fromYuan(k.firstRent));
    EXPECT_EQ(t.asMoney("rzds"), Money::fromYuan(k.tv));
    EXPECT_EQ(t.asInt("rzfzts"), k.days);
    EXPECT_EQ(t.asMoney("ysje"), Money::fromYuan(k.due));
    EXPECT_EQ(t.asMoney("hj"), Money::fromYuan(k.due));
    EXPECT_EQ(t.asMoney("yskye"), Money());
    EXPECT_EQ(t.asString("zkhname"), u("张三"));
    EXPECT_EQ(t.asInt("kh_id"), 21);
    EXPECT_EQ(t.asInt("kh_id1"), 0);
    EXPECT_EQ(t.asString("kdr"), u("王五"));
    EXPECT_EQ(t.asString("oprname"), u("王五"));
    EXPECT_FALSE(t.asString("dxze").isEmpty());

    db::Query h(&conn());
    h.open("select * from baseinfo where id=7");
    EXPECT_TRUE(h.asBool("expand10"));
    EXPECT_EQ(h.asMoney("expand5"), Money::fromYuan(k.rent != 0 ? k.rent : 1000));
    EXPECT_EQ(h.asDate("zjyxq"), k.paidTo);
    EXPECT_EQ(h.asDate("zjyxq_sd"), k.settleDate);
    EXPECT_EQ(h.asInt("tq_ts"), 5);
    EXPECT_EQ(h.asMoney("yj1"), Money::fromYuan(1500));
    EXPECT_EQ(h.asMoney("yj2"), Money::fromYuan(500));
    EXPECT_EQ(h.asMoney("expand4"), Money::fromYuan(2000)) << "the deposit total is their sum";
    EXPECT_EQ(h.asMoney("yskye"), Money());
    EXPECT_EQ(h.asString("tp"), QString());

    db::Query cl(&conn());
    cl.open("select * from baseinfo where id=21");
    EXPECT_EQ(cl.asInt("expand8"), 7);
    EXPECT_EQ(cl.asDate("zjyxq"), k.today);
    EXPECT_EQ(cl.asString("zdb"), QString("1#101"));
    EXPECT_EQ(cl.asString("js_man"), QString("1#101"));
    EXPECT_EQ(cl.asString("expand6"), u("幸福路8号"));

    db::Query log(&conn());
    log.open("select * from log1");
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.asString("fw_code"), QString("1#101"));
    EXPECT_EQ(log.asString("zkhname"), u("张三"));
    EXPECT_EQ(log.asString("czr"), u("王五"));
    EXPECT_EQ(log.asString("dz"), u("入住登记"));
    EXPECT_EQ(log.asString("gn"), u("房屋信息"));
  }
}

// The deposit total is the four deposits' sum from the opening on, whatever the house's own
// total says, and the amounts due and received hold it.
// The first period is paid until where its rent was charged to: a cycle of several months that
// starts before its settlement day is charged the part month and n-1 whole months.
TEST_F(Checkin, TheFirstPeriodIsPaidUntilWhereItsRentWasCharged) {
  struct Case {
    ProductKind product;
    const char* cycle;
    QDate start;
    const char* settleDay;
    QDate paidTo;
  } cases[] = {
      {ProductKind::Desk, "季度交租", QDate(2025, 3, 10), "15", QDate(2025, 5, 15)},
      {ProductKind::Home, "季度交租", QDate(2025, 3, 10), "15", QDate(2025, 5, 15)},
      {ProductKind::Home, "双月交租", QDate(2025, 3, 10), "15", QDate(2025, 4, 15)},
      {ProductKind::Desk, "半年交租", QDate(2025, 3, 1), "5", QDate(2025, 8, 5)},
      {ProductKind::Home, "年交租", QDate(2024, 2, 10), "31", QDate(2025, 1, 31)},
      {ProductKind::Desk, "50年交租", QDate(2024, 6, 1), "12", QDate(2074, 5, 12)},
      // A settlement day beyond the start month counts as its last day, as the charges count it.
      {ProductKind::Desk, "季度交租", QDate(2025, 2, 27), "31", QDate(2025, 4, 30)},
      {ProductKind::Desk, "季度交租", QDate(2025, 2, 28), "31", QDate(2025, 5, 31)},
      // On or after the settlement day, at month end and for 月交租: a whole first month.
      {ProductKind::Desk, "季度交租", QDate(2025, 3, 20), "15", QDate(2025, 6, 15)},
      {ProductKind::Home, "季度交租", QDate(2025, 3, 15), "15", QDate(2025, 6, 15)},
      {ProductKind::Desk, "季度交租", QDate(2025, 3, 10), "0", QDate(2025, 5, 31)},
      {ProductKind::Home, "半年交租", QDate(2025, 1, 10), "00", QDate(2025, 7, 31)},
      {ProductKind::Desk, "月交租", QDate(2025, 3, 10), "15", QDate(2025, 3, 15)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.cycle) + " " + k.start.toString(Qt::ISODate).toStdString() + " day " + k.settleDay);
    setToday(k.start);
    const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(k.product);
    ASSERT_EQ(checkin::NewCheckinRow(dm, row, "7", policy), QString());
    row.setValue("fwzj", 3000);
    row.setValue("jfdate", QString::fromLatin1(k.settleDay));
    row.setValue("jzlx", u(k.cycle));
    ASSERT_EQ(checkin::CycleChanged(dm, row, policy), QString());
    EXPECT_EQ(row.asDate("zjyxq"), k.paidTo);
    EXPECT_EQ(row.asDate("zjyxq_zx"), k.paidTo);
    // A date edit runs the same step.
    row.setValue("zjyxq", QVariant());
    ASSERT_EQ(checkin::ComputeDatesAndCharges(dm, row, policy), QString());
    EXPECT_EQ(row.asDate("zjyxq"), k.paidTo);
    if (k.start == QDate(2025, 3, 10) && QString(k.settleDay) == "15" && QString(k.cycle) == u("季度交租"))
      EXPECT_EQ(row.asMoney("yjfy"), Money::fromYuan(6580.65));  // 2 months and 6 days of 31
    row.cancel();
  }
}

// Every month a check-in charges is a month paid, in both programs: settlement day "00" is paid
// until the end of the month n months on and charged the rest of the start month and n whole
// months; "月交租" from a short month's last day with a settlement day beyond it is charged a whole
// month and paid until that day of the next month.
TEST_F(Checkin, FirstRentAndPaidUntilDateCoverTheSameDays) {
  struct Case {
    const char* cycle;
    QDate start;
    const char* settleDay;
    double rent;  // yjfy at 3000 a month
    QDate paidTo;
  } cases[] = {
      {"月交租", QDate(2023, 1, 1), "00", 6000, QDate(2023, 2, 28)},
      {"月交租", QDate(2023, 1, 31), "00", 3096.77, QDate(2023, 2, 28)},
      {"季度交租", QDate(2023, 1, 1), "00", 12000, QDate(2023, 4, 30)},
      {"半年交租", QDate(2023, 1, 1), "00", 21000, QDate(2023, 7, 31)},
      {"年交租", QDate(2023, 1, 31), "00", 36096.77, QDate(2024, 1, 31)},
      {"月交租", QDate(2023, 2, 28), "29", 3000, QDate(2023, 3, 29)},
      {"月交租", QDate(2023, 2, 28), "30", 3000, QDate(2023, 3, 30)},
      {"月交租", QDate(2023, 2, 28), "31", 3000, QDate(2023, 3, 31)},
      {"月交租", QDate(2024, 2, 29), "30", 3000, QDate(2024, 3, 30)},
      {"月交租", QDate(2023, 2, 28), "0", 3000, QDate(2023, 3, 31)},
  };
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome " : "lodgedesk ") + k.cycle + " " +
                   k.start.toString(Qt::ISODate).toStdString() + " day " + k.settleDay);
      setToday(k.start);
      const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(product);
      ASSERT_EQ(checkin::NewCheckinRow(dm, row, "7", policy), QString());
      row.setValue("fwzj", 3000);
      row.setValue("jfdate", QString::fromLatin1(k.settleDay));
      row.setValue("jzlx", u(k.cycle));
      ASSERT_EQ(checkin::CycleChanged(dm, row, policy), QString());
      EXPECT_EQ(row.asMoney("yjfy"), Money::fromYuan(k.rent));
      EXPECT_EQ(row.asDate("zjyxq"), k.paidTo);
      EXPECT_EQ(row.asDate("zjyxq_zx"), k.paidTo);
      row.cancel();
    }
  }
}

// Settlement day "0" from the last day of a month takes the month's length as the settlement day:
// the start day is the settlement day, so the first month is charged whole and n-1 more, and the
// tenancy is paid until the end of the n-th month on, as "31" from the same day is.
// The window proposes "0" for a start on the 30th or 31st. Starts on other days keep their dates.
TEST_F(Checkin, SettlementDayZeroFromAMonthsLastDayIsPaidUntilWhatWasCharged) {
  struct Case {
    const char* cycle;
    QDate start;
    const char* settleDay;  // nullptr: the day the window proposes
    double rent;            // yjfy at 3000 a month; < 0: not checked
    QDate paidTo;
  } cases[] = {
      {"季度交租", QDate(2024, 4, 30), nullptr, 9000, QDate(2024, 7, 31)},
      {"季度交租", QDate(2024, 1, 31), "0", 9000, QDate(2024, 4, 30)},
      {"双月交租", QDate(2024, 1, 31), "0", 6000, QDate(2024, 3, 31)},
      {"半年交租", QDate(2025, 2, 28), "0", 18000, QDate(2025, 8, 31)},
      {"年交租", QDate(2024, 2, 29), "0", 36000, QDate(2025, 2, 28)},
      // "31" from the same starts: charged the same, paid until the same dates.
      {"季度交租", QDate(2024, 4, 30), "31", 9000, QDate(2024, 7, 31)},
      {"季度交租", QDate(2024, 1, 31), "31", 9000, QDate(2024, 4, 30)},
      {"双月交租", QDate(2024, 1, 31), "31", 6000, QDate(2024, 3, 31)},
      {"半年交租", QDate(2025, 2, 28), "31", 18000, QDate(2025, 8, 31)},
      {"年交租", QDate(2024, 2, 29), "31", 36000, QDate(2025, 2, 28)},
      // 月交租 with "0" was right already: a whole month, paid until the next month's end.
      {"月交租", QDate(2024, 1, 31), "0", 3000, QDate(2024, 2, 29)},
      // Not the month's last day: the part month up to its end and n-1 more, as before.
      {"季度交租", QDate(2024, 1, 30), "0", -1, QDate(2024, 3, 31)},
      {"季度交租", QDate(2024, 4, 1), nullptr, 9000, QDate(2024, 6, 30)},
  };
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome " : "lodgedesk ") + k.cycle + " " +
                   k.start.toString(Qt::ISODate).toStdString() + " day " + (k.settleDay ? k.settleDay : "proposed"));
      setToday(k.start);
      const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(product);
      ASSERT_EQ(checkin::NewCheckinRow(dm, row, "7", policy), QString());
      if (k.settleDay)
        row.setValue("jfdate", QString::fromLatin1(k.settleDay));
      else
        EXPECT_EQ(row.asString("jfdate"), QString("0"));
      row.setValue("fwzj", 3000);
      row.setValue("jzlx", u(k.cycle));
      ASSERT_EQ(checkin::CycleChanged(dm, row, policy), QString());
      if (k.rent >= 0) EXPECT_EQ(row.asMoney("yjfy"), Money::fromYuan(k.rent));
      EXPECT_EQ(row.asDate("zjyxq").toString(Qt::ISODate), k.paidTo.toString(Qt::ISODate));
      EXPECT_EQ(row.asDate("zjyxq_zx").toString(Qt::ISODate), k.paidTo.toString(Qt::ISODate));
      row.cancel();
    }
  }
}

// With fee validity per item the check-in charges the TV and other fee of the first period and
// the bills charge them from its end: over the check-in and the bills after it each month of
// each fee is charged once (TV 30, other 20 a month).
TEST_F(Checkin, WithFeeValidityPerItemEachMonthOfAFeeIsChargedOnce) {
  struct Case {
    const char* cycle;
    QDate start;
    const char* settleDay;
    int bills;
    int monthsBilled;  // the months the bills move the paid-up-to date over
  } cases[] = {
      {"月交租", QDate(2024, 1, 20), "10", 4, 4},
      {"季度交租", QDate(2024, 1, 20), "10", 2, 6},
      {"月交租", QDate(2024, 2, 10), "0", 3, 3},
  };
  dm.settings.FeeValidityPerItem = "1";
  dm.state.RightSettleCharges = true;
  conn().execute("update baseinfo set expand14=20,z1=0,z2=0,z3=0,z4=0,rssh=0,lssh=0,dbsh=0,mqsh=0 where id=7");
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.cycle) + " " + k.start.toString(Qt::ISODate).toStdString());
    conn().execute("delete from client_into");
    conn().execute("delete from cb");
    conn().execute("update baseinfo set expand10=false,yskye=0,zjyxq=null where id=7");
    setToday(k.start);
    open(row);
    row.setValue("jfdate", QString::fromLatin1(k.settleDay));
    row.setValue("jzlx", u(k.cycle));
    ASSERT_EQ(checkin::CycleChanged(dm, row), QString());
    const checkin::SaveResult saved = checkin::SaveCheckin(dm, row);
    ASSERT_TRUE(saved.saved) << saved.message.toStdString();
    Money tv = Money::fromText(text("select rzds from client_into"));
    Money other = Money::fromText(text("select rzqt from client_into"));
    const Money firstTv = tv, firstOther = other;
    for (int n = 0; n < k.bills; ++n) {
      setToday(QDate::fromString(text("select zjyxq from baseinfo where id=7"), Qt::ISODate));
      const bill::SettleResult r = roadsteps::settle(dm, "1#101", 120 + n, 1500 + n);
      ASSERT_TRUE(r.posted) << r.message.toStdString();
      db::Query b(&conn());
      b.open(QStringLiteral("select * from cb where id=%1").arg(r.billId));
      tv += b.asMoney("dsf");
      other += b.asMoney("swf");
      ASSERT_TRUE(roadsteps::pay(dm, r.billId, b.asMoney("ssje")).paid);
    }
    EXPECT_EQ(tv, firstTv + Money::fromYuan(30) * k.monthsBilled);
    EXPECT_EQ(other, firstOther + Money::fromYuan(20) * k.monthsBilled);
  }
}

TEST_F(Checkin, TheOpeningTotalsHoldTheDepositsOfTheHouse) {
  testdata::updateRow(conn(), "baseinfo", 7, {{"expand4", "0"}, {"yj1", 1200}, {"yj2", 0}});
  open(row);
  EXPECT_EQ(row.asMoney("sbyj"), Money::fromYuan(1200));
  // Deposit 1200, first rent 1000, TV 30.
  EXPECT_EQ(row.asMoney("ysje"), Money::fromYuan(2230));
  EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(2230));
  // A change of the cycle computes the charges again with the deposits.
  row.setValue("jzlx", u("季度交租"));
  ASSERT_EQ(checkin::CycleChanged(dm, row), QString());
  EXPECT_EQ(row.asMoney("sbyj"), Money::fromYuan(1200));
  EXPECT_GT(row.asMoney("ysje"), Money::fromYuan(3000 + 1200));
  const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(text("select sbyj from client_into"), QString("1200"));
  // The house's deposit total beside its deposits says the same.
  EXPECT_EQ(text("select yj1 from baseinfo where id=7"), QString("1200"));
  EXPECT_EQ(text("select expand4 from baseinfo where id=7"), QString("1200"));
}

TEST_F(Checkin, TotalsFollowTheChargeMode) {
  open(row);
  row.setValue("yj1", 1000);
  row.setValue("yj3", 200.5);
  row.setValue("rzqt", 10);
  checkin::CheckinSettings s = checkin::CheckinSettings::from(dm.settings);
  checkin::ComputeTotals(row, s);
  // Deposits 1000 + 500 + 200.5, first rent 1000, TV 30, other 10.
  EXPECT_EQ(row.asMoney("sbyj"), Money::fromYuan(1700.5));
  EXPECT_EQ(row.asMoney("ysje"), Money::fromYuan(2740.5));
  EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(2740.5));
  EXPECT_EQ(row.asMoney("yskye"), Money());
  // A lower amount received leaves the rest owed; a later change of the charges resets it.
  row.setValue("hj", 2000);
  checkin::ReceivedChanged(row);
  EXPECT_EQ(row.asMoney("yskye"), Money::fromYuan(740.5));
  s.roundToYuan = true;
  checkin::ComputeTotals(row, s);
  // 2740.5 + 0.01 rounds up to the next yuan.
  EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(2741));
  EXPECT_EQ(row.asMoney("yskye"), Money());
  s.chargeLater = true;
  checkin::ComputeTotals(row, s);
  EXPECT_EQ(row.asMoney("hj"), Money());
  EXPECT_EQ(row.asMoney("yskye"), Money::fromYuan(2741));
}

// Charge mode "0": the check-in owes everything, the house carries it, and the later payment
// takes it off the house as well as the tenancy.
TEST_F(Checkin, DeferredPaymentLowersTheHouseBalance) {
  dm.settings.CheckinChargeMode = QStringLiteral("0");
  open(row);
  row.setValue("hj", 3030);  // typed, but the mode owes the whole amount
  checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm.settings));
  const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(text("select hj from client_into"), QString("0"));
  EXPECT_EQ(text("select yskye from client_into"), QString("3030"));
  EXPECT_EQ(text("select dxze from client_into"), u("叁仟零叁拾元整"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("3030"));

  db::Query unpaid(&conn());
  unpaid.open(checkin::UnpaidCheckinsSql());
  ASSERT_EQ(unpaid.recordCount(), 1);

  // Without the right nothing is posted.
  dm.state.RightDataOperation = false;
  checkin::BeginDeferredPayment(unpaid);
  EXPECT_FALSE(checkin::SaveDeferredPayment(dm, unpaid).saved);
  EXPECT_EQ(unpaid.state(), db::Query::State::Browse);
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("3030"));

  // 3000 of 3030 paid: 30 stays owed on the tenancy and on the house.
  dm.state.RightDataOperation = true;
  checkin::BeginDeferredPayment(unpaid);
  EXPECT_EQ(unpaid.asMoney("hj"), Money::fromYuan(3030));
  EXPECT_EQ(unpaid.asMoney("yskye"), Money());
  unpaid.setValue("hj", 3000);
  checkin::ReceivedChanged(unpaid);
  unpaid.setValue("kdrq", QDate(2024, 5, 20));
  ASSERT_TRUE(checkin::SaveDeferredPayment(dm, unpaid).saved);
  EXPECT_EQ(text("select hj from client_into"), QString("3000"));
  EXPECT_EQ(text("select yskye from client_into"), QString("30"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("30"));
  unpaid.open(checkin::UnpaidCheckinsSql());
  EXPECT_TRUE(unpaid.isEmpty());
}

// The finance clerk takes the deferred payment of the check-in as the unpaid list showed it (3030
// owed) while another operator, on a connection of their own to the file, changed or ended it:
// nothing is taken, the clerk's edit is dropped, and what is owed stays owed on the tenancy and
// the house.
TEST_F(Checkin, DeferredPaymentOnlyOnTheCheckinAsListed) {
  struct Case {
    const char* name;
    std::function<void(TDM&)> meanwhile;
    const char* message;  // empty: taken
    const char* after;    // hj/yskye/istrue of the tenancy
    const char* house;    // the house's balance
  };
  const Case cases[] = {
      {"nothing", [](TDM&) {}, "", "3030/0/True", "0"},
      {"a deposit of 100 added",
       [](TDM& other) {
         db::Query records(other.connection());
         records.open(checkin::RecordsSql("1#101", "", "", false, QString(), other.state.Product));
         records.edit();
         records.setValue("yj4", 100);
         checkin::ComputeCorrectionTotals(records, false);
         const checkin::SaveResult r =
             checkin::SaveCorrection(other, records, checkin::CheckinPolicy::forProduct(other.state.Product));
         ASSERT_TRUE(r.saved) << r.message.toStdString();
       },
       "该记录已被其他操作员修改，请刷新后再试!", "0/3130/True", "3130"},
      {"checked out", [](TDM& other) { other.connection()->execute("update client_into set istrue=false"); },
       "该入住已经结束,不能再收取入住费用,请刷新后再试!", "0/3030/False", "3030"},
  };
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome " : "lodgedesk ") << c.name);
      testdata::SharedFile file;
      vacantHouse(file.setup());
      TDM clerk, other;
      for (TDM* t : {&clerk, &other}) {
        attach(*t, file.connect());
        t->state.Product = product;
        t->settings.CheckinChargeMode = QStringLiteral("0");
      }
      const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(product);
      db::Query stay;
      ASSERT_EQ(checkin::NewCheckinRow(other, stay, "7", policy), QString());
      pickClient(stay);
      ASSERT_TRUE(checkin::SaveCheckin(other, stay, policy).saved);

      db::Query unpaid(clerk.connection());
      unpaid.open(checkin::UnpaidCheckinsSql());
      ASSERT_EQ(unpaid.recordCount(), 1);
      ASSERT_EQ(unpaid.asMoney("yskye"), Money::fromYuan(3030));
      c.meanwhile(other);
      checkin::BeginDeferredPayment(unpaid);
      const checkin::SaveResult r = checkin::SaveDeferredPayment(clerk, unpaid);
      EXPECT_EQ(r.saved, !*c.message);
      EXPECT_EQ(r.message, u(c.message));
      EXPECT_EQ(unpaid.state(), db::Query::State::Browse);
      db::Connection& data = file.setup();
      EXPECT_EQ(testdata::rowText(data, "select hj,yskye,istrue from client_into"), c.after);
      EXPECT_EQ(testdata::text(data, "select yskye from baseinfo where id=7"), QString(c.house));
    }
  }
}

TEST_F(Checkin, RefusedOrFailedSavesWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(Checkin&, db::Query&)> setup;
    const char* message;
  } cases[] = {
      {"no right", [](Checkin& t, db::Query&) { t.dm.state.RightDataOperation = false; },
       "你没数据操作权力，不能操作数据！"},
      {"no client", [](Checkin&, db::Query& r) { r.setValue("zkhname", QString()); }, "客户名称不能为空!"},
      {"no cycle", [](Checkin&, db::Query& r) { r.setValue("jzlx", QString()); }, "收费类型不能为空!"},
      {"no settlement day", [](Checkin&, db::Query& r) { r.setValue("jfdate", QVariant()); }, "收费时间不能为空!"},
      {"start after end", [](Checkin&, db::Query& r) { r.setValue("enddate", QDate(2024, 5, 1)); },
       "开始日期不能大于结束日期"},
      // The audit row cannot be written: the house and the client updates go back too.
      {"failing post", [](Checkin& t, db::Query&) { t.conn().executeNative("drop table log1"); }, "入住信息没有保存"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.state.RightDataOperation = true;
    open(row);
    c.setup(*this, row);
    const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.message.startsWith(u(c.message))) << r.message.toStdString();
    EXPECT_EQ(row.state(), db::Query::State::Insert);
    if (std::string(c.name) == "failing post") {
      EXPECT_EQ(count("select count(*) from client_into"), 0);
      EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False"));
      EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("-40"));
      EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and expand8=7"), 0);
    } else {
      expectNothingWritten(c.name);
    }
  }
}

// Two operators open the check-in of the same vacant house on two connections to one file: the
// second save is refused inside its transaction.
TEST_F(Checkin, SecondCheckinOfOneHouseIsRefused) {
  testsupport::TempInstall dir;
  const QString file = dir.file("fw.db");
  {
    auto c = db::Connection::openOrCreate(file);
    ASSERT_TRUE(c);
    vacantHouse(*c);
    testdata::addClient(*c, testdata::Client{u("李四"), QString(), QString(), QString(), true}, {{"id", 22}});
  }
  TDM first, second;
  attach(first, db::Connection::open(file));
  attach(second, db::Connection::open(file));
  second.state.OperatorName = u("赵六");
  db::Query a, b;
  ASSERT_EQ(checkin::NewCheckinRow(first, a, "7"), QString());
  ASSERT_EQ(checkin::NewCheckinRow(second, b, "7"), QString());
  pickClient(a);
  b.setValue("kh_id", 22);
  b.setValue("zkhname", u("李四"));

  ASSERT_TRUE(checkin::SaveCheckin(first, a).saved);
  const checkin::SaveResult r = checkin::SaveCheckin(second, b);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message, u("1#101房号已出租,不能再入住!"));
  db::Connection& c = *second.connection();
  EXPECT_EQ(testdata::column(c, "select zkhname from client_into", "zkhname"), QStringList{u("张三")});
  EXPECT_EQ(c.scalar("select count(*) from baseinfo where flag=2 and expand8=7").toLongLong(), 1);
  EXPECT_EQ(c.scalar("select count(*) from log1").toLongLong(), 1);
}

// A house's stays are told apart by their contract numbers: a check-in typed with the number an
// ended stay of the same house holds is refused, whatever the spaces around it; another house's
// number, a new one, or the row's own number are saved. An ended stay holding the row's own number
// refuses that too.
TEST_F(Checkin, AContractNumberAnotherStayOfTheHouseHoldsIsRefused) {
  const testdata::Tenancy ended = endedStayOfHouse7();
  testdata::addTenancy(conn(), ended, {{"hth", "HT-1"}});
  testdata::Tenancy elsewhere = ended;
  elsewhere.houseId = 8;
  elsewhere.houseCode = QStringLiteral("1#102");
  testdata::addTenancy(conn(), elsewhere, {{"hth", "HT-2"}});
  const qlonglong stays = count("select count(*) from client_into");
  struct Case {
    const char* typed;  // "": the box left as proposed, the row's own number
    const char* endedHolds;
    bool saved;
  } cases[] = {
      {"HT-1", "HT-1", false}, {" HT-1 ", "HT-1", false}, {"ht-1", "HT-1", false}, {"HT-2", "HT-1", true},
      {"HT-3", "HT-1", true},  {"", "HT-1", true},        {"", "own", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "', the ended stay holds " + c.endedHolds);
    conn().execute(QStringLiteral("delete from client_into where istrue=true"));
    conn().execute("delete from log1");
    conn().execute("update baseinfo set expand10=false,yskye=-40 where id=7");
    open(row);
    const QString own = row.asString("id");
    const QString held = QString::fromLatin1(c.endedHolds) == QLatin1String("own") ? own : QString::fromLatin1(c.endedHolds);
    conn().execute(QStringLiteral("update client_into set hth='%1' where fw_id=7 and istrue=false").arg(held));
    if (*c.typed) row.setValue("hth", QString::fromLatin1(c.typed));
    const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
    EXPECT_EQ(r.saved, c.saved) << r.message.toStdString();
    if (c.saved) {
      EXPECT_EQ(text("select hth from client_into where istrue=true and fw_id=7"), *c.typed ? QString(c.typed) : own);
      continue;
    }
    EXPECT_EQ(r.message, checkin::ContractTakenMessage(*c.typed ? QString(c.typed) : own));
    EXPECT_EQ(row.state(), db::Query::State::Insert);
    EXPECT_EQ(count("select count(*) from client_into"), stays);
    EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False"));
    EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("-40"));
    EXPECT_EQ(count("select count(*) from log1"), 0);
    row.cancel();
  }
}

// ---- Corrections and deletes ----

class Records : public Checkin {
 public:
  Records() {
    open(row);
    row.setValue("hj", 3000);
    checkin::ReceivedChanged(row);
    const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
    EXPECT_TRUE(r.saved) << r.message.toStdString();
    conn().execute("delete from log1");
    list.setConnection(&conn());
    list.open(checkin::RecordsSql("101", "", u("张"), false));
  }
  qlonglong addOpenBill() {
    testdata::Bill b;
    b.houseId = 7;
    b.houseCode = QStringLiteral("1#101");
    b.month = QStringLiteral("202406");
    return testdata::addBill(conn(), b, {{"istrue", true}});
  }
  db::Query list;
};

TEST_F(Records, SearchFindsCurrentHistoryAndDocumentNumber) {
  EXPECT_EQ(list.recordCount(), 1);
  list.open(checkin::RecordsSql("102", "", "", false));
  EXPECT_TRUE(list.isEmpty());
  list.open(checkin::RecordsSql("", "", "", true));
  EXPECT_TRUE(list.isEmpty());
  conn().execute("update client_into set istrue=false");
  list.open(checkin::RecordsSql("", "N-1", "", true));
  EXPECT_EQ(list.recordCount(), 1);
  // By number the tenancy shows whether current or ended, whatever the other boxes say.
  list.open(checkin::RecordsSql("999", "", "", false, "Rzd0000001"));
  EXPECT_EQ(list.recordCount(), 1);
}

TEST_F(Records, CorrectionMovesTheBalanceAndRelinksTheClients) {
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("30"));
  // Another client still linked to the house is unlinked; the tenant stays linked.
  testdata::addClient(conn(), testdata::Client{u("旧租户"), QString(), QString(), QString(), true}, {{"id", 23}, {"expand8", 7}});
  list.edit();
  list.setValue("hj", 2900);
  list.setValue("yj4", 100);
  list.setValue("tq_ts", QVariant());
  checkin::ComputeCorrectionTotals(list, false);
  // Due 3030 + 100 deposit; received 2900: 230 owed.
  EXPECT_EQ(list.asMoney("ysje"), Money::fromYuan(3130));
  EXPECT_EQ(list.asMoney("yskye"), Money::fromYuan(230));
  const checkin::SaveResult r = checkin::SaveCorrection(dm, list);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(text("select yskye from client_into"), QString("230"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("230"));
  EXPECT_EQ(text("select yj4 from baseinfo where id=7"), QString("100"));
  EXPECT_EQ(text("select tq_ts from baseinfo where id=7"), QString("5"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=23"), QString("0"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=21"), QString("7"));
  EXPECT_EQ(text("select dz from log1"), u("修改"));
  // The rent dates of the house are the contract's, not the correction's.
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-06-16"));
}

// A payment moved the stay's settlement day and contract end on. A correction that leaves those
// boxes keeps the check-in's own; one that changes them makes the typed ones the check-in's own.
TEST_F(Records, ACorrectionChangesTheCheckinsOwnTermsOnlyWhenTyped) {
  struct Case {
    const char* name;
    QVariant day, end;  // typed; null: the box left as shown
    const char* dayOwn;
    const char* endOwn;
  };
  const Case cases[] = {
      {"boxes left", QVariant(), QVariant(), "16", "2025-05-16"},
      {"both typed", 5, QDate(2026, 1, 31), "5", "2026-01-31"},
      {"only the day typed", 20, QVariant(), "20", "2025-05-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("update client_into set jfdate=0, enddate='2026-05-16', jfdate_old=16, enddate_old='2025-05-16'");
    list.reopen();
    list.edit();
    list.setValue("memo", u("改"));
    if (!c.day.isNull()) list.setValue("jfdate", c.day);
    if (!c.end.isNull()) list.setValue("enddate", c.end);
    const checkin::SaveResult r = checkin::SaveCorrection(dm, list);
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(text("select jfdate_old from client_into"), QString(c.dayOwn));
    EXPECT_EQ(text("select enddate_old from client_into"), QString(c.endOwn));
  }
}

// A correction that changes the contract number to one an ended stay of the house holds is
// refused; a number of its own is saved, and a number an older file already holds twice is kept
// by a correction of another box.
TEST_F(Records, ACorrectionKeepsTheContractNumbersOfTheHouseApart) {
  const testdata::Tenancy ended = endedStayOfHouse7();
  testdata::addTenancy(conn(), ended, {{"hth", "HT-1"}});
  struct Case {
    const char* stored;  // the current stay's number before the correction; "": as checked in
    const char* typed;   // "": the box left
    bool saved;
  } cases[] = {{"", "HT-1", false}, {"", " HT-1", false}, {"", "HT-9", true}, {"HT-1", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored '") + c.stored + "', typed '" + c.typed + "'");
    conn().execute("update client_into set hth=cstr(id) where istrue=true");
    if (*c.stored) conn().execute(QStringLiteral("update client_into set hth='%1' where istrue=true").arg(c.stored));
    const QString before = text("select hth from client_into where istrue=true");
    list.reopen();
    list.edit();
    list.setValue("memo", u("改"));
    if (*c.typed) list.setValue("hth", QString::fromLatin1(c.typed));
    const checkin::SaveResult r = checkin::SaveCorrection(dm, list);
    EXPECT_EQ(r.saved, c.saved) << r.message.toStdString();
    if (!r.saved) {
      EXPECT_EQ(r.message, checkin::ContractTakenMessage(QString::fromLatin1(c.typed)));
      list.cancel();
    }
    EXPECT_EQ(text("select hth from client_into where istrue=true"),
              c.saved && *c.typed ? QString::fromLatin1(c.typed) : before);
  }
}

// The current tenancy cannot be set ended by a correction in either program: the house would stay
// let without a tenancy that a check-out could end.
TEST_F(Records, TheCurrentTenancyIsNotEndedByACorrection) {
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    list.edit();
    list.setValue("istrue", false);
    const checkin::SaveResult r = checkin::SaveCorrection(dm, list, checkin::CheckinPolicy::forProduct(product));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, checkin::kCurrentTenancyEndsByCheckout);
    list.cancel();
    EXPECT_EQ(text("select istrue from client_into"), QString("True"));
    EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("True"));
    EXPECT_EQ(count("select count(*) from log1"), 0);
  }
}

// An ended stay of a vacant house ticked 有效 would be current on a house the check-out left vacant,
// without its tenant, balance or paid-until date: refused, nothing written.
TEST_F(Records, AnEndedTenancyIsNotMadeCurrentByACorrection) {
  conn().execute("update client_into set istrue=false");
  conn().execute("update baseinfo set expand10=false where id=7");
  list.open(checkin::RecordsSql("", "", "", true));
  ASSERT_EQ(list.recordCount(), 1);
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    list.edit();
    list.setValue("istrue", true);
    const checkin::SaveResult r = checkin::SaveCorrection(dm, list, checkin::CheckinPolicy::forProduct(product));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, checkin::kEndedTenancyStaysEnded);
    list.cancel();
    EXPECT_EQ(text("select istrue from client_into"), QString("False"));
    EXPECT_EQ(count("select count(*) from log1"), 0);
  }
}

// Correcting an ended tenancy found in the history touches neither the house nor its tenants.
TEST_F(Records, CorrectingAnEndedTenancyPostsTheRowOnly) {
  conn().execute("update client_into set istrue=false");
  testdata::updateRow(conn(), "baseinfo", 7, {{"tq_ts", 9}, {"yj1", 50}, {"yskye", 12}});
  testdata::addClient(conn(), testdata::Client{u("新租户"), QString(), QString(), QString(), true}, {{"id", 23}, {"expand8", 7}});
  conn().execute("update baseinfo set expand8=0 where id=21");
  list.open(checkin::RecordsSql("", "", "", true));
  ASSERT_EQ(list.recordCount(), 1);
  list.edit();
  list.setValue("memo", u("补记"));
  list.setValue("yj4", 100);
  list.setValue("hj", 2000);
  checkin::ComputeCorrectionTotals(list, false);
  const checkin::SaveResult r = checkin::SaveCorrection(dm, list);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(text("select memo from client_into"), u("补记"));
  EXPECT_EQ(text("select yj4 from client_into"), QString("100"));
  EXPECT_EQ(text("select tq_ts from baseinfo where id=7"), QString("9"));
  EXPECT_EQ(text("select yj1 from baseinfo where id=7"), QString("50"));
  EXPECT_EQ(text("select yj4 from baseinfo where id=7"), QString("0"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("12"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=23"), QString("7"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=21"), QString("0"));
  EXPECT_EQ(text("select dz from log1"), u("修改"));
}

TEST_F(Records, DeleteRefusalsAndTheReviewLock) {
  QString message;
  // An open bill of the house.
  const qlonglong bill = addOpenBill();
  EXPECT_FALSE(checkin::DeleteTenancy(dm, list, &message));
  EXPECT_EQ(message, u("房号有抄表信息,不能删除入住,请先删除抄表或进行收费处理,再删除入住信息!"));
  conn().execute(QStringLiteral("delete from cb where id=%1").arg(bill));

  // Reviewed by another operator: neither deleted nor edited.
  conn().execute("update client_into set js_man='钱七'");
  list.reopen();
  EXPECT_FALSE(checkin::DeleteTenancy(dm, list, &message));
  EXPECT_EQ(dialogs.lastMessage(), u("该数据已经审核，你没有权力操作数据!"));
  conn().execute("update client_into set js_man=''");
  list.reopen();

  // No right.
  dm.state.RightDataOperation = false;
  EXPECT_FALSE(checkin::DeleteTenancy(dm, list, &message));
  EXPECT_EQ(message, u("你没数据操作权力，不能操作数据！"));
  dm.state.RightDataOperation = true;

  // "No" leaves everything.
  dialogs.answerNo();
  EXPECT_FALSE(checkin::DeleteTenancy(dm, list, &message));
  EXPECT_EQ(dialogs.shown().back().text, u("是否要删除该入住信息"));
  EXPECT_EQ(count("select count(*) from client_into"), 1);
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("True"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=21"), QString("7"));
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(Records, DeletingTheCurrentTenancyVacatesTheHouse) {
  testdata::insertRow(conn(), "baseinfo", {{"flag", 14}, {"expand8", 7}, {"code", "X"}});
  testdata::updateRow(conn(), "baseinfo", 7, {{"zjyxq_ys", "2024-06-13"}});
  dialogs.answerYes();
  QString message;
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("30"));
  ASSERT_TRUE(checkin::DeleteTenancy(dm, list, &message)) << message.toStdString();
  EXPECT_EQ(count("select count(*) from client_into"), 0);
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False"));
  // The 30 the check-in left owing goes with it.
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("0"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString());
  EXPECT_EQ(text("select zjyxq_ys from baseinfo where id=7"), QString()) << "a vacant house has nothing due";
  EXPECT_EQ(text("select expand8 from baseinfo where id=21"), QString("0"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=14"), 0);
  EXPECT_EQ(text("select dz from log1"), u("删除"));
}

TEST_F(Records, DeletingAnEndedTenancyRemovesOnlyThatRow) {
  // The house has been let again to a later tenancy; the old one is ended.
  conn().execute("update client_into set istrue=false");
  testdata::Tenancy later;
  later.houseId = 7;
  later.houseCode = QStringLiteral("1#101");
  later.clientId = 21;
  testdata::addTenancy(conn(), later);
  list.open(checkin::RecordsSql("", "", "", true));
  ASSERT_EQ(list.recordCount(), 1);
  dialogs.answerYes();
  QString message;
  ASSERT_TRUE(checkin::DeleteTenancy(dm, list, &message)) << message.toStdString();
  EXPECT_EQ(count("select count(*) from client_into where istrue=true"), 1);
  EXPECT_EQ(count("select count(*) from client_into"), 1);
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("True"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=21"), QString("7"));
}

// 张三's first stay in 1#101 moved on to 1#102 by a room change; his later stay in 1#101 ended
// with a paid bill and an extra fee, and is deleted. Its contract is then no stay's, yet its
// documents are not the moved stay's: a correction of either moves no house.
TEST_F(Records, DocumentsOfADeletedEndedStayMoveNoOtherStayOfItsTenant) {
  const QString contract = text("select hth from client_into");
  ASSERT_FALSE(contract.trimmed().isEmpty());
  testdata::Tenancy stay;
  stay.houseId = 7;
  stay.houseCode = QStringLiteral("1#101");
  stay.clientId = 21;
  stay.start = conn().scalar("select startdate from client_into").toDate();
  conn().execute("update client_into set istrue=false");
  testdata::House other;
  other.id = 8;
  other.building = QStringLiteral("1");
  other.room = QStringLiteral("102");
  testdata::addHouse(conn(), other, {{"expand10", true}});
  testdata::Tenancy moved = stay;
  moved.houseId = 8;
  moved.houseCode = QStringLiteral("1#102");
  const qlonglong movedInto = testdata::addTenancy(conn(), moved, {{"hth", "HT-2"}});
  stay.active = false;
  testdata::addTenancy(conn(), stay, {{"hth", "HT-1"}, {"moved_to", movedInto}});
  const qlonglong fee = testdata::addExtraFee(
      conn(), 7, "1#101", {{"hth", contract}, {"khname", u("张三")}, {"yj", 20}, {"hj", -30}, {"yskye", 50}});
  testdata::Bill paid;
  paid.houseId = 7;
  paid.houseCode = QStringLiteral("1#101");
  paid.paid = 700;
  paid.closed = true;
  const qlonglong bill =
      testdata::addBill(conn(), paid, {{"istrue", false}, {"hth", contract}, {"zfdate", stay.start}, {"yskye", 100}});

  list.open(checkin::RecordsSql("101", "", u("张"), true));
  ASSERT_EQ(list.recordCount(), 2);
  if (list.asString("hth") != contract) list.next();
  ASSERT_EQ(list.asString("hth"), contract);
  dialogs.answerYes();
  QString message;
  ASSERT_TRUE(checkin::DeleteTenancy(dm, list, &message)) << message.toStdString();

  db::Query row(&conn());
  row.open(QStringLiteral("select * from bfy where id=%1").arg(fee));
  row.edit();
  row.setValue("hj", -130);
  extrafee::ReceivedChanged(row);
  const extrafee::SaveResult r = extrafee::Save(dm, row);
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  EXPECT_EQ(text("select yskye from baseinfo where id=8"), QString("0")) << "the fee's correction";

  row.open(QStringLiteral("select * from cb where id=%1").arg(bill));
  row.edit();
  row.setValue("ssje", 600);
  bill::RecomputePaidBill(row, false);
  EXPECT_EQ(bill::SavePaidBill(dm, row), QString());
  EXPECT_EQ(text("select yskye from baseinfo where id=8"), QString("0")) << "the bill's correction";
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("30"));
}

}  // namespace
