// lodgehome's meter readings and batches on the shared logic with its product value: the batch
// reading list over the payment cycles, a batch run with bad rows, the usage per month, batch
// charging and batch approval.
#include <gtest/gtest.h>

#include <QFile>
#include <sys/wait.h>
#include <unistd.h>

#include "common/billing/fees/batch_approval.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/payment/settle.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// lodgehome on 2024-05-17 with an operator holding the data right; houses are let through
// stay(), each with its rates and check-in readings hot 1, cold 10, electricity 100, gas 1000.
struct HomeReadings : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;

  void SetUp() override {
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    dm.AttachConnection(testdata::freshDb());
    dm.state.Product = ProductKind::Home;
    dm.state.OperatorName = u("王五");
    dm.state.RightDataOperation = true;
    dm.settings.UtilitiesMonthly = QStringLiteral("0");
    dm.settings.BillIncludesRent = QStringLiteral("1");
  }
  void TearDown() override { Clock::reset(); }

  db::Connection& conn() { return *dm.connection(); }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  qlonglong count(const QString& sql) { return conn().scalar(sql).toLongLong(); }

  // House `id` "1#<room>" let to `tenant` on the cycle, settlement day 20, rent paid to 2024-05-20.
  qlonglong stay(qlonglong id, const QString& room, const QString& cycle, const QString& tenant = u("张三"),
                 const QDate& paidTo = QDate(2024, 5, 20)) {
    testdata::House h;
    h.id = id;
    h.building = QStringLiteral("1");
    h.room = room;
    h.rent = 1000;
    h.rentPaidTo = paidTo;
    h.order = id;
    testdata::addHouse(conn(), h,
                       {{"expand10", true}, {"expand30", u("一区")}, {"z1", 12}, {"z2", 3}, {"z3", 0.6}, {"z4", 4},
                        {"rssh", 0}, {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0}});
    testdata::Tenancy t;
    t.houseId = id;
    t.houseCode = QStringLiteral("1#") + room;
    t.tenant = tenant;
    t.paymentType = cycle;
    t.settleDay = 20;
    t.rent = 1000;
    t.start = QDate(2023, 1, 20);
    testdata::addTenancy(conn(), t,
                         {{"hth", QStringLiteral("HT-%1").arg(id)}, {"cs_cb_date", "2023-01-20"}, {"rs", 1.0},
                          {"ls", 10.0}, {"df", 100.0}, {"mq", 1000.0}, {"tq_ts", 5}});
    return id;
  }
  // A bill of the stay's month with its readings (hot, cold, electricity, gas).
  qlonglong bill(qlonglong houseId, const QString& month, std::array<double, 4> r, const QString& tenant = u("张三"),
                 testdata::Values more = {}) {
    testdata::Bill b;
    b.houseId = houseId;
    b.houseCode = text(QStringLiteral("select code from baseinfo where id=%1").arg(houseId));
    b.month = month;
    b.tenant = tenant;
    b.closed = true;
    const qlonglong id = testdata::addBill(conn(), b,
                                           {{"istrue", true}, {"iscb", true}, {"rs", r[0]}, {"ls", r[1]},
                                            {"df", r[2]}, {"mq", r[3]}, {"cb_year", month.left(4)},
                                            {"cb_month", month.mid(4)}, {"bm_id", houseId}});
    testdata::updateRow(conn(), "cb", id, more);
    return id;
  }
  QString listed(qlonglong houseId) {
    return testdata::rowText(conn(), QStringLiteral("select rsyl,lsyl,ydl,mqyl,rs,ls,df,mq from plcb where fw_id=%1").arg(houseId));
  }
};

// The reading list of May takes each stay's previous readings from its own cycle: the bill one
// period back, an earlier one when a period has none, never another tenant's, and the check-in
// readings when the stay has no bill yet.
TEST_F(HomeReadings, BatchQueryFindsThePreviousReadingsOfEveryCycle) {
  struct Case {
    const char* cycle;
    const char* billMonth;  // null: no bill of the stay
    const char* expected;
  };
  const Case cases[] = {
      {"月交租", "202404", "4/40/400/4000/4/40/400/4000"},
      {"双月交租", "202403", "3/30/300/3000/3/30/300/3000"},
      {"季度交租", "202402", "2/20/200/2000/2/20/200/2000"},
      {"四月交租", "202401", "5/50/500/5000/5/50/500/5000"},
      {"半年交租", "202311", "6/60/600/6000/6/60/600/6000"},
      {"年交租", "202305", "7/70/700/7000/7/70/700/7000"},
      {"季度交租", nullptr, "1/10/100/1000/1/10/100/1000"},
  };
  qlonglong id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycle);
    ++id;
    stay(id, QString::number(id), u(c.cycle));
    if (!c.billMonth) continue;
    const QStringList r = QString::fromLatin1(c.expected).split('/');
    bill(id, c.billMonth, {r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()});
    // An older bill of the stay is not the previous one.
    bill(id, "202212", {0.5, 5, 50, 500});
  }
  // A quarterly stay whose last period was skipped: the bill before it.
  stay(30, "30", u("季度交租"));
  bill(30, "202311", {8, 80, 800, 8000});
  // Two bills of one month: the later one made.
  stay(31, "31", u("月交租"));
  bill(31, "202404", {3, 30, 300, 3000});
  bill(31, "202404", {9, 90, 900, 9000});
  // The former tenant's bill of the house is not this stay's.
  stay(32, "32", u("月交租"), u("李四"));
  bill(32, "202404", {9, 90, 900, 9000}, u("赵六"), {{"hth", "HT-OLD"}});

  ASSERT_EQ(reading::FillReadingList(conn(), "202405", true), int(std::size(cases)) + 3);
  id = 10;
  for (const Case& c : cases) EXPECT_EQ(listed(++id), QString::fromLatin1(c.expected)) << c.cycle;
  EXPECT_EQ(listed(30), QString("8/80/800/8000/8/80/800/8000"));
  EXPECT_EQ(listed(31), QString("9/90/900/9000/9/90/900/9000"));
  EXPECT_EQ(listed(32), QString("1/10/100/1000/1/10/100/1000"));
}

// Which let houses the month's list holds in lodgehome: every one when utilities are read
// monthly or bills carry no rent, else those whose rent runs to the month.
TEST_F(HomeReadings, BatchQueryListsByTheRentAndUtilitySettings) {
  stay(11, "11", u("月交租"));
  stay(12, "12", u("月交租"), u("张三"), QDate(2024, 7, 20));
  struct Case {
    const char* utilitiesMonthly;
    const char* billIncludesRent;
    int listed;
  };
  for (const Case& c : {Case{"0", "1", 1}, Case{"1", "1", 2}, Case{"0", "0", 2}}) {
    dm.settings.UtilitiesMonthly = QLatin1String(c.utilitiesMonthly);
    dm.settings.BillIncludesRent = QLatin1String(c.billIncludesRent);
    const bool every = reading::ListsEveryLetHouse(dm.settings, ProductKind::Home);
    EXPECT_EQ(reading::FillReadingList(conn(), "202405", every), c.listed) << c.utilitiesMonthly << c.billIncludesRent;
  }
  // lodgedesk lists by its monthly utilities alone.
  EXPECT_FALSE(reading::ListsEveryLetHouse(dm.settings, ProductKind::Desk));
}

// A run over a sheet with bad months and a row whose bill cannot be computed: each is reported
// with its position and skipped, every other row gets its bill (no document number, month kept
// without its leading zero), the run's audit row and the error file are written.
TEST_F(HomeReadings, BatchRunSkipsBadMonthsAndFailingRowsAndGoesOn) {
  for (qlonglong id : {11, 12, 13, 14, 15}) stay(id, QString::number(id), u("月交租"));
  // House 13's stay has no settlement day: its bill cannot be made.
  conn().execute("update client_into set jfdate=null where fw_id=13");
  ASSERT_EQ(reading::FillReadingList(conn(), "202405", true), 5);
  conn().execute("update plcb set rs=2,ls=15,df=130,mq=1002");
  conn().execute("update plcb set ts='2024ab' where fw_id=12");
  conn().execute("update plcb set ts='202413' where fw_id=14");
  const QString errorFile = install.file("cb_error.txt");
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorFile);
  EXPECT_EQ(r.made, 2);
  ASSERT_EQ(r.errors.size(), 3) << r.errors.join('\n').toStdString();
  EXPECT_EQ(r.errors[0], u("第2条数据：1#12没抄表月份或抄表月份格式错误，处理失败"));
  EXPECT_TRUE(r.errors[1].startsWith(u("第3条数据：1#13："))) << r.errors[1].toStdString();
  EXPECT_TRUE(r.errors[1].endsWith(u("，处理失败"))) << r.errors[1].toStdString();
  EXPECT_EQ(r.errors[2], u("第4条数据：1#14没抄表月份或抄表月份格式错误，处理失败"));
  EXPECT_EQ(testdata::column(conn(), "select fw_id from cb order by fw_id", "fw_id"), QStringList({"11", "15"}));
  EXPECT_EQ(count("select count(*) from cb where iif(isnull(dj_h),'',dj_h)<>''"), 0);
  EXPECT_EQ(text("select cb_month from cb where fw_id=15"), QString("5"));
  EXPECT_EQ(text("select lsyl from cb where fw_id=15"), QString("5"));
  EXPECT_EQ(text("select zjyxq from cb where fw_id=15"), QString("2024-06-20"));
  EXPECT_EQ(count(u("select count(*) from log1 where gn='批量抄表' and dz='新增'")), 1);
  EXPECT_EQ(reading::LoadErrorLines(errorFile), r.errors);
}

// lodgehome's single reading: no document number, the month stored with its leading zero, and
// its own dates: settlement day 0 reads on the month's last day with the rent period from the
// first of the next month; settlement day 1 ends the period a day earlier.
TEST_F(HomeReadings, SingleReadingKeepsLodgehomesDates) {
  struct Case {
    int settleDay;
    const char* rentStart;  // cb_update
    const char* nextSettle; // cb_thisdate
    const char* read;       // cbdatetime
  };
  for (const Case& c : {Case{0, "2024-06-01", "2024-06-30", "2024-05-31"}, Case{1, "2024-05-01", "2024-05-31", "2024-05-01"},
                        Case{20, "2024-05-20", "2024-06-20", "2024-05-20"}}) {
    SCOPED_TRACE(c.settleDay);
    conn().execute("delete from cb");
    conn().execute("delete from client_into");
    conn().execute("delete from baseinfo where flag=4");
    stay(11, "11", u("月交租"));
    conn().execute(QStringLiteral("update client_into set jfdate=%1").arg(c.settleDay));
    db::Query bills(&conn());
    bills.open("select * from cb where id=0");
    bills.insert();
    bills.setValue("fw_id", 11);
    bills.setValue("fw_code", "1#11");
    QString message;
    ASSERT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::of(dm), bills, "11", "202405", u("月交租"), &message))
        << message.toStdString();
    bills.setValue("ls", 17.0);
    const reading::SaveOutcome o = reading::SaveReading(dm, bills, true, "2024", "5");
    ASSERT_TRUE(o.posted) << o.message.toStdString();
    EXPECT_EQ(testdata::rowText(conn(), "select iif(isnull(dj_h),'-',dj_h),cb_month,lsyl,cb_update,cb_thisdate,cbdatetime from cb"),
              QStringLiteral("-/05/7/%1/%2/%3").arg(c.rentStart, c.nextSettle, c.read));
    EXPECT_EQ(text("select iif(isnull(zjyxq_sd),'-',zjyxq_sd) from cb"), QString("-"));
  }
}

// The usage charts group on the month's number: "5" of the batch and "05" of the single reading
// are one month, and months sort as numbers; stored values stay as they were.
TEST_F(HomeReadings, UsagePerMonthGroupsStoredMonthsOnTheirNumber) {
  stay(11, "11", u("月交租"));
  bill(11, "202403", {0, 0, 0, 0}, u("张三"), {{"cb_month", "3"}, {"lsyl", 10}});
  bill(11, "202404", {0, 0, 0, 0}, u("张三"), {{"cb_month", "04"}, {"lsyl", 20}});
  bill(11, "202404", {0, 0, 0, 0}, u("李四"), {{"cb_month", "4"}, {"lsyl", 5}});
  bill(11, "202409", {0, 0, 0, 0}, u("张三"), {{"cb_month", "9"}, {"lsyl", 1}});
  bill(11, "202410", {0, 0, 0, 0}, u("张三"), {{"cb_month", "10"}, {"lsyl", 2}});
  bill(11, "202411", {0, 0, 0, 0}, u("张三"), {{"cb_month", "11"}, {"lsyl", 7}, {"istrue", false}});
  using Usage = QList<QPair<QString, double>>;
  EXPECT_EQ(reading::HouseUsagePerMonth(dm, "2024", "1#11", nullptr, 12, "lsyl"),
            (Usage{{"3", 10}, {"4", 25}, {"9", 1}, {"10", 2}}));
  const QString tenant = u("张三");
  EXPECT_EQ(reading::HouseUsagePerMonth(dm, "2024", "1#11", &tenant, 9, "lsyl"), (Usage{{"3", 10}, {"4", 20}, {"9", 1}}));
  EXPECT_EQ(testdata::column(conn(), "select cb_month from cb order by id", "cb_month"),
            QStringList({"3", "04", "4", "9", "10", "11"}));
}

// Batch charging in lodgehome: the ticked bills still open and valid are paid, two bills of one
// house oldest first, the house found by its id; a bill paid elsewhere or cancelled meanwhile
// leaves its house alone; one audit row for the run.
TEST_F(HomeReadings, BatchChargingPaysOpenBillsAndMovesOnlyTheirHouses) {
  stay(11, "11", u("月交租"));
  stay(12, "12", u("月交租"));
  stay(13, "13", u("月交租"));
  conn().execute("update baseinfo set yskye=-30 where id in (11,12,13)");
  // House 11's April bill was made after its May bill: the May bill still ends the run.
  const qlonglong may = bill(11, "202405", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-06-20"}, {"ysje", 900}, {"fwzj_new", 1100}});
  const qlonglong april = bill(11, "202404", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-05-20"}, {"ysje", 800}});
  // Bills keep the house code they were made with; the house is renamed since.
  conn().execute("update baseinfo set code='1#11A' where id=11");
  const qlonglong paidElsewhere = bill(12, "202405", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-06-20"}});
  const qlonglong cancelled = bill(13, "202405", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-06-20"}});
  for (qlonglong id : {may, april, paidElsewhere, cancelled}) conn().execute(QStringLiteral("update cb set up_yskye=-30 where id=%1").arg(id));
  // Another cashier pays one, a correction cancels the other, after they were ticked.
  conn().execute(QStringLiteral("update cb set isover=true,ssje=1 where id=%1").arg(paidElsewhere));
  conn().execute(QStringLiteral("update cb set istrue=false where id=%1").arg(cancelled));

  const batch::ChargeResult r = batch::ChargeBills(dm, {may, april, paidElsewhere, cancelled});
  EXPECT_EQ(r.charged, 2);
  EXPECT_EQ(r.closedElsewhere, 2);
  EXPECT_TRUE(r.failures.isEmpty());
  EXPECT_TRUE(r.summary().startsWith(u("批量收费处理完毕！共收费 2 张单据。"))) << r.summary().toStdString();
  EXPECT_EQ(text("select zjyxq from baseinfo where id=11"), QString("2024-06-20"));
  EXPECT_EQ(text("select yskye from baseinfo where id=11"), QString("30"));  // -30 less what each bill settled
  EXPECT_EQ(text("select expand5 from baseinfo where id=11"), QString("1100"));  // the renewal rent of May's bill
  for (qlonglong house : {12, 13}) {
    EXPECT_EQ(text(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(house)), QString("2024-05-20"));
    EXPECT_EQ(text(QStringLiteral("select yskye from baseinfo where id=%1").arg(house)), QString("-30"));
  }
  EXPECT_EQ(text(QStringLiteral("select ssje from cb where id=%1").arg(paidElsewhere)), QString("1"));
  EXPECT_EQ(text(QStringLiteral("select isover from cb where id=%1").arg(cancelled)), QString("False"));
  EXPECT_EQ(text(QStringLiteral("select ssje from cb where id=%1").arg(may)), QString("900"));
  EXPECT_EQ(count(u("select count(*) from log1 where gn='批量收费'")), 1);
}

// A bill that fails to be charged is rolled back alone and counted: the run never says
// "处理完毕".
TEST_F(HomeReadings, BatchChargingReportsAFailedBill) {
  stay(11, "11", u("月交租"));
  stay(12, "12", u("月交租"));
  const qlonglong good = bill(11, "202405", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-06-20"}});
  const qlonglong bad = bill(12, "202405", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-06-20"}});
  conn().executeNative(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF zjyxq ON baseinfo WHEN old.id=12 "
                                      "BEGIN SELECT RAISE(ABORT,'locked'); END"));
  const batch::ChargeResult r = batch::ChargeBills(dm, {good, bad});
  EXPECT_EQ(r.charged, 1);
  ASSERT_EQ(r.failures.size(), 1);
  EXPECT_EQ(r.failures[0].billId, bad);
  EXPECT_FALSE(r.summary().contains(u("处理完毕"))) << r.summary().toStdString();
  EXPECT_TRUE(r.summary().contains(u("1 项失败"))) << r.summary().toStdString();
  EXPECT_EQ(text(QStringLiteral("select isover from cb where id=%1").arg(bad)), QString("False"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=12"), QString("2024-05-20"));
  EXPECT_EQ(text(QStringLiteral("select isover from cb where id=%1").arg(good)), QString("True"));
}

// Whatever stops a batch charge or fails in it, a charged bill never stays without the run's
// "批量收费" audit row, and the row is not written for bills that were not charged.
TEST_F(HomeReadings, NoBatchChargedBillIsWithoutItsAuditRow) {
  stay(11, "11", u("月交租"));
  stay(12, "12", u("月交租"));
  stay(13, "13", u("月交租"));
  struct Stopped {};
  struct Case {
    const char* name;
    const char* trigger;  // a failure built into the file, or null
    int stopAfter;        // the run is stopped after this many bills; 0: it runs to its end
    int charged;
    qlonglong auditRows;
  };
  const Case cases[] = {
      {"the whole run", nullptr, 0, 3, 1},
      {"stopped after the first bill", nullptr, 1, 1, 1},
      {"the first bill fails", "BEFORE UPDATE OF zjyxq ON baseinfo WHEN old.id=11", 0, 2, 1},
      {"the audit row cannot be written", "BEFORE INSERT ON log1", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    conn().execute("delete from log1");
    conn().executeNative(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    if (c.trigger)
      conn().executeNative(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT,'locked'); END")
                               .arg(QLatin1String(c.trigger)));
    QList<qlonglong> ids;
    for (qlonglong house : {11, 12, 13})
      ids << bill(house, "202405", {}, u("张三"), {{"isover", false}, {"zjyxq", "2024-06-20"}});
    batch::ChargeResult r;
    if (c.stopAfter > 0) {
      EXPECT_THROW(batch::ChargeBills(dm, ids, [&](int done, int) { if (done == c.stopAfter) throw Stopped{}; }),
                   Stopped);
    } else {
      r = batch::ChargeBills(dm, ids);
      EXPECT_EQ(r.charged, c.charged);
    }
    EXPECT_EQ(count("select count(*) from cb where isover=true"), c.charged);
    EXPECT_EQ(count(u("select count(*) from log1 where gn='批量收费' and dz='收费' and czr='王五'")), c.auditRows);
  }
  conn().executeNative(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
}

// A batch charge of 600 bills killed part-way (the program ends at once, as on a power cut):
// the bills of every committed part have their audit row, the part in hand is lost whole.
TEST(HomeBatchKilled, EveryCommittedPartOfAKilledBatchHasItsAuditRow) {
  testdata::SharedFile file;
  db::Connection& data = file.setup();
  QList<qlonglong> ids;
  {
    db::Transaction t(data);
    for (int i = 1; i <= 600; ++i)
      ids << testdata::insertRow(data, "cb", {{"fw_code", QStringLiteral("1#%1").arg(i)}, {"thismonth", "202405"},
                                              {"isover", false}, {"istrue", true}, {"ysje", 100}, {"bm_id", i}});
    t.commit();
  }
  struct Case {
    int killedAfter;  // bills done when the program ends; 0: never killed
    qlonglong charged, auditRows;
  };
  const Case cases[] = {{1, 0, 0}, {250, 250, 1}, {400, 250, 1}, {600, 500, 2}, {0, 600, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.killedAfter);
    data.execute("update cb set isover=false,ssje=0,yskye=0");
    data.execute("delete from log1");
    const pid_t pid = fork();
    if (pid == 0) {
      // The operator's program, on its own connection to the file.
      THomeDM dm;
      dm.AttachConnection(file.connect());
      dm.state.Product = ProductKind::Home;
      dm.state.OperatorName = u("王五");
      dm.state.RightDataOperation = true;
      batch::ChargeBills(dm, ids, [&](int done, int) {
        if (done == c.killedAfter) _exit(3);
      });
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.killedAfter ? 3 : 0);
    EXPECT_EQ(data.scalar("select count(*) from cb where isover=true").toLongLong(), c.charged);
    EXPECT_EQ(data.scalar(u("select count(*) from log1 where gn='批量收费'")).toLongLong(), c.auditRows);
  }
}

// The batch filters take typed text as text: a quote in an office or a house code matches it.
TEST_F(HomeReadings, BatchChargingFiltersTakeQuotesAsText) {
  stay(11, "1'1", u("月交租"));
  stay(12, "12", u("月交租"));
  const qlonglong quoted = bill(11, "202405", {}, u("张三"), {{"isover", false}, {"glc", u("一'区")}});
  bill(12, "202405", {}, u("张三"), {{"isover", false}, {"glc", u("一区")}});
  struct Case {
    QString branch;
    QString code;
    QList<qlonglong> ticked;
  };
  for (const Case& c : {Case{u("一'区"), QString(), {quoted}}, Case{QString(), QStringLiteral("1#1'1"), {quoted}},
                        Case{QStringLiteral("'"), QStringLiteral("12"), {}}}) {
    batch::Selection selection;
    batch::SelectMatching(conn(), {c.branch, c.code, batch::Special::None}, selection, true);
    EXPECT_EQ(selection.ids(), c.ticked) << c.branch.toStdString() << " " << c.code.toStdString();
    db::Query list(&conn());
    list.open(batch::ListSql({c.branch, c.code, batch::Special::None}));
    EXPECT_EQ(list.recordCount(), c.ticked.size());
  }
}

// lodgehome's batch approval stamps its parking fees third among eight kinds; a kind that fails
// is named and the run does not say "批量审核成功！".
TEST_F(HomeReadings, BatchApprovalCoversParkingFeesAndReportsAFailedKind) {
  const QList<batch::ApprovalKind> kinds = batch::ApprovalKindsOf(ProductKind::Home);
  ASSERT_EQ(kinds.size(), 8);
  EXPECT_STREQ(kinds[2].table, "cw_sf");
  EXPECT_EQ(batch::ApprovalKindsOf(ProductKind::Desk).size(), 7);
  testdata::insertRow(conn(), "cw_sf", {{"id", 1}, {"cw_code", "P1"}, {"hj", 100}, {"expand9", "2024-05-10"}});
  testdata::insertRow(conn(), "cw_sf", {{"id", 2}, {"cw_code", "P2"}, {"hj", 100}, {"expand9", "2024-05-11"}});
  testdata::addExtraFee(conn(), 11, "1#11", {{"expand9", QDate(2024, 5, 10)}});
  batch::ApprovalResult r = batch::BatchApprove(dm, QDate(2024, 5, 10), QDate(2024, 5, 10));
  EXPECT_EQ(r.summary(), u("批量审核成功！共审核 2 条数据。"));
  EXPECT_EQ(text("select js_man from cw_sf where id=1"), u("王五"));
  EXPECT_EQ(text("select js_date from cw_sf where id=1"), QString("2024-05-17"));
  EXPECT_EQ(text("select js_man from cw_sf where id=2"), QString());

  conn().executeNative(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON cw_sf BEGIN SELECT RAISE(ABORT,'locked'); END"));
  r = batch::BatchApprove(dm, QDate(2024, 5, 11), QDate(2024, 5, 11));
  EXPECT_FALSE(r.summary().contains(u("批量审核成功"))) << r.summary().toStdString();
  EXPECT_TRUE(r.summary().contains(u("车位费：")));
  EXPECT_EQ(text("select js_man from cw_sf where id=2"), QString());
}

}  // namespace
