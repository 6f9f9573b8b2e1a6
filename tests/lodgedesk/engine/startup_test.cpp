/*
 * Builds small databases row by row, runs the login-time maintenance on them and checks both
 * halves of its work: the repairs written to the tables and the counters left in homeCounters. The
 * first tests insert rows, call StartupMaintenance once and read the result back through text() or
 * count(); repairs come before counting, so the counters already see repaired rows. Expected
 * figures take 15 March 2024 as today. Later tests cover the done flag, RefreshHomeCounters after
 * writes, a counter that fails and a database locked by another connection.
 */
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>

#include "cs_library/csAllClass.h"
#include "dm_fixture.h"

namespace {

class Maintenance : public DataModuleTest {
 protected:
  // Five days is the lead a house gets when it has none of its own. Sixty days from 15 March 2024
  // reach 14 May, so a contract ending on 1 April counts as ending.
  Maintenance() {
    dm.settings.ReadingDaysAhead = "5";
    dm.settings.ContractExpiryDays = "60";
  }
  // Dates and date-times are both cut to the day, so an expectation holds whichever type the
  // column returns. A null comes back as an empty string, which also equals QString(), so null and
  // empty text cannot be told apart here.
  QString text(const QString& sql) {
    const QVariant v = scalar(sql);
    return v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd")
           : v.typeId() == QMetaType::QDateTime ? v.toDateTime().date().toString("yyyy-MM-dd")
                                                : v.toString();
  }
};

TEST_F(Maintenance, RepairsTheData) {
  // House 100 is let and lacks bm_id, paid-to dates and lead days, so it picks up the defaults.
  // House 101 is vacant: its balance of 35 and its reminder date must go, while its bm_id of 3
  // stays.
  exec("insert into baseinfo(id, flag, code, expand10) values(100, 4, 'H1', 1)");
  exec("insert into baseinfo(id, flag, code, expand10, yskye, bm_id, zjyxq_ys) values(101, 4, 'H2', 0, 35, 3, '2024-04-25')");
  // Null and empty codes are separate cases, because an SQL comparison with '' does not match
  // null.
  exec("insert into baseinfo(id, flag, code, expand10) values(102, 4, null, 0)");
  exec("insert into baseinfo(id, flag, code, expand10) values(104, 4, '', 0)");
  exec("insert into baseinfo(id, flag, name) values(103, 2, '')");
  exec("insert into baseinfo(id, flag, name) values(105, 2, '张三')");
  // Of two active stays on one house the higher id, 12, stays active and 7 is switched off. Stay 3
  // has the lowest id but is alone on its house, so the choice has to be made per house.
  exec("insert into client_into(id, fw_code, istrue, zjyxq, startdate) values(7, 'H1', 1, '2024-05-01', '2024-01-01')");
  exec("insert into client_into(id, fw_code, istrue, zjyxq, startdate) values(12, 'H1', 1, '2024-05-01', '2024-01-01')");
  exec("insert into client_into(id, fw_code, istrue) values(3, 'H2', 1)");
  exec("insert into tf(id, fw_code) values(1, 'H9')");

  dm.StartupMaintenance();

  EXPECT_EQ(text("select bm_id from baseinfo where id=100"), QString("9999"));
  EXPECT_EQ(text("select bm_id from baseinfo where id=101"), QString("3"));
  EXPECT_EQ(text("select yskye from baseinfo where id=101"), QString("0"));
  EXPECT_EQ(text("select zjyxq_ys from baseinfo where id=101"), QString()) << "a vacant house has nothing due";
  EXPECT_EQ(count("select count(*) from baseinfo where id in (102, 103, 104)"), 0);
  EXPECT_EQ(count("select count(*) from baseinfo where id = 105"), 1);
  EXPECT_EQ(text("select zjyxq from baseinfo where id=100"), QString("2000-01-01"));
  EXPECT_EQ(text("select zjyxq_sd from baseinfo where id=100"), QString("2000-01-01"));
  EXPECT_EQ(text("select tq_ts from baseinfo where id=100"), QString("5"));
  // The reminder date is zjyxq_sd less the lead days: 2000-01-01 minus 5 is 1999-12-27.
  EXPECT_EQ(text("select zjyxq_ys from baseinfo where id=100"), QString("1999-12-27"));
  EXPECT_EQ(text("select istrue from client_into where id=7"), QString("false"));
  EXPECT_EQ(text("select istrue from client_into where id=12"), QString("true"));
  EXPECT_EQ(text("select istrue from client_into where id=3"), QString("true"));
  EXPECT_EQ(text("select zjyxq_zx from client_into where id=12"), QString("2024-05-01"));
  EXPECT_EQ(text("select kdrq from client_into where id=12"), QString("2024-01-01"));
  EXPECT_EQ(text("select tq_ts from client_into where id=12"), QString("5"));
  EXPECT_EQ(text("select tfdate from tf where id=1"), QString("2000-01-01"));
  // The house that got the default date is overdue in the same run.
  EXPECT_EQ(dm.homeCounters.overdue, QStringLiteral("欠费报警：1"));
  EXPECT_TRUE(dm.state.StartupMaintenanceDone);
}

// With this setting on, the monthly tenant's zjyxq_sd moves up to the rent date, while the
// quarterly tenant keeps his own. Both houses bring a lead of 10 days, which the default of 5 must
// not replace: 30 April less 10 gives 20 April.
TEST_F(Maintenance, MonthlyUtilitiesFollowTheRentOfMonthlyTenants) {
  dm.settings.UtilitiesMonthly = "1";
  exec("insert into baseinfo(id, flag, code, expand10, zjyxq, zjyxq_sd, tq_ts) "
       "values(41, 4, 'M', 1, '2024-04-30', '2024-02-01', 10)");
  exec("insert into baseinfo(id, flag, code, expand10, zjyxq, zjyxq_sd, tq_ts) "
       "values(42, 4, 'Q', 1, '2024-06-30', '2024-03-31', 10)");
  exec("insert into client_into(id, fw_code, istrue, jzlx) values(1, 'M', 1, '月交租')");
  exec("insert into client_into(id, fw_code, istrue, jzlx) values(2, 'Q', 1, '季交租')");
  dm.StartupMaintenance();
  EXPECT_EQ(text("select zjyxq_sd from baseinfo where id=41"), QString("2024-04-30"));
  EXPECT_EQ(text("select zjyxq_ys from baseinfo where id=41"), QString("2024-04-20"));
  EXPECT_EQ(text("select zjyxq_sd from baseinfo where id=42"), QString("2024-03-31"));
  EXPECT_EQ(text("select zjyxq_ys from baseinfo where id=42"), QString("2024-03-21"));
}

TEST_F(Maintenance, QuietDayGivesZerosAndAnnouncementsNewestFirst) {
  // The older announcement goes in first with the lower id, so insertion order would put the wrong
  // one on top.
  exec("insert into baseinfo(id, flag, code, expand15) values(61, 69, 'old', '2024-01-01')");
  exec("insert into baseinfo(id, flag, code, expand15) values(62, 69, 'new', '2024-03-01')");
  dm.StartupMaintenance();
  EXPECT_EQ(dm.homeCounters.memo,
            (QStringList{"【今天租房情况】", "空房数：0", "今天定房：0", "今天入住：0", "今天退房：0",
                         "今天实收：0", "本月未收：0", "当前欠费：0", "合同到期：0"}));
  EXPECT_EQ(dm.homeCounters.rentReminders, QStringLiteral("收租提醒：0"));
  ASSERT_TRUE(dm.cdsSq_gg.isOpen());
  EXPECT_EQ(dm.cdsSq_gg.asString("code"), QString("new"));
}

TEST_F(Maintenance, CountersAndTodaysSummary) {
  // H5: paid until later this month, reminder date passed; H6: overdue since January with a
  // balance; H7: vacant; H8: paid until later this month but already billed and paid.
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq, tq_ts) values(5, 4, 'H5', 1, '1500', '2024-03-20', 7)");
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq, yskye) values(6, 4, 'H6', 1, '1000', '2024-01-10', 50)");
  exec("insert into baseinfo(id, flag, code, expand10) values(7, 4, 'H7', 0)");
  exec("insert into baseinfo(id, flag, code, expand10, expand5, zjyxq) values(8, 4, 'H8', 1, '800', '2024-03-25')");
  // A paid March bill takes H8's 800 out of the month's unpaid rent and leaves H5's 1500. Its
  // payment date is 1 March, so it adds nothing to today's takings.
  exec("insert into cb(id, fw_code, isover, thismonth, cldate, ssje) values(1, 'H8', 1, '202403', '2024-03-01', 800)");
  exec("insert into cb(id, fw_code, isover, thismonth, cldate, ssje) values(2, 'H5', 1, '202402', '2024-03-15', 300.5)");
  exec("insert into cb(id, fw_code, isover, thismonth, cldate, ssje) values(3, 'H5', 1, '202401', '2024-03-14', 999)");
  // Paid with a time of day: this evening counts, midnight after does not.
  exec("insert into cb(id, fw_code, isover, thismonth, cldate, ssje) values(4, 'H5', 1, '202401', '2024-03-15 18:30:00', 10)");
  exec("insert into cb(id, fw_code, isover, thismonth, cldate, ssje) values(5, 'H5', 1, '202401', '2024-03-16 00:00:00', 5000)");
  exec("insert into client_into(id, fw_code, istrue, kdrq, startdate, enddate, hj) "
       "values(1, 'H5', 1, '2024-03-15', '2024-03-15', '2024-04-01', 1000)");
  exec("insert into tf(id, fw_code, tfdate, tfje) values(1, 'H9', '2024-03-15', 200)");
  // The flag decides the sign in today's takings: 23 takes its 100 off, 8 and 29 add 50 and 20.
  // Row 22 is also today's booking.
  exec("insert into baseinfo(id, flag, code, expand9, expand12) values(20, 23, 'e', '2024-03-15', 100)");
  exec("insert into baseinfo(id, flag, code, expand9, expand12) values(21, 8, 'i', '2024-03-15', 50)");
  exec("insert into baseinfo(id, flag, code, expand9, expand12) values(22, 29, 'b', '2024-03-15', 20)");
  exec("insert into bfy(id, code, expand9, hj) values(1, 'H5', '2024-03-15', 30)");

  dm.StartupMaintenance();

  const HomeCounters& c = dm.homeCounters;
  EXPECT_EQ(c.overdue, QStringLiteral("欠费报警：1"));
  EXPECT_EQ(c.contractsEnding, QStringLiteral("合同到期：1"));
  EXPECT_EQ(c.rentReminders, QStringLiteral("收租提醒：1"));
  EXPECT_EQ(c.vacantHouses, QStringLiteral("空房数：1"));
  // 1000 - 200 + 300.5 + 10 - 100 + 50 + 20 + 30 = 1110.5, plus 0.01 rounds to 1111.
  // Arrears: two months of 1000 plus H6's balance of 50, counted once.
  EXPECT_EQ(c.memo,
            (QStringList{"【今天租房情况】", "空房数：1", "今天定房：1", "今天入住：1", "今天退房：1",
                         "今天实收：1111", "本月未收：1500", "当前欠费：2050", "合同到期：1"}));
}

TEST_F(Maintenance, SecondCallDoesNothing) {
  dm.StartupMaintenance();
  // This has to be a copy, since a second computation would change dm.homeCounters itself. The
  // vacant house added next would then raise the vacant count from 0 to 1.
  const HomeCounters before = dm.homeCounters;
  exec("insert into baseinfo(id, flag, code, expand10) values(100, 4, 'H1', 0)");
  dm.StartupMaintenance();
  EXPECT_EQ(text("select bm_id from baseinfo where id=100"), QString());
  EXPECT_EQ(dm.homeCounters.vacantHouses, before.vacantHouses);
  EXPECT_EQ(dm.homeCounters.memo, before.memo);
}

// "本月未收" finds the month's paid bills through the month's index, not by walking every paid
// bill of every month.
TEST_F(Maintenance, UnpaidThisMonthReadsTheMonthsBillsOnly) {
  const QByteArray sql =
      "explain query plan " + conn().translated(TDM::DueThisMonthSql(Clock::today())).toUtf8();
  sqlite3_stmt* plan = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn().handle(), sql.constData(), -1, &plan, nullptr), SQLITE_OK) << sql.constData();
  QStringList steps;
  // Column 3 of the query plan is the readable detail that names the index used. Its pointer is
  // valid only until the next step, so the text is copied at once.
  while (sqlite3_step(plan) == SQLITE_ROW)
    steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
  sqlite3_finalize(plan);
  EXPECT_TRUE(steps.join('\n').contains("cb_month")) << steps.join('\n').toStdString();
}

// Closing a window brings the counters up to date only when something was written since they
// were computed (by this program or another one) or the day changed.
TEST_F(Maintenance, CountersAreComputedAgainOnlyAfterAWrite) {
  const QString file = install.file("fw.mdb");
  dm.AttachConnection(db::Connection::openOrCreate(file));
  exec("insert into baseinfo(id, flag, code, expand10) values(7, 4, 'H7', 0)");
  EXPECT_FALSE(dm.RefreshHomeCounters()) << "nothing to refresh before the login computed them";
  dm.StartupMaintenance();
  EXPECT_EQ(dm.homeCounters.vacantHouses, QStringLiteral("空房数：1"));

  EXPECT_FALSE(dm.RefreshHomeCounters());
  // A report's private work table is no write to the file.
  conn().executeNative("create temp table work_rows(a)");
  // SQLite keeps temp tables in a separate database private to the connection, so these changes
  // leave the file untouched. A check that merely counted changed rows would wrongly refresh here.
  conn().executeNative("insert into work_rows values(1)");
  conn().executeNative("delete from work_rows");
  {
    db::Transaction t(conn());  // a transaction that writes the work table alone
    conn().executeNative("insert into work_rows values(2)");
    t.commit();
  }
  exec("update baseinfo set expand10=false where id=7 and expand10=true");  // changes no row
  EXPECT_FALSE(dm.RefreshHomeCounters());

  exec("insert into baseinfo(id, flag, code, expand10) values(8, 4, 'H8', 0)");
  EXPECT_TRUE(dm.RefreshHomeCounters());
  EXPECT_EQ(dm.homeCounters.vacantHouses, QStringLiteral("空房数：2"));
  // A refresh must also move the point later writes are compared with, or one insert would cause a
  // refresh at each later call.
  EXPECT_FALSE(dm.RefreshHomeCounters());

  auto other = db::Connection::open(file);
  other->execute("update baseinfo set expand10=true where id=8");
  EXPECT_TRUE(dm.RefreshHomeCounters());
  EXPECT_EQ(dm.homeCounters.vacantHouses, QStringLiteral("空房数：1"));

  Clock::setFixed(QDateTime(QDate(2024, 3, 16), QTime(0, 1)));
  EXPECT_TRUE(dm.RefreshHomeCounters()) << "a new day moves today's figures";
  EXPECT_FALSE(dm.RefreshHomeCounters());
}

TEST_F(Maintenance, CounterThatCannotBeOpenedStopsTheRunUnfinished) {
  // The repairs use tf as well, yet the log must hold the counting statement, so the missing table
  // may not end the run before the counters are reached.
  conn().executeNative("drop table tf");
  EXPECT_THROW(dm.StartupMaintenance(), db::Error);
  EXPECT_FALSE(dm.state.StartupMaintenanceDone);
  EXPECT_FALSE(dm.homeCounters.computed);
  QFile log(TclassFileBase::LogFileName(Clock::today()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));  // the failed statement went to the day's log
  EXPECT_TRUE(log.readAll().contains("select count(*) from tf"));
}

// Another operator's write lock costs one short wait: the repairs are left for the next login
// and the counters still come.
TEST(MaintenanceShared, AnotherOperatorsLockSkipsTheRepairsAtOnce) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  const QString file = install.file("fw.mdb");
  ASSERT_NE(db::Connection::openOrCreate(file), nullptr);
  db::Connection::setBusyTimeout(300);
  auto other = db::Connection::open(file);
  TDM dm;
  dm.AttachConnection(db::Connection::open(file));
  db::Connection::setBusyTimeout(5000);
  dm.settings.ReadingDaysAhead = "5";
  dm.settings.ContractExpiryDays = "60";
  db::Connection& c = *dm.connection();
  c.execute("insert into baseinfo(id, flag, code, expand10, yskye) values(101, 4, 'H2', 0, 35)");

  // This takes the write lock at once but still lets other connections read, so counting works
  // while the repairs cannot be written. The test row had to be inserted before it.
  other->executeNative("BEGIN IMMEDIATE");
  QElapsedTimer timer;
  timer.start();
  dm.StartupMaintenance();
  // One wait of 300 ms fits under the limit, while five would already reach 1500.
  EXPECT_LT(timer.elapsed(), 1500) << "one wait for the lock, not one per repair";
  EXPECT_EQ(c.scalar("select yskye from baseinfo where id=101").toInt(), 35);
  EXPECT_EQ(dm.homeCounters.vacantHouses, QStringLiteral("空房数：1"));

  other->executeNative("ROLLBACK");
  // A done flag left set would turn the next call into a no-op.
  dm.state.StartupMaintenanceDone = false;  // the next run of the program
  dm.StartupMaintenance();
  EXPECT_EQ(c.scalar("select yskye from baseinfo where id=101").toInt(), 0);
}

}  // namespace
