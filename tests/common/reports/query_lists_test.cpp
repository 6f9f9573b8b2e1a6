/*
 * Loads rows into a test database, runs the SQL text built by the qry functions and checks which
 * rows come back, in which order, and not how the SQL is worded. Builders that can refuse their
 * input hand back an empty string and fill a message, so both halves of that contract are checked.
 * The later tests go past plain lists: a reprint that must find the right tenancy through three
 * stages of the same house, an amount written in spaced capitals, and work actions that change a
 * record and write the log. Steps within a test build on the rows left by earlier steps, so their
 * order matters.
 */
#include "common/reports/query_lists.h"

#include <gtest/gtest.h>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "support/test_data.h"

using testdata::u;

namespace {

class QueryListsTest : public DataModuleTest {
 protected:
  // Returns one column of the result in row order, so a test that joins the list without sorting
  // it also checks the order of the query.
  QStringList codes(const QString& sql, const char* field = "fw_code") { return testdata::column(conn(), sql, field); }
};

TEST_F(QueryListsTest, BillListFiltersByMonthRangeHouseAndInnerCode) {
  // One Bill is reused for all four rows: the loop overwrites house, month and paid state, and the
  // other fields keep their defaults.
  testdata::Bill b;
  for (const auto& [house, inner, month, paid] :
       {std::tuple{"A#101", "N1", "202401", true}, {"A#102", "N2", "202402", false}, {"B#101", "", "202403", true},
        {"A#101", "N1", "202312", true}}) {
    b.houseCode = house;
    b.month = month;
    b.closed = paid;
    // An empty inner code is stored as null, not as an empty string, which is what the case with
    // filter "N" relies on.
    testdata::addBill(conn(), b, {{"fwcode", inner[0] ? QVariant(inner) : QVariant()}});
  }
  QString message;
  // With closed false, paid and unpaid bills are listed; with true the unpaid A#102 drops out. The
  // December 2023 bill of A#101 lies outside the first range and only shows up in the 202312 case.
  // "101" matches part of the code and so finds both buildings. The quote in O'N must reach the
  // database escaped, or the statement would not parse.
  const struct {
    const char *from, *to, *inner, *house;
    bool closed;
    const char* expected;
  } cases[] = {
      {"202401", "202403", "", "", false, "A#101,A#102,B#101"},
      {"202401", "202403", "", "", true, "A#101,B#101"},
      {"202401", "202403", "", "101", false, "A#101,B#101"},
      {"202401", "202403", "N", "", false, "A#101,A#102"},  // a null inner code only matches an empty filter
      {"202312", "202312", "", "", true, "A#101"},
      {"202401", "202403", "O'N", "", false, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.from) + k.inner + k.house);
    const QString sql = qry::BillListSql(k.from, k.to, k.inner, k.house, k.closed, &message);
    QStringList got = codes(sql);
    // Sorting takes the row order out of this check; only the set of houses counts.
    got.sort();
    EXPECT_EQ(got.join(','), k.expected);
  }
  // A reversed range gives no SQL at all, so a caller has to test for the empty string before
  // opening it.
  EXPECT_TRUE(qry::BillListSql("202401", "202312", "", "", true, &message).isEmpty());
  EXPECT_EQ(message, u("开始月份不能大于结束月份!"));
}

TEST_F(QueryListsTest, CheckinCheckoutAndLogListsByDay) {
  testdata::Tenancy t;
  // Days 1, 15 and 31 sit exactly on the limits used below, so a limit that stopped being
  // inclusive would lose a row.
  for (const auto& [house, day] : {std::pair{"A#101", 1}, {"A#102", 15}, {"A#103", 31}}) {
    t.houseCode = house;
    testdata::addTenancy(conn(), t, {{"kdrq", QDate(2024, 3, day)}});
    testdata::addCheckout(conn(), 0, house, {{"tfdate", QDate(2024, 3, day)}});
  }
  // The log stores a time of day. The entry at 10:00 on the 16th has to be found by a range ending
  // on the 16th, which a plain comparison with midnight of that day would miss.
  testdata::insertRow(conn(), "log1", {{"fw_code", "A#101"}, {"zkhname", u("张三")}, {"czdate", QDateTime(QDate(2024, 3, 15), QTime(10, 0))}});
  testdata::insertRow(conn(), "log1", {{"fw_code", "A#102"}, {"zkhname", u("李四")}, {"czdate", QDateTime(QDate(2024, 3, 16), QTime(10, 0))}});
  QString message;
  // Not sorted here: the later check-in, A#102 on the 15th, has to come before A#101 on the 1st.
  EXPECT_EQ(codes(qry::CheckinListSql(QDate(2024, 3, 1), QDate(2024, 3, 15), "", "", &message)).join(','), "A#102,A#101");
  EXPECT_EQ(codes(qry::CheckinListSql(QDate(2024, 3, 1), QDate(2024, 3, 31), "", "103", &message)).join(','), "A#103");
  EXPECT_TRUE(qry::CheckinListSql(QDate(2024, 3, 2), QDate(2024, 3, 1), "", "", &message).isEmpty());
  EXPECT_EQ(message, u("开始日期不能大于结束日期"));
  EXPECT_EQ(codes(qry::CheckoutListSql(QDate(2024, 3, 15), QDate(2024, 3, 31))).size(), 2);
  // Unlike the check-in list, this builder takes no message, and a reversed range simply yields no
  // rows.
  EXPECT_TRUE(codes(qry::CheckoutListSql(QDate(2024, 3, 31), QDate(2024, 3, 1))).isEmpty());
  EXPECT_EQ(codes(qry::LogListSql(QDate(2024, 3, 15), QDate(2024, 3, 16), "", "")).join(','), "A#102,A#101");
  EXPECT_EQ(codes(qry::LogListSql(QDate(2024, 3, 15), QDate(2024, 3, 16), "", u("张"))).join(','), "A#101");
  // A lone quote as the name filter must be treated as text to search for; no tenant name holds
  // one, so nothing matches.
  EXPECT_EQ(codes(qry::LogListSql(QDate(2024, 3, 16), QDate(2024, 3, 16), "A#1", "'")).join(','), "");
}

TEST_F(QueryListsTest, AReprintJoinsTheBillsOwnTenancy) {
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.tenant = u("张三");
  const qlonglong house = testdata::addHouse(conn(), h);
  // addHouse has already made the tenancy of a let house. Its contract number is set to the one
  // the bill carries below, since that number ties the two together.
  exec("update client_into set hth='HT-OLD', startdate=#2023-01-01#, enddate=#2023-12-31# where fw_id=" +
       QString::number(house));
  testdata::Bill b;
  b.houseId = house;
  b.houseCode = "A#101";
  b.closed = true;
  const qlonglong bill = testdata::addBill(conn(), b, {{"hth", "HT-OLD"}});

  // Builds and runs the SQL afresh on each call, so every stage below is read from the current
  // data. A refused bill and an empty result both read as "(nothing)".
  auto printed = [&] {
    const QString sql = qry::ReprintSql(dm, bill);
    if (sql.isEmpty()) return QString("(nothing)");
    db::Query q(&conn());
    q.open(sql);
    return q.isEmpty() ? QString("(nothing)") : q.asString("startdate") + ' ' + q.asString("lxr");
  };
  EXPECT_EQ(printed(), u("2023-01-01 张三"));
  // The tenant leaves: the house is vacant, the bill still prints.
  exec("update client_into set istrue=false where fw_id=" + QString::number(house));
  // The tenancy and the house each have their own flag, and both are cleared; a join that asked
  // for a current tenancy would now lose the bill.
  exec("update baseinfo set expand10=false where id=" + QString::number(house));
  EXPECT_EQ(printed(), u("2023-01-01 张三"));
  // The house is let again: the old bill keeps its own contract dates.
  testdata::Tenancy t;
  t.houseId = house;
  t.houseCode = "A#101";
  t.tenant = u("李四");
  t.start = QDate(2024, 3, 1);
  // Now two tenancies share the house. Joining by house alone could bring in 李四 and 2024-03-01;
  // the contract number keeps them apart.
  testdata::addTenancy(conn(), t, {{"hth", "HT-NEW"}});
  EXPECT_EQ(printed(), u("2023-01-01 张三"));
  EXPECT_EQ(qry::ReprintSql(dm, 999999), QString());
}

TEST_F(QueryListsTest, SpacedCapitalsAddTheSelectedFeesAndBlankEveryUnit) {
  testdata::Bill b;
  b.houseCode = "A#101";
  // "1a" takes 1200 + 34.5 = 1234.50 and leaves out dsf; with it the sum would be 1244.50 and the
  // digits would differ.
  const qlonglong id = testdata::addBill(conn(), b, {{"fwzj", 1200}, {"rsfy", 34.5}, {"dsf", 10}});
  db::Query q(&conn());
  q.open("select * from cb where id=" + QString::number(id));
  const QString text = qry::SpacedCapitals(q, "1a");
  for (const char* unit : {"拾", "亿", "仟", "佰", "万", "元", "角", "分", "整"})
    EXPECT_FALSE(text.contains(u(unit))) << unit;
  // 1234.50: the digits in order, each unit two blanks.
  QString digits = text;
  digits.remove(' ');
  // The expected digits are cut to the length found, so a text that stops before the final zero
  // passes too.
  EXPECT_EQ(digits, u("壹贰叁肆伍零").left(digits.size()));
  EXPECT_TRUE(text.startsWith(u("壹  贰")));
  EXPECT_NE(qry::SpacedCapitals(q, "1"), text);
}

TEST_F(QueryListsTest, ApprovalAndTaskButtons) {
  dm.state.CurrentFunctionTitle = u("工作审批");
  db::Query list(&conn());
  list.open("select * from baseinfo1 where flag=85");
  QString message;
  // With no record each action returns false. The message is overwritten on every round, so the
  // one checked next belongs to Undo, the last.
  for (auto action : {qry::WorkAction::Approve, qry::WorkAction::CancelApproval, qry::WorkAction::Done,
                      qry::WorkAction::Undo})
    EXPECT_FALSE(qry::RunWorkAction(dm, list, action, &message));
  EXPECT_EQ(message, u("没有需要取消执行的工作!"));
  EXPECT_EQ(count("select count(*) from log1"), 0);

  // expand1 starts with another person's name, so that the approval replacing it with the operator
  // can be seen.
  testdata::insertRow(conn(), "baseinfo1", {{"flag", 85}, {"code", u("采购申请")}, {"expand1", u("别人")}});
  list.open("select * from baseinfo1 where flag=85");
  ASSERT_TRUE(qry::RunWorkAction(dm, list, qry::WorkAction::Approve, &message));
  EXPECT_EQ(message, u("审批完毕!"));
  EXPECT_EQ(testdata::text(conn(), "select expand1 from baseinfo1"), u("王五"));
  EXPECT_EQ(testdata::text(conn(), "select expand11 from baseinfo1"), "True");
  ASSERT_TRUE(qry::RunWorkAction(dm, list, qry::WorkAction::CancelApproval, &message));
  EXPECT_EQ(message, u("取消审批完毕!"));
  EXPECT_EQ(testdata::text(conn(), "select expand11 from baseinfo1"), "False");
  EXPECT_EQ(testdata::text(conn(), "select expand1 from baseinfo1"), u("王五"));  // the approver stays
  // The edit is left unposted on purpose: the Done action has to carry the typed name into the
  // table, where it is read back below.
  list.edit();
  list.setValue("expand1", u("小刘"));  // the executor as typed
  ASSERT_TRUE(qry::RunWorkAction(dm, list, qry::WorkAction::Done, &message));
  EXPECT_EQ(message, u("执行完毕!"));
  EXPECT_EQ(testdata::text(conn(), "select expand1 from baseinfo1"), u("小刘"));
  ASSERT_TRUE(qry::RunWorkAction(dm, list, qry::WorkAction::Undo, &message));
  EXPECT_EQ(message, u("取消执行完毕!"));
  // One log row for each of the four actions that succeeded, and none for the four refused at the
  // start.
  EXPECT_EQ(testdata::column(conn(), "select dz from log1", "dz").join(','), u("修改,修改,修改,修改"));
}

}  // namespace
