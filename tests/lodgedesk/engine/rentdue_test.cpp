/*
 * Runs the rent-due list, the rent-validity check and the reminder messages against an in-memory
 * database seeded with houses, tenancies and bills. A fill puts its result in table wcb, which the
 * tests read back through codes() and cell() or open as a query. The reminder test ticks rows in
 * such an open query and hands it to the sender, so a fill has to come first. The current date is
 * passed in as an argument, which ties the expected lists to kToday and not to the clock.
 */
#include "common/engine/rentdue.h"

#include <gtest/gtest.h>

#include "rent_data_fixture.h"
#include "smsrun_gateway.h"
#include "support/test_support.h"

using rentdata::column;
using rentdata::insertRow;
using rentdata::u;

namespace {

const QDate kToday(2026, 1, 20);

class RentDueTest : public ::testing::Test {
 protected:
  // A let house with its current tenancy.
  void let(int id, const char* code, QDate paidUntil, QDate receivable, int noticeDays, const char* tenant,
           const char* phone, int settleDay = 0, QDate utilitiesUntil = {}) {
    // The house gets id 100 + id and carries the tenancy's id in bm_id, so let(1, ...) writes
    // house 101 with bm_id 1. Without a utilities date, zjyxq_sd is written as null.
    rentdata::insertHouse(*db, 100 + id, code, "1500",
                          {{"expand10", true}, {"zjyxq", paidUntil}, {"zjyxq_ys", receivable}, {"bm_id", id},
                           {"zjyxq_sd", utilitiesUntil.isValid() ? QVariant(utilitiesUntil) : QVariant()},
                           {"expand30", "1#"}});
    insertRow(*db, "client_into", {{"id", id}, {"fw_code", code}, {"zkhname", u(tenant)}, {"lxdh", phone},
                                   {"istrue", true}, {"jfdate", settleDay}, {"tq_ts", noticeDays},
                                   {"rs", 5}, {"ls", 6}, {"df", 7.25}, {"mq", 8}});
  }
  void bill(int id, const char* code, const char* tenant, const char* month, double rs, double uprs) {
    insertRow(*db, "cb", {{"id", id}, {"fw_code", code}, {"lxr", u(tenant)}, {"thismonth", month}, {"istrue", true},
                          {"rs", rs}, {"ls", 1}, {"df", 2}, {"mq", 3}, {"uprs", uprs}, {"upls", 0.5}});
  }
  // The order clause is appended to the text, so sql must not already have one of its own.
  QStringList codes(const QString& sql) { return column(*db, sql + " order by kh_id", "fw_code"); }
  // Gives an empty string when the house has no row in the list, because value(0) does not fail on
  // an empty result.
  QString cell(const char* code, const char* field) {
    return column(*db, QString("select * from wcb where fw_code='%1'").arg(code), field).value(0);
  }

  // googletest builds a new fixture object for each test, so no rows carry over from one test to
  // the next.
  std::unique_ptr<db::Connection> db = rentdata::freshDb();
};

TEST_F(RentDueTest, ListsHousesFromTheirLowerBoundToTheirPaidUntilDate) {
  let(1, "H1", kToday, QDate(2026, 1, 10), 0, "甲", "1391");
  let(2, "H2", QDate(2026, 1, 25), QDate(2026, 1, 22), 10, "乙", "1392", 5);
  let(3, "H3", QDate(2026, 1, 19), QDate(2026, 1, 1), 30, "丙", "1393");
  // H4 is due today by its dates, but it has expand10 false and no tenancy row, and has to stay
  // out of every list.
  rentdata::insertHouse(*db, 104, "H4", "900", {{"expand10", false}, {"zjyxq", kToday}, {"zjyxq_ys", kToday}});

  FillRentDueList(*db, 0, "0", kToday);
  EXPECT_EQ(codes("select * from wcb"), QStringList{"H1"});
  // H2's receivable date is still ahead, but its notice days have begun.
  FillRentDueList(*db, 1, "0", kToday);
  EXPECT_EQ(codes("select * from wcb"), (QStringList{"H1", "H2"}));
  // A day later H1's paid-until date of 20 January has passed and H2's receivable date of 22
  // January is still ahead, so nothing is listed.
  FillRentDueList(*db, 0, "0", kToday.addDays(1));
  EXPECT_TRUE(codes("select * from wcb").isEmpty());
}

TEST_F(RentDueTest, ReadingsComeFromTheBillOfTheMonthTheLatestBillOrTheCheckin) {
  let(1, "H1", kToday, kToday, 0, "O'Neil", "1391");
  let(2, "H2", kToday, kToday, 0, "乙", "1392");
  let(3, "H3", kToday, kToday, 0, "丙", "1393");
  bill(20, "H2", "乙", "202601", 20, 12);
  // H3's only bill is from December, so the house still counts as unread in January. That bill's
  // current reading 33 serves as both values, and its previous reading 30 is not used.
  bill(30, "H3", "丙", "202512", 33, 30);
  int rows = 0;
  // The callback runs once for each listed house.
  FillRentDueList(*db, 0, "0", kToday, [&] { ++rows; });
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(codes(RentDueUnreadSql()), (QStringList{"H1", "H3"}));
  EXPECT_EQ(codes(RentDueReadSql()), QStringList{"H2"});
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"H1", "rs", "5"}, {"H1", "rsyl", "5"}, {"H1", "ydl", "7.25"},  // check-in readings twice
      {"H2", "rs", "20"}, {"H2", "rsyl", "12"}, {"H2", "lsyl", "0.5"},  // the month's bill and its previous
      {"H3", "rs", "33"}, {"H3", "rsyl", "33"},                        // latest bill twice
      {"H1", "zkhname", "O'Neil"}, {"H1", "jzlx", "1391"}, {"H1", "fwzj", "1500"}, {"H1", "ts", "202601"},
  };
  for (const auto& [code, field, value] : cases) EXPECT_EQ(cell(code, field), value) << code << " " << field;
}

TEST_F(RentDueTest, UtilitiesMonthlyTakesTheMonthAfterTheUtilitiesDate) {
  let(1, "H1", kToday, kToday, 0, "甲", "1", 0, QDate(2026, 1, 31));
  let(2, "H2", kToday, kToday, 0, "乙", "2", 5, QDate(2026, 1, 5));
  FillRentDueList(*db, 0, "1", kToday);
  EXPECT_EQ(cell("H1", "ts"), "202602");
  EXPECT_EQ(cell("H2", "ts"), "202602");
  // With "0" the utilities date plays no part and the month is that of kToday.
  FillRentDueList(*db, 0, "0", kToday);
  EXPECT_EQ(cell("H1", "ts"), "202601");
}

TEST_F(RentDueTest, AFailedFillLeavesTheLastList) {
  let(1, "H1", kToday, kToday, 0, "甲", "1391");
  FillRentDueList(*db, 0, "0", kToday);
  // The callback throws while the second fill is under way. The error has to reach the caller, and
  // the row from the first fill has to survive it.
  EXPECT_THROW(FillRentDueList(*db, 0, "0", kToday, [] { throw db::Error("stopped", ""); }), db::Error);
  EXPECT_EQ(codes("select * from wcb"), QStringList{"H1"});
}

TEST_F(RentDueTest, ReminderGoesToTickedRowsAfterEitherFill) {
  smstest::Gateway gateway;
  let(1, "H1", kToday, kToday.addDays(-30), 5, "甲", "1391");
  let(2, "H2", kToday, kToday.addDays(-30), 5, "乙", "");
  let(3, "H3", kToday, kToday.addDays(-30), 5, "丙", "1393");
  for (int check = 0; check < 2; ++check) {
    SCOPED_TRACE(check ? "rent-validity check" : "rent-due list");
    // Both passes share one gateway, so its messages are cleared here. The log is not cleared,
    // which is why two entries are expected at the end.
    gateway.sent.clear();
    if (check) CheckRentValidity(*db, kToday); else FillRentDueList(*db, 0, "0", kToday);
    // Ticks set in the open list, as the grid sets them.
    db::Query list(db.get());
    list.open(RentDueUnreadSql());
    // The loop leaves the query past its last row, so the sender has to return to the first row by
    // itself.
    for (list.first(); !list.eof(); list.next())
      if (list.asString("fw_code") != "H3") {
        list.setValue("is_cb", true);
        list.post();
      }
    QStringList lines;
    // H1 is ticked and has a phone, H2 is ticked without one, and H3 has a phone but no tick: one
    // message and one skip line result.
    SendRentDueReminders(list, {"1", "a", "p"}, u("请缴费"), u("张三"), QDateTime(kToday, QTime(9, 30)),
                         {{}, {}, [&](const QString& l) { lines << l; }});
    EXPECT_EQ(gateway.phones(), QStringList{"1391"});
    EXPECT_EQ(gateway.sent.value(0).text, u("H1甲你好,租金在2026-01-20就到期了,请缴费"));
    EXPECT_EQ(lines, QStringList{u("房号：H2联系电话为空，不发送")});
  }
  // The rent-validity rows carry the rent as well as the phone.
  EXPECT_EQ(cell("H1", "fwzj"), "1500");
  // The logged time is the one handed to the sender, not the clock's, with one entry from each
  // pass.
  EXPECT_EQ(column(*db, "select czdate from log1 where gn='未抄表短信群发收费通知'", "czdate"),
            (QStringList{"2026-01-20 09:30:00", "2026-01-20 09:30:00"}));
}

}  // namespace
