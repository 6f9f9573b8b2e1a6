/*
 * Checks how the data module posts, deletes and reviews records, and what it writes to the log
 * table log1. The audit tests change a dataset, call the module and compare the log rows as joined
 * text; the operator and the fixed time in them come from the shared fixture. The review tests
 * keep their own open query on one row, so that the row can be changed behind it. Messages and
 * questions go through scripted dialogs.
 */
#include "dm_fixture.h"

namespace {

// Sets the branch name that new records receive and reads the log through a separate query, so
// each comparison sees what is stored at that moment.
class Audit : public DataModuleTest {
 protected:
  Audit() { dm.settings.BranchName = QStringLiteral("东区"); }
  QStringList logRows() {
    db::Query q(&conn());
    q.open("select gn, dz, fw_code, zkhname, czr, czdate from log1 order by id");
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
      rows << QStringList{q.asString("gn"), q.asString("dz"), q.asString("fw_code"), q.asString("zkhname"),
                          q.asString("czr"), q.asDateTime("czdate").toString("yyyy-MM-dd HH:mm:ss")}
                  .join('|');
    return rows;
  }
};

TEST_F(Audit, PostOfANewRecordFillsTheBranchAndLogsAnInsert) {
  db::Query& fw = dm.cdsFw;
  fw.open();
  fw.insert();
  fw.setValue("id", 300);
  fw.setValue("flag", 4);
  fw.setValue("code", "A-101");
  // The quote in O'Neil must reach the log unchanged, which shows that names containing quotes can
  // be logged.
  dm.PostWithLog(fw, "A-101", "O'Neil");
  EXPECT_EQ(scalar("select expand30 from baseinfo where id=300").toString(), QStringLiteral("东区"));
  EXPECT_EQ(logRows(), QStringList{QStringLiteral("客户入住登记|新增|A-101|O'Neil|王五|2024-03-15 09:30:00")});

  fw.edit();
  fw.setValue("name", "changed");
  // A branch that is already filled in must survive the post; the module's own 东区 replaces only an
  // empty one.
  fw.setValue("expand30", "西区");
  dm.PostWithLog(fw, "A-101", QString());
  EXPECT_EQ(scalar("select expand30 from baseinfo where id=300").toString(), QStringLiteral("西区"));
  EXPECT_EQ(logRows().last(), QStringLiteral("客户入住登记|修改|A-101||王五|2024-03-15 09:30:00"));
}

TEST_F(Audit, DatasetWithoutBranchIsPostedUnchangedAndBrowseStateWritesNothing) {
  db::Query& tf = dm.cdsTf;
  tf.open();
  tf.insert();
  tf.setValue("id", 5);
  tf.setValue("fw_code", "B-2");
  dm.PostWithLog(tf, "B-2", "张三");
  EXPECT_EQ(count("select count(*) from tf where id=5 and fw_code='B-2'"), 1);
  EXPECT_EQ(logRows().size(), 1);
  dm.PostWithLog(tf, "B-2", "张三");  // browsing: nothing to post, nothing to log
  EXPECT_EQ(logRows().size(), 1);
}

TEST_F(Audit, FailedPostLeavesNoAuditRow) {
  exec("insert into tf(id, fw_code) values(5, 'B-2')");
  db::Query& tf = dm.cdsTf;
  tf.open();
  tf.insert();
  tf.setValue("id", 5);  // key taken
  // The key 5 is already in the table, so the post throws. The log must stay empty, since a row
  // there would report a change that never happened.
  EXPECT_THROW(dm.PostWithLog(tf, "B-2", ""), db::Error);
  EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(Audit, PostWithLogReopenReadsTheRowsAnew) {
  db::Query& tf = dm.cdsTf;
  tf.open();
  // This row goes in after the dataset was opened, so the count of 2 below is reached only if the
  // post also reads the table again.
  exec("insert into tf(id, fw_code) values(1, 'X')");  // written by someone else meanwhile
  tf.insert();
  tf.setValue("id", 2);
  dm.PostWithLogReopen(tf, "Y", "");
  EXPECT_EQ(tf.recordCount(), 2);
}

TEST_F(Audit, ConfirmDeleteAsksAndDeletesOnlyOnYesWithARecord) {
  exec("insert into tf(id, fw_code) values(7, 'C-3')");
  db::Query& tf = dm.cdsTf;
  tf.open();
  // Answers are queued before the call, which asks its question and acts on the reply before it
  // returns.
  dialogs.answerNo();
  dm.ConfirmDelete(tf, QStringLiteral("退房信息"), "C-3");
  EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("是否要删除该退房信息"));
  EXPECT_EQ(count("select count(*) from tf"), 1);
  EXPECT_TRUE(logRows().isEmpty());

  dialogs.answerYes();
  dm.ConfirmDelete(tf, QStringLiteral("退房信息"), "C-3");
  EXPECT_EQ(count("select count(*) from tf"), 0);
  EXPECT_EQ(logRows(), QStringList{QStringLiteral("客户入住登记|删除|C-3||王五|2024-03-15 09:30:00")});

  // Even with a yes waiting, an empty dataset has nothing to delete and must add no log row.
  dialogs.answerYes();
  dm.ConfirmDelete(tf, QStringLiteral("退房信息"), "C-3");  // nothing left
  EXPECT_EQ(logRows().size(), 1);
}

TEST_F(Audit, DeleteWhereDeletesByConditionAndFailsSilently) {
  exec("insert into tf(id, fw_code) values(1, 'A')");
  exec("insert into tf(id, fw_code) values(2, 'B')");
  dm.DeleteWhere("tf", "where fw_code='A'", true);
  EXPECT_EQ(count("select count(*) from tf"), 1);
  // A condition the database rejects must not throw out of the call, nor remove anything.
  dm.DeleteWhere("tf", "where nosuchcolumn=1", true);
  // The table argument must be one plain name; with a second statement attached nothing runs. The
  // count on cb further down would fail if that table had been dropped.
  dm.DeleteWhere("tf; drop table cb", "", true);
  EXPECT_EQ(count("select count(*) from tf"), 1);
  EXPECT_EQ(count("select count(*) from cb"), 0);  // still there
  // An empty condition deletes every row of the table.
  dm.DeleteWhere("tf", "", true);
  EXPECT_EQ(count("select count(*) from tf"), 0);
}

// Prepares one unreviewed row and an operator with the review right. The query is opened after the
// insert, because it works on the rows it has read; tests that change the table with SQL call
// reopen when the query should see it.
class Review : public DataModuleTest {
 protected:
  Review() {
    dm.state.RightReview = true;
    dm.state.PhotoPath = "/photos/1.jpg";
    exec("insert into tf(id, fw_code, js_man) values(1, 'A', '')");
    bills.open("select * from tf order by id");
  }
  QString reviewer() { return scalar("select js_man from tf where id=1").toString(); }
  db::Query bills{&conn()};
};

TEST_F(Review, LockAllowsBlankOrOwnReviewerOnly) {
  struct Case { const char* jsMan; bool allowed; };
  // A reviewer of only spaces counts as blank, so the record is still open to everyone.
  for (const Case c : {Case{"", true}, Case{"   ", true}, Case{"王五", true}, Case{"李四", false}}) {
    exec(QStringLiteral("update tf set js_man='%1'").arg(c.jsMan));
    bills.reopen();
    dialogs.clear();
    EXPECT_EQ(dm.CheckReviewLock(bills), c.allowed) << c.jsMan;
    EXPECT_EQ(dialogs.messages(), c.allowed ? QStringList() : QStringList{QStringLiteral("该数据已经审核，你没有权力操作数据!")});
  }
}

TEST_F(Review, ReviewAndCancelByTheReviewer) {
  dm.ReviewRecord(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("审核成功！"));
  EXPECT_EQ(reviewer(), QStringLiteral("王五"));
  EXPECT_EQ(scalar("select dj_dir from tf where id=1").toString(), QString("/photos/1.jpg"));
  EXPECT_EQ(scalar("select js_date from tf where id=1").toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(9, 30)));

  // The second review is refused even though the same operator made the first one.
  dm.ReviewRecord(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("该数据已经锁定，不可重复审核!"));

  // The clock moves on so that the time written by the cancellation can be told from that of the
  // review: js_date is set to the new time, not emptied.
  Clock::setFixed(QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
  dm.CancelReview(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("取消审核成功！"));
  EXPECT_EQ(reviewer(), QString());
  EXPECT_EQ(scalar("select dj_dir from tf where id=1").toString(), QString());
  EXPECT_EQ(scalar("select js_date from tf where id=1").toDateTime(), QDateTime(QDate(2024, 3, 16), QTime(8, 0)));

  dm.CancelReview(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("该数据没有锁定，不需要取消审核!"));
}

TEST_F(Review, RefusalsLeaveTheRecord) {
  exec("update tf set js_man='李四'");
  bills.reopen();
  dm.CancelReview(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("解铃还需系铃人，你没权力取消审核!"));
  EXPECT_EQ(reviewer(), QStringLiteral("李四"));

  dm.state.RightReview = false;
  dm.ReviewRecord(bills);
  dm.CancelReview(bills);
  // The first message belongs to the refused cancellation above, so it is skipped; the two calls
  // without the right give the same text.
  EXPECT_EQ(dialogs.messages().mid(1), (QStringList{QStringLiteral("你没数据审核权力，不能审核或取消审核！"),
                                                   QStringLiteral("你没数据审核权力，不能审核或取消审核！")}));
  EXPECT_EQ(reviewer(), QStringLiteral("李四"));

  dm.state.RightReview = true;
  exec("delete from tf");
  bills.reopen();
  dm.ReviewRecord(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("没有需要审核的信息!"));
  dm.CancelReview(bills);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("没有需要取消审核的信息!"));
}

// Another operator changed or deleted the record after the window read it: the review and its
// cancellation are refused with the stale-row message and write nothing.
TEST_F(Review, ARecordChangedOrDeletedSinceReadIsRefused) {
  // The changed column has nothing to do with reviewing, yet the review must be refused, since the
  // row is no longer the one that was read.
  exec("update tf set fw_code='B' where id=1");
  dm.ReviewRecord(bills);
  EXPECT_EQ(dialogs.lastMessage(), db::kRowChangedMessage);
  EXPECT_EQ(reviewer(), QString());

  bills.reopen();
  dm.ReviewRecord(bills);
  // The review just made does not count as a foreign change; this later update of js_date does,
  // and 王五 must remain as reviewer.
  exec("update tf set js_date='2024-01-01' where id=1");
  dm.CancelReview(bills);
  EXPECT_EQ(dialogs.lastMessage(), db::kRowChangedMessage);
  EXPECT_EQ(reviewer(), QStringLiteral("王五"));

  bills.reopen();
  exec("delete from tf where id=1");
  EXPECT_NO_THROW(dm.CancelReview(bills));
  EXPECT_EQ(dialogs.lastMessage(), db::kRowChangedMessage);
}

// The upload lock holds for every operator, one who happens to be named like it included.
TEST_F(Review, UploadLockRefusesEveryOperator) {
  exec("update tf set js_man='上传'");
  // Normally a reviewer may work on his own record. The second name equals the lock text, so this
  // shows that the match gives no access here.
  for (const char* name : {"王五", "上传"}) {
    dm.state.OperatorName = QString::fromUtf8(name);
    bills.reopen();
    dialogs.clear();
    EXPECT_FALSE(dm.CheckReviewLock(bills)) << name;
    dm.ReviewRecord(bills);
    dm.CancelReview(bills);
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("该数据已经审核，你没有权力操作数据!"),
                                               QStringLiteral("该数据已经锁定，不可重复审核!"),
                                               QStringLiteral("解铃还需系铃人，你没权力取消审核!")}));
    EXPECT_EQ(reviewer(), QStringLiteral("上传"));
  }
}

}  // namespace
