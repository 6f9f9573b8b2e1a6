/*
 * Checks how vacant days are worked out, first for single houses in memory and then through the
 * database. VacantDays turns the check-ins and check-outs of one month into a flag per day, under
 * one of two rule sets. The database tests add houses and stays, run a fill that writes its result
 * table, and read it back through the matching list query, so the fill must come first. The last
 * test weighs the vacant days by area to give a percentage for each month.
 */
#include "common/reports/vacancy.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/test_data.h"

using testdata::u;

namespace {

// The day comes first and the month defaults to March: d(5, 1) is 5 January 2024.
QDate d(int day, int month = 3) { return QDate(2024, month, day); }

// The vacant days as runs "a-b" joined by commas, "" when none.
QString runs(const vacancy::Days& days) {
  QStringList out;
  // Days are indexed from 1, so days[1] is the first of the month. The scan goes to 31 even for
  // short months, which exposes a day wrongly set past the month's end.
  for (int day = 1; day <= 31; ++day) {
    if (!days[day]) continue;
    // Stretches the run while the next day is vacant; the bound of 31 keeps the look-ahead inside
    // the month's days.
    int end = day;
    while (end < 31 && days[end + 1]) ++end;
    out << (end == day ? QString::number(day) : QStringLiteral("%1-%2").arg(day).arg(end));
    // Continues after the run, otherwise 20-31 would be followed by 21-31 and so on.
    day = end;
  }
  return out.join(',');
}

// A check-in day counts as let and a check-out day as vacant: out on the 5th and in again on the
// 12th leaves 5-11.
TEST(VacancyRules, DaysOfAHouseInAMonth) {
  const struct {
    const char* name;
    // The initialisers give the check-ins of the month, its check-outs, then one check-in and one
    // check-out from before it. The two earlier dates decide how the month begins: in on 5 January
    // and out on 10 February means vacant, while out on 10 January and in on the 20th means let.
    vacancy::HouseMonth h;
    // Cuts the result: a check-out on the 20th gives 20-29 when the month has 29 days.
    int monthDays;
    const char* expected;
  } cases[] = {
      {"never let", {}, 31, "1-31"},
      {"never let, February of a common year", {}, 28, "1-28"},
      {"never let, 30-day month", {}, 30, "1-30"},
      {"let since an earlier month", {{}, {}, d(5, 1), {}}, 31, ""},
      {"let again after an earlier check-out", {{}, {}, d(20, 1), d(10, 1)}, 31, ""},
      {"checked out in an earlier month", {{}, {}, d(5, 1), d(10, 2)}, 31, "1-31"},
      {"checked in on the 10th", {{d(10)}, {}, {}, {}}, 31, "1-9"},
      {"checked in on the first day", {{d(1)}, {}, {}, {}}, 31, ""},
      {"checked in on the last day", {{d(31)}, {}, {}, {}}, 31, "1-30"},
      {"checked out on the 20th", {{}, {d(20)}, d(1, 1), {}}, 31, "20-31"},
      {"checked out on the first day", {{}, {d(1)}, d(1, 1), {}}, 31, "1-31"},
      {"checked out on the last day of April", {{}, {d(30, 4)}, d(1, 1), {}}, 30, "30"},
      {"out on the 5th, in again on the 12th", {{d(12)}, {d(5)}, {}, {}}, 31, "5-11"},
      {"out and in on the same day", {{d(12)}, {d(12)}, {}, {}}, 31, ""},
      {"in on the 5th, out on the 20th", {{d(5)}, {d(20)}, {}, {}}, 31, "1-4,20-31"},
      {"one check-in, two check-outs", {{d(12)}, {d(3), d(25)}, {}, {}}, 31, "3-11,25-31"},
      {"first check-out after the check-in", {{d(12)}, {d(15), d(25)}, {}, {}}, 31, "25-31"},
      {"two stays", {{d(3), d(20)}, {d(10)}, {}, {}}, 31, "1-2,10-19"},
      {"two check-ins, no check-out", {{d(3), d(20)}, {}, {}, {}}, 31, "1-2"},
      {"month cut: out on the 20th in February", {{}, {d(20, 2)}, d(1, 1), {}}, 29, "20-29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vacancy::Days days = vacancy::VacantDays(c.h, c.monthDays);
    EXPECT_EQ(runs(days), QString::fromUtf8(c.expected));
  }
}

// The day grid and the profit-analysis page read one case differently: a check-in and a later
// check-out in the same month. Everything else reads alike.
TEST(VacancyRules, TheTwoWindowsDifferOnlyOnAShortStay) {
  // Under the page's rules the days before a short stay are not counted: in on the 10th and out on
  // the 11th is 1-9,11-31 on the grid but 11-31 on the page. With the check-out before the
  // check-in, or with more than one of either, the cases expect equal results.
  const vacancy::Rules grid{}, page{false, true};
  const struct {
    const char* name;
    vacancy::HouseMonth h;
    const char* onGrid;
    const char* onPage;
  } cases[] = {
      {"in on the 5th, out on the 20th", {{d(5)}, {d(20)}, {}, {}}, "1-4,20-31", "20-31"},
      {"in on the first day, out on the last", {{d(1)}, {d(31)}, {}, {}}, "31", "31"},
      {"in on the 10th, out on the 11th", {{d(10)}, {d(11)}, {}, {}}, "1-9,11-31", "11-31"},
      {"out on the 5th, in on the 20th", {{d(20)}, {d(5)}, {}, {}}, "5-19", "5-19"},
      {"out and in on the same day", {{d(12)}, {d(12)}, {}, {}}, "", ""},
      {"checked in on the 10th", {{d(10)}, {}, {}, {}}, "1-9", "1-9"},
      {"two check-outs around a check-in", {{d(12)}, {d(3), d(25)}, {}, {}}, "3-11,25-31", "3-11,25-31"},
      {"two stays", {{d(3), d(20)}, {d(10)}, {}, {}}, "1-2,10-19", "1-2,10-19"},
      {"never let", {}, "1-31", "1-31"},
      {"moved out in an earlier month", {{}, {}, d(5, 1), d(10, 2)}, "1-31", "1-31"},
      {"let since an earlier month", {{}, {}, d(5, 1), {}}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rule sets get the same house and a 31-day month, so a difference can only come from the
    // rules.
    EXPECT_EQ(runs(vacancy::VacantDays(c.h, 31, grid)), QString::fromUtf8(c.onGrid));
    EXPECT_EQ(runs(vacancy::VacantDays(c.h, 31, page)), QString::fromUtf8(c.onPage));
  }
}

struct VacancyDb : ::testing::Test {
  // Each test gets its own fixture object and so its own database; houses from one test never show
  // up in another.
  std::unique_ptr<db::Connection> c = testdata::freshDb();

  // Returns the house id that checkin and checkout need. The building is also stored in expand7,
  // and the area goes into expand1 as a QVariant so that a test can store text there.
  qlonglong house(const char* room, const char* building = "A", const QVariant& area = 20) {
    testdata::House h;
    h.building = u(building);
    h.room = u(room);
    return testdata::addHouse(*c, h, {{"expand7", u(building)}, {"expand1", area}});
  }
  void checkin(qlonglong house, const QDate& day) {
    testdata::insertRow(*c, "client_into", {{"fw_id", house}, {"startdate", day}});
  }
  void checkout(qlonglong house, const QDate& day) { testdata::addCheckout(*c, house, QString(), {{"tfdate", day}}); }
  // Joins the house codes and their hjts totals as two lists in the same order: the third number
  // belongs to the third house.
  QString grid(bool onlyVacant = false) {
    return testdata::column(*c, vacancy::VacancyListSql(onlyVacant), "fw_code").join(',') + " | " +
           testdata::column(*c, vacancy::VacancyListSql(onlyVacant), "hjts").join(',');
  }
};

TEST_F(VacancyDb, TheDayGridHoldsEveryHouseOfTheBuildingWithItsVacantDays) {
  // In February 2024, A#101 is checked in only in March and counts 29 days, A#102 is let since
  // January and counts 0, and A#103 is left on the 20th and counts 20 to 29, which is 10.
  const qlonglong a1 = house("101"), a2 = house("102"), a3 = house("103");
  house("104");  // never let
  const qlonglong b1 = house("201", "B");
  checkin(a1, d(10));
  checkin(a2, d(5, 1));
  checkout(a3, d(20, 2));
  checkin(b1, d(1, 1));
  checkout(b1, d(20, 2));

  vacancy::FillVacancy(*c, 2024, 2, QString());
  EXPECT_EQ(grid(), u("A#101,A#102,A#103,A#104,B#201 | 29,0,10,29,10"));
  // February ends on the 29th, so day30 is 0 even for a house that was never let.
  EXPECT_EQ(testdata::text(*c, "select day30 from tmp_xzt where fw_code='A#104'"), "0");
  EXPECT_EQ(testdata::text(*c, "select day20 from tmp_xzt where fw_code='A#103'"), "1");
  EXPECT_EQ(testdata::text(*c, "select day19 from tmp_xzt where fw_code='A#103'"), "0");

  vacancy::FillVacancy(*c, 2024, 3, u("A"));
  // The new fill replaces the February rows, and B#201 is gone because only building A was asked
  // for. A#101 is vacant from the 1st to the 9th.
  EXPECT_EQ(grid(), u("A#101,A#102,A#103,A#104 | 9,0,31,31"));
  // The narrowed list drops A#102, whose total is 0.
  EXPECT_EQ(grid(true), u("A#101,A#103,A#104 | 9,31,31"));
}

// The profit-analysis page: office and building filters, let days left empty, days past the
// month's end 0, the grid narrowed by office.
TEST_F(VacancyDb, ThePageFillsTheHousesOfTheOfficeAndBuildingWithLetDaysEmpty) {
  const qlonglong a1 = house("101"), a2 = house("102");
  const qlonglong b1 = house("201", "B");
  house("301", "C");
  c->execute(u("update baseinfo set expand30='东区' where flag=4 and expand7 in ('A','B')"));
  // A null office, to see how the office filters treat a house that has none.
  c->execute(u("update baseinfo set expand30=null where flag=4 and expand7='C'"));
  checkin(a1, d(5, 4));
  checkout(a1, d(20, 4));  // April, a short stay
  checkin(a2, d(10, 4));
  checkin(b1, d(1, 1));

  const vacancy::Rules page{false, true};
  // The scope takes the building first and the office second. Part of the office name is enough to
  // match.
  vacancy::FillVacancy(*c, 2024, 4, vacancy::Scope{QString(), u("东")}, page);
  const auto rows = [&](const QString& sql) {
    return testdata::column(*c, sql, "fw_code").join(',') + " | " + testdata::column(*c, sql, "hjts").join(',');
  };
  // A#101 counts 20 to 30 April, 11 days, without the 4 days before its short stay. A#102 counts 1
  // to 9, and B#201 is let all month.
  EXPECT_EQ(rows(vacancy::VacancyPageSql(QString())), u("A#101,A#102,B#201 | 11,9,0"));
  EXPECT_EQ(testdata::text(*c, "select day19 from tmp_xzt where fw_code='A#101'"), "");   // let
  // Under the page's rules the days before the stay are stored like let days, empty and not 0.
  EXPECT_EQ(testdata::text(*c, "select day4 from tmp_xzt where fw_code='A#101'"), "");    // before the stay
  EXPECT_EQ(testdata::text(*c, "select day20 from tmp_xzt where fw_code='A#101'"), "1");
  EXPECT_EQ(testdata::text(*c, "select day31 from tmp_xzt where fw_code='A#101'"), "0");  // April has 30
  EXPECT_EQ(testdata::text(*c, "select day9 from tmp_xzt where fw_code='A#102'"), "1");

  // Without an office every house is taken; a house without an office still matches "".
  vacancy::FillVacancy(*c, 2024, 4, vacancy::Scope{u("C"), QString()}, page);
  EXPECT_EQ(rows(vacancy::VacancyPageSql(QString())), u("C#301 | 30"));
  // The fill kept C#301, but narrowing the list by an office drops it, as its office is null. Two
  // empty lists join to " | ".
  EXPECT_EQ(rows(vacancy::VacancyPageSql(u("东"))), u(" | "));
  // A quote in a filter is text, not SQL.
  vacancy::FillVacancy(*c, 2024, 4, vacancy::Scope{u("A' or '1'='1"), QString()}, page);
  // Taken as SQL, the quoted text would be true for every house and fill the table; as text it
  // matches no building.
  EXPECT_EQ(rows(vacancy::VacancyPageSql(u("'"))), u(" | "));
}

TEST_F(VacancyDb, VacantAreaRatioPerMonth) {
  const qlonglong a1 = house("101", "A", 30), a2 = house("102", "A", 10);
  house("201", "B", u(""));       // no area: stored as 0
  house("202", "B", u("大约20"));  // not a number: counts 0, listed
  checkin(a1, d(16, 4));           // April: 15 of 30 days vacant
  checkin(a2, d(1, 1));            // let all along

  QString message;
  QStringList skipped;
  // The start month is after the end month, so the call returns false and sets the message.
  EXPECT_FALSE(vacancy::FillVacantAreaRatio(*c, 2024, 5, 4, QString(), &message, &skipped));
  EXPECT_EQ(message, u("前面月份不能大于后面的结束月份!"));

  ASSERT_TRUE(vacancy::FillVacantAreaRatio(*c, 2024, 3, 5, QString(), &message, &skipped));
  // Only the text that is not a number is reported as skipped; the empty area is not.
  EXPECT_EQ(skipped, QStringList{u("B#202")});
  // The empty area was changed in baseinfo itself, so this fill also writes to the house records.
  EXPECT_EQ(testdata::text(*c, "select expand1 from baseinfo where code='B#201'"), "0");
  // March: A#101 empty all month, 30 of 40.01; April: 15/30 x 30 of 40.01; May: let.
  const double total = 40.01;
  // One row per month, read in month order. je1 holds the unrounded percentage.
  const QStringList raw = testdata::column(*c, "select je1 from stat_bt order by je", "je1");
  // Must stop the test on failure, because the lines below index three values.
  ASSERT_EQ(raw.size(), 3);
  EXPECT_NEAR(raw[0].toDouble(), 30 * 100 / total, 1e-9);
  EXPECT_NEAR(raw[1].toDouble(), 15 * 30 * 100 / 30.0 / total, 1e-9);
  EXPECT_NEAR(raw[2].toDouble(), 0, 1e-9);
  // The chart query rounds to whole numbers: 74.98 becomes 75 and 37.49 becomes 37.
  EXPECT_EQ(testdata::column(*c, vacancy::VacantAreaChartSql(), "je1").join(','), "75,37,0");

  // A building that matches nothing gives 0 every month; every house vacant gives 100.
  ASSERT_TRUE(vacancy::FillVacantAreaRatio(*c, 2024, 3, 3, u("Z"), &message));
  // A single value also shows that the three months of the earlier fill were replaced.
  EXPECT_EQ(testdata::column(*c, vacancy::VacantAreaChartSql(), "je1").join(','), "0");
  // Without check-ins both measured houses are vacant all February: 40 x 100 / 40.01 is 99.98,
  // which the chart shows as 100.
  c->execute(u("delete * from client_into"));
  ASSERT_TRUE(vacancy::FillVacantAreaRatio(*c, 2024, 2, 2, QString(), &message));
  EXPECT_EQ(testdata::column(*c, vacancy::VacantAreaChartSql(), "je1").join(','), "100");
}

}  // namespace
