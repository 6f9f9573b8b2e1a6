/*
 * Checks the daily rent snapshot stored in ws_zs, the reminder date kept on each house row, and
 * two list helpers. Each test fills a fresh database, calls the function under test with a fixed
 * date or house code, and reads the tables back as text. The snapshot tests cover the sums, the
 * replacement of a day's row and the case with nothing to count; the reminder tests cover the date
 * arithmetic and whether a write took place at all.
 */
#include <gtest/gtest.h>

#include "common/engine/listutil.h"
#include "support/short_names.h"
#include "common/engine/snapshot.h"
#include "rent_data_fixture.h"
#include "support/test_support.h"

using namespace rentdata;

namespace {

using testsupport::d;

// Inserts a let house (expand10) with 5 reminder days and a utilities date of 31 May 2024; the
// reminder tests count back from these values.
void rented(db::Connection& c, int id, const char* code, const char* rent, QDate paidUntil,
            double balance) {
  insertHouse(c, id, code, rent,
              {{"expand10", true}, {"zjyxq", paidUntil}, {"yskye", balance}, {"tq_ts", 5},
               {"zjyxq_sd", d(2024, 5, 31)}});
}

// One string per snapshot in date order, with a null column shown as an empty cell, as in
// "2024-05-14|2|||".
QStringList snapshotRows(db::Connection& c) {
  db::Query q(&c);
  q.open(QStringLiteral("select tjrq,hj_zj,wsf,yskye,wcl from ws_zs order by tjrq"));
  QStringList out;
  for (q.first(); !q.eof(); q.next()) {
    QStringList cols;
    for (const char* f : {"tjrq", "hj_zj", "wsf", "yskye", "wcl"}) cols << q.asString(QString::fromLatin1(f));
    out << cols.join(QLatin1Char('|'));
  }
  return out;
}

}  // namespace

TEST(DailySnapshot, CountsRentDueOverdueAndTheCollectionRate) {
  auto c = freshDb();
  const QDate today = d(2024, 5, 15);
  rented(*c, 101, "1#101", "1000", d(2024, 5, 20), 100);  // falls due this month
  rented(*c, 102, "1#102", "2000", d(2024, 8, 31), 0);    // paid beyond this month: not counted
  rented(*c, 103, "1#103", "1500", d(2024, 2, 10), 50);   // overdue three month boundaries
  rented(*c, 104, "1#104", "2000", d(2024, 6, 30), 0);
  rented(*c, 105, "1#105", "", d(2024, 6, 30), 0);        // no rent set
  insertHouse(*c, 106, "1#106", "9999", {{"zjyxq", d(2024, 5, 20)}, {"yskye", 1000.0}});  // not let
  insertRow(*c, "client_into", {{"fw_code", u("1#102")}, {"zjyxq_zx", d(2024, 8, 31)}});
  insertRow(*c, "client_into", {{"fw_code", u("1#101")}, {"zjyxq_zx", d(2024, 5, 20)}});
  // This check-in is not current, so house 104 still counts although its rent is paid into June.
  insertRow(*c, "client_into", {{"fw_code", u("1#104")}, {"zjyxq_zx", d(2024, 9, 30)}, {"istrue", false}});
  // The row for today must be replaced and the one for the day before left alone.
  insertRow(*c, "ws_zs", {{"tjrq", today}, {"hj_zj", 1.0}});
  insertRow(*c, "ws_zs", {{"tjrq", d(2024, 5, 14)}, {"hj_zj", 2.0}});

  const auto f = snapshot::SaveDailySnapshot(*c, today);
  ASSERT_TRUE(f.has_value());
  // Houses 101, 103 and 104: 1000 + 1500 + 2000. House 106 is not let, so neither its rent nor its
  // balance enters the sums.
  EXPECT_EQ(f->rentCounted, Money::fromYuan(4500));
  EXPECT_EQ(f->rentDue, Money::fromYuan(1000));
  // The balances 100 and 50, plus three months of house 103's 1500 for February to May, make 4650.
  EXPECT_EQ(f->outstanding, Money::fromYuan(150 + 3 * 1500));
  EXPECT_EQ(f->rateText(), u("44.44"));  // (1 - (1000 + 1500) / 4500) x 100
  EXPECT_EQ(snapshotRows(*c), (QStringList{u("2024-05-14|2|||"), u("2024-05-15|4500|1000|4650|44.44")}));

  snapshot::SaveDailySnapshot(*c, today);  // a later run the same day replaces the row
  EXPECT_EQ(snapshotRows(*c).size(), 2);
}

// The existing row has to survive both calls, so the check for something to count must come before
// the day's row is replaced. A rent total of 0 has to stop here too, because the collection rate
// divides by it.
TEST(DailySnapshot, NothingToCountWritesNothing) {
  auto c = freshDb();
  insertRow(*c, "ws_zs", {{"tjrq", d(2024, 5, 15)}, {"hj_zj", 7.0}});
  EXPECT_FALSE(snapshot::SaveDailySnapshot(*c, d(2024, 5, 15)).has_value());
  rented(*c, 101, "1#101", "0", d(2024, 5, 20), 100);  // a rent total of 0
  EXPECT_FALSE(snapshot::SaveDailySnapshot(*c, d(2024, 5, 15)).has_value());
  EXPECT_EQ(snapshotRows(*c), QStringList{u("2024-05-15|7|||")});
}

TEST(ReminderDate, PaidUntilLessTheReminderDaysOfARentedHouse) {
  auto c = freshDb();
  rented(*c, 101, "1#101", "1000", d(2024, 5, 20), 0);
  insertHouse(*c, 102, "1#102", "1000", {{"zjyxq", d(2024, 5, 20)}, {"tq_ts", 5}});
  const QString sql = QStringLiteral("select zjyxq_ys from baseinfo where flag=4 order by id");
  EXPECT_TRUE(snapshot::UpdateReminderDate(*c, u("1#101"), false));
  EXPECT_TRUE(snapshot::UpdateReminderDate(*c, u("1#102"), false));
  // House 101 gets 20 May less 5 days; house 102 has the same dates but is not let, so its
  // reminder stays null.
  EXPECT_EQ(column(*c, sql, "zjyxq_ys"), (QStringList{u("2024-05-15"), QString()}));
  EXPECT_TRUE(snapshot::UpdateReminderDate(*c, u("1#101"), true));  // from the utilities date
  EXPECT_EQ(column(*c, sql, "zjyxq_ys").first(), u("2024-05-26"));
  // A code with a quote in it that matches no house still counts as success.
  EXPECT_TRUE(snapshot::UpdateReminderDate(*c, u("1#1'01"), false));
}

TEST(ReminderDate, TheHouseRowIsWrittenOnlyWhenTheDateChanges) {
  auto c = freshDb();
  rented(*c, 101, "1#101", "1000", d(2024, 5, 20), 0);
  const QString sql = QStringLiteral("select zjyxq_ys from baseinfo where id=101");
  struct Step {
    const char* change;  // run before the update; empty for none
    bool utilities;
    const char* expected;
    int rowsWritten;
  };
  // Each step builds on the row the previous one left. Paid until 20 June less 5 days gives 15
  // June, less 3 days 17 June, and the utilities date of 31 May less 3 days gives 28 May.
  const Step steps[] = {
      {"", false, "2024-05-15", 1},                                               // none yet
      {"", false, "2024-05-15", 0},                                               // already right
      {"update baseinfo set zjyxq='2024-06-20' where id=101", false, "2024-06-15", 1},  // paid on
      {"update baseinfo set tq_ts=3 where id=101", false, "2024-06-17", 1},       // other reminder days
      {"", true, "2024-05-28", 1},                                                // the utilities date
      {"", true, "2024-05-28", 0},
      {"update baseinfo set zjyxq_ys='2024-05-28 08:30:00' where id=101", true, "2024-05-28", 1},  // another spelling
      {"update baseinfo set zjyxq_sd=null where id=101", true, "", 1},           // no date to count from
      {"", true, "", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.expected);
    if (*s.change) c->executeNative(QString::fromLatin1(s.change));
    ASSERT_TRUE(snapshot::UpdateReminderDate(*c, u("1#101"), s.utilities));
    // Each step expecting 0 follows one that wrote a row, so a count left over from an earlier
    // statement would fail here.
    EXPECT_EQ(c->changes(), s.rowsWritten);
    EXPECT_EQ(column(*c, sql, "zjyxq_ys").first(), u(s.expected));
  }
}

TEST(Lists, HouseCodesAndCurrentClientNames) {
  auto c = freshDb();
  insertHouse(*c, 101, "1#101", "1000");
  insertHouse(*c, 102, "1#102", "1000", {{"expand10", true}});
  insertRow(*c, "baseinfo", {{"flag", 2}, {"name", u("张三")}});
  insertRow(*c, "baseinfo", {{"flag", 2}, {"name", u("李四")}, {"istrue", false}});
  insertRow(*c, "baseinfo", {{"flag", 16}, {"code", u("1")}, {"name", u("一号楼")}});
  // House codes are listed whether or not the house is let; the client names leave out the client
  // who is not current and the flag 16 row.
  EXPECT_EQ(listutil::HouseCodeList(*c), (QStringList{u("1#101"), u("1#102")}));
  EXPECT_EQ(listutil::ActiveClientNames(*c), QStringList{u("张三")});
}
