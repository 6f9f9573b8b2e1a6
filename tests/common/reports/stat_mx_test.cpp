/*
 * Checks the ledger functions against a small database of money documents of seven kinds.
 * FillLedger gathers the documents of a date range into the dzday table and the list queries then
 * read what it left, so a fill has to come before a list. Reviewing works on the other side:
 * ReviewLine and CancelReviewLine take a line as the ledger shows it and change the js_man lock in
 * the document's own table. The tests change the fixture's filter and the operator's state as they
 * go, so the order of steps within a test matters.
 */
#include "common/reports/stat_mx.h"
#include "support/short_names.h"

#include <gtest/gtest.h>

#include "lodgedesk/engine/dm_fixture.h"
#include "common/engine/form_codes.h"
#include "support/test_data.h"

using testdata::insertRow;
using testdata::u;

namespace {

using testsupport::d;

// One money document of every kind in March 2024 and a bill paid in April.
class LedgerReview : public DataModuleTest {
 protected:
  // By payment date these documents fall on 2, 5, 6, 7, 10, 16 and 20 March, all different, so the
  // expected list order does not depend on ties.
  LedgerReview() {
    db::Connection& c = conn();
    insertRow(c, "client_into", {{"dj_h", "Rzd0000001"}, {"fw_code", "1#101"}, {"zkhname", u("张三")},
                                 {"kdrq", d(2024, 3, 2)}, {"startdate", d(2024, 3, 1)}, {"hj", 1930.0}});
    // Three kinds share baseinfo and are told apart only by flag: 23 for other expenses, 8 for
    // other income, 29 for deposits. The expense has no house.
    insertRow(c, "baseinfo", {{"flag", 23}, {"dj_h", "Zcd0000001"}, {"name", u("水管维修")}, {"expand12", 150.0},
                              {"expand9", d(2024, 3, 5)}});
    insertRow(c, "baseinfo", {{"flag", 8}, {"dj_h", "Srd0000001"}, {"code", "1#101"}, {"expand3", u("张三")},
                              {"expand12", 50.0}, {"expand9", d(2024, 3, 6)}});
    insertRow(c, "baseinfo", {{"flag", 29}, {"dj_h", "Djd0000001"}, {"code", "2#201"}, {"name", u("李四")},
                              {"expand12", 300.0}, {"expand9", d(2024, 3, 7)}});
    insertRow(c, "tf", {{"dj_h", "Tfd0000001"}, {"fw_code", "1#101"}, {"lxr", u("张三")}, {"thfz", 100.0},
                        {"tfdate", d(2024, 3, 20)}});
    // Due on the 15th and paid on the 16th, so March holds it by either date. It starts out with
    // the upload lock that the review test needs.
    insertRow(c, "cb", {{"dj_h", "Sfd0000001"}, {"fw_code", "2#201"}, {"lxr", u("李四")}, {"isover", true},
                        {"cldate", d(2024, 3, 16)}, {"cbdatetime", d(2024, 3, 15)}, {"ssje", 1200.0},
                        {"js_man", u("上传")}});
    // Due on 25 March but paid on 2 April: the one document whose presence in March depends on the
    // date chosen.
    insertRow(c, "cb", {{"dj_h", "Sfd0000002"}, {"fw_code", "2#202"}, {"lxr", u("王五")}, {"isover", true},
                        {"cldate", d(2024, 4, 2)}, {"cbdatetime", d(2024, 3, 25)}, {"ssje", 800.0}});
    insertRow(c, "bfy", {{"dj_h", "Bfd0000001"}, {"code", "1#101"}, {"khname", u("张三")}, {"hj", 60.0},
                         {"expand9", d(2024, 3, 10)}});
    dm.state.RightReview = true;
    filter.start = d(2024, 3, 1);
    filter.end = d(2024, 3, 31);
  }
  // Reads one column of the filled ledger in list order, narrowed by the current filter. It does
  // not fill anything itself.
  QStringList list(const char* field = "dh") {
    return testdata::column(conn(), ledger::LedgerListSql(filter), field);
  }
  // Looks in the source table rather than dzday, so it shows what a review really stored.
  QString lockOf(const char* table, const char* docNo) {
    return testdata::text(conn(), QStringLiteral("select js_man from %1 where dj_h='%2'").arg(table, docNo));
  }
  ledger::LedgerFilter filter;
};

TEST_F(LedgerReview, QueriesByPaymentOrDueDateWithEveryFilter) {
  QString message;
  ASSERT_TRUE(ledger::FillLedger(dm, filter, false, &message));
  // Seven of the eight documents, in date order; the bill paid on 2 April is missing.
  EXPECT_EQ(list("czy"), (QStringList{u("入住"), u("其他支出"), u("其他收入"), u("定金"), u("中途补费"),
                                      u("收租水电"), u("退房")}));
  // The fill copies the lock from cb, which is how a ledger line can show it.
  EXPECT_EQ(testdata::text(conn(), "select js_man from dzday where dh='Sfd0000001'"), u("上传"));
  // By due date the bill paid in April falls in March.
  ASSERT_TRUE(ledger::FillLedger(dm, filter, true, &message));
  EXPECT_TRUE(list().contains("Sfd0000002"));

  // These cases run on the due-date fill above without filling again, which is why Sfd0000002 can
  // appear. The text filters act when the list is read, and part of a value is enough: "2#20"
  // finds houses 2#201 and 2#202.
  const struct {
    const char* name;
    // A pointer to member lets one loop set a different filter field for each case.
    QString ledger::LedgerFilter::*field;
    QString text;
    QStringList docs;
  } cases[] = {
      {"house", &ledger::LedgerFilter::house, "2#20", {"Djd0000001", "Sfd0000001", "Sfd0000002"}},
      {"client", &ledger::LedgerFilter::client, u("李"), {"Djd0000001", "Sfd0000001"}},
      {"kind", &ledger::LedgerFilter::item, u("收租"), {"Sfd0000001", "Sfd0000002"}},
      {"document number", &ledger::LedgerFilter::docNo, "Tfd", {"Tfd0000001"}},
      {"a quote only narrows", &ledger::LedgerFilter::client, "O'Neil", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restored at the end of the round, so that each case narrows by one field only.
    const ledger::LedgerFilter saved = filter;
    filter.*(c.field) = c.text;
    QStringList docs = list();
    // The list comes in date order while the expected numbers are written in number order.
    docs.sort();
    EXPECT_EQ(docs, c.docs);
    filter = saved;
  }

  // A start after the end is refused and the last list stays.
  filter.start = d(2024, 4, 1);
  EXPECT_FALSE(ledger::FillLedger(dm, filter, false, &message));
  EXPECT_EQ(message, u("开始日期不能大于结束日期"));
  // All eight documents are still there from the due-date fill, so the refusal came before the
  // table was touched.
  EXPECT_EQ(testdata::text(conn(), "select count(*) from dzday"), "8");
}

// The window's list, sorted in memory, holds the lines of the list's own "order by" in the same
// order, in both programs and by both dates: houses that differ only in case, a line without a
// house, and documents of one house on one day (kept in the order dzday holds them).
TEST_F(LedgerReview, TheWindowsListIsTheOrderedListLineForLine) {
  db::Connection& c = conn();
  insertRow(c, "cb", {{"dj_h", "Sfd0000003"}, {"fw_code", "a#301"}, {"lxr", u("赵六")}, {"isover", true},
                      {"cldate", d(2024, 3, 16)}, {"cbdatetime", d(2024, 3, 15)}, {"ssje", 500.0}});
  // Due on 15 February, so the filter has to start in February for the due-date rounds to include
  // it. Its house differs from the line above only in case.
  insertRow(c, "cb", {{"dj_h", "Sfd0000004"}, {"fw_code", "A#301"}, {"lxr", u("赵六")}, {"isover", true},
                      {"cldate", d(2024, 3, 16)}, {"cbdatetime", d(2024, 2, 15)}, {"ssje", 400.0}});
  // This and the next document share house 2#201 and 16 March with Sfd0000001, which makes a tie
  // by payment date.
  insertRow(c, "bfy", {{"dj_h", "Bfd0000002"}, {"code", "2#201"}, {"khname", u("李四")}, {"hj", 30.0},
                       {"expand9", d(2024, 3, 16)}});
  insertRow(c, "bfy", {{"dj_h", "Bfd0000003"}, {"code", "2#201"}, {"khname", u("李四")}, {"hj", 20.0},
                       {"expand9", d(2024, 3, 16)}});
  insertRow(c, "baseinfo", {{"flag", 23}, {"dj_h", "Zcd0000002"}, {"expand12", 10.0}, {"expand9", d(2024, 3, 16)}});
  filter.start = d(2024, 2, 1);
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const bool byDueDate : {false, true}) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome" : "lodgedesk") << " by "
                                      << (byDueDate ? "due" : "payment") << " date");
      QString message;
      // Filled afresh in each round because the date choice changes the content: 12 lines by
      // payment date, 13 by due date, where Sfd0000002 joins.
      ASSERT_TRUE(ledger::FillLedger(dm, filter, byDueDate, &message));
      db::Query ordered(&c), window(&c);
      ordered.open(ledger::LedgerListSql(filter, product));
      ledger::OpenLedgerList(window, filter, product);
      ASSERT_EQ(window.fieldNames(), ordered.fieldNames());
      // Asserted rather than expected, since the loops below index the window's rows by the
      // ordered query's counts.
      ASSERT_EQ(window.recordCount(), ordered.recordCount());
      // Two empty lists would also agree, so a minimum size keeps the comparison meaningful.
      EXPECT_GE(window.recordCount(), 10);
      for (int r = 0; r < ordered.recordCount(); ++r)
        for (int f = 0; f < ordered.fieldCount(); ++f)
          EXPECT_EQ(window.valueAt(r, f), ordered.valueAt(r, f)) << "line " << r << " " << ordered.fieldName(f).toStdString();
    }
  }
}

TEST_F(LedgerReview, EveryKindOpensItsCorrectionWindowAndSourceRow) {
  const struct {
    const char* kind;
    int code;
    const char* caption;
    const char* docNo;
  } cases[] = {
      {"入住", 26, "入住纠正", "Rzd0000001"},     {"其他支出", 84, "其他支出", "Zcd0000001"},
      {"其他收入", 17, "其他收入", "Srd0000001"}, {"定金", 4, "定金管理", "Djd0000001"},
      {"退房", 87, "退房纠正", "Tfd0000001"},     {"收租水电", 112, "收租水电纠正", "Sfd0000002"},
      {"中途补费", 0, "中途补费", "Bfd0000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ledger::DrillTarget t;
    ASSERT_TRUE(ledger::DrillDownTarget(u(c.kind), &t));
    EXPECT_EQ(t.code, c.code);
    EXPECT_EQ(t.caption, u(c.caption));
    // A code of 0 stands for a kind without a function code of its own; its form code then comes
    // from formcode::kExtraFeeRecords.
    EXPECT_EQ(t.formCode, c.code ? c.code : formcode::kExtraFeeRecords);
    db::Query q(&conn());
    q.open(ledger::SourceRowSql(u(c.kind), c.docNo));
    // The kind picks the source table and the number picks the row, so exactly one seeded document
    // must come back.
    EXPECT_EQ(q.recordCount(), 1);
  }
  ledger::DrillTarget t;
  // An unknown kind is reported by the return value, which callers have to check before using the
  // target.
  EXPECT_FALSE(ledger::DrillDownTarget(u("其他"), &t));
}

TEST_F(LedgerReview, ReviewAndCancelReviewWithTheirLocks) {
  QStringList vouchers;
  // Takes the place of the voucher window and notes each document number it is called with.
  auto voucher = [&](const QString& docNo) { vouchers << docNo; };
  const ledger::LedgerLine bill{u("收租水电"), "Sfd0000002", ""};

  ASSERT_TRUE(ledger::ReviewLine(dm, &bill, voucher));
  EXPECT_EQ(vouchers, QStringList{"Sfd0000002"});
  // The lock is the name of the reviewing operator, and that name later decides who may cancel.
  EXPECT_EQ(lockOf("cb", "Sfd0000002"), u("王五"));
  EXPECT_EQ(dialogs.lastMessage(), u("审核成功！"));

  // The line as the ledger shows it after the review.
  const ledger::LedgerLine reviewed{bill.kind, bill.docNo, u("王五")};
  // A LedgerLine is a snapshot, so the lock has to be given by hand here; with it set, a second
  // review is refused.
  EXPECT_FALSE(ledger::ReviewLine(dm, &reviewed, voucher));
  EXPECT_EQ(dialogs.lastMessage(), u("该数据已经锁定，不可重复审核!"));
  dm.state.OperatorName = u("李四");
  // The operator is now someone other than the name in the lock, so the cancel is refused.
  EXPECT_FALSE(ledger::CancelReviewLine(dm, &reviewed));
  EXPECT_EQ(dialogs.lastMessage(), u("解铃还需系铃人，你没权力取消审核!"));
  dm.state.OperatorName = u("王五");
  ASSERT_TRUE(ledger::CancelReviewLine(dm, &reviewed));
  EXPECT_EQ(lockOf("cb", "Sfd0000002"), "");
  EXPECT_EQ(dialogs.lastMessage(), u("取消审核成功！"));
  // The same line cancelled again, as the ledger still shows it: nothing left to free.
  EXPECT_FALSE(ledger::CancelReviewLine(dm, &reviewed));
  // The snapshot still names this operator, so the refusal can only come from the source row,
  // whose lock the first cancel emptied.
  EXPECT_EQ(dialogs.lastMessage(), u("该数据没有锁定，不需要取消审核!"));

  // A line reviewed by someone else since the ledger was filled: the source row refuses it.
  conn().execute(QStringLiteral("update tf set js_man='%1'").arg(u("李四")));
  const ledger::LedgerLine stale{u("退房"), "Tfd0000001", ""};
  EXPECT_FALSE(ledger::ReviewLine(dm, &stale, voucher));
  // The other operator's lock must survive the refused review.
  EXPECT_EQ(lockOf("tf", "Tfd0000001"), u("李四"));

  // The upload lock holds for everyone, an operator named like it included.
  const ledger::LedgerLine uploaded{u("收租水电"), "Sfd0000001", u("上传")};
  dm.state.OperatorName = u("上传");
  // Operator and lock now hold the same text, so a plain comparison of names would let the cancel
  // below through.
  EXPECT_FALSE(ledger::ReviewLine(dm, &uploaded, voucher));
  EXPECT_FALSE(ledger::CancelReviewLine(dm, &uploaded));
  EXPECT_EQ(dialogs.lastMessage(), u("解铃还需系铃人，你没权力取消审核!"));
  EXPECT_EQ(lockOf("cb", "Sfd0000001"), u("上传"));

  // An empty list and an operator without the review right.
  dialogs.clear();
  // A null line means that nothing is selected. Both calls must answer with a message instead of
  // reading it.
  EXPECT_FALSE(ledger::ReviewLine(dm, nullptr, voucher));
  EXPECT_FALSE(ledger::CancelReviewLine(dm, nullptr));
  dm.state.RightReview = false;
  // This bill is unlocked in the snapshot and, after the cancel, in cb too, so the missing right
  // is the only reason left to refuse.
  EXPECT_FALSE(ledger::ReviewLine(dm, &bill, voucher));
  EXPECT_EQ(dialogs.messages(), (QStringList{u("没有需要审核的信息!"), u("没有需要取消审核的信息!"),
                                             u("你没数据审核权力，不能审核或取消审核！")}));
  EXPECT_EQ(vouchers.size(), 2);  // the refused reviews never showed the voucher window
}

}  // namespace
