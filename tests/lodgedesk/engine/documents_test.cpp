// Posting money documents: id, number and audit row together, numbers unique under concurrency.
#include <QProcess>

#include "dm_fixture.h"

namespace {

class Documents : public DataModuleTest {
 protected:
  // PostDocument puts this branch into expand30 of a new baseinfo row, which the booking below
  // checks.
  Documents() { dm.settings.BranchName = QStringLiteral("东区"); }

  // A new extra fee, ready to post.
  void newFee(db::Query& fee, const QString& code = QStringLiteral("1#101")) {
    fee.setConnection(dm.connection());
    // No row has id 0, so this gives an empty result that still has the table's columns, ready for
    // append.
    fee.open("select * from bfy where id=0");
    fee.append();
    fee.setValue("code", code);
    fee.setValue("hj", 120);
  }
  // Returns the first field of each row as text. Callers join several columns with || so that one
  // string stands for a whole row.
  QStringList column(const QString& sql) {
    db::Query q(&conn());
    q.open(sql);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.asString(q.fieldName(0));
    return out;
  }
};

TEST_F(Documents, NewDocumentsGetIdNumberAndAuditRowTogether) {
  // Sets both sequences going: the next id is 40 + 1 = 41 and the next number is 11 + 1 = 12,
  // still padded to seven digits.
  exec("insert into bfy(id, dj_h, code) values(40, 'Bfd0000011', '1#100')");
  db::Query fee;
  newFee(fee);
  EXPECT_EQ(dm.PostDocument(fee, 6, "1#101", QStringLiteral("张三")), "Bfd0000012");
  EXPECT_EQ(fee.state(), db::Query::State::Browse);
  EXPECT_EQ(fee.asInt("id"), 41);
  newFee(fee, "1#102");
  EXPECT_EQ(dm.PostDocument(fee, 6, "1#102", QStringLiteral("李四")), "Bfd0000013");
  EXPECT_EQ(column("select id || ' ' || dj_h || ' ' || code from bfy order by id"),
            (QStringList{"40 Bfd0000011 1#100", "41 Bfd0000012 1#101", "42 Bfd0000013 1#102"}));
  EXPECT_EQ(column("select fw_code || ' ' || zkhname || ' ' || dz || ' ' || czr from log1 order by id"),
            (QStringList{QStringLiteral("1#101 张三 新增 王五"), QStringLiteral("1#102 李四 新增 王五")}));
  // Each post adds a counter row of its own and does not raise an existing one.
  EXPECT_EQ(count("select count(*) from maxvalue where tablename='bfy'"), 2);

  // A booking in baseinfo: its kind's number and the branch of the operator.
  db::Query booking(&conn());
  booking.open("select * from baseinfo where id=0");
  booking.append();
  // Kind 1 with flag 29 draws numbers with the prefix Djd. None is stored yet, so the sequence
  // starts at 1.
  booking.setValue("flag", 29);
  booking.setValue("code", "1#101");
  EXPECT_EQ(dm.PostDocument(booking, 1, "1#101", ""), "Djd0000001");
  EXPECT_EQ(scalar("select expand30 from baseinfo where dj_h='Djd0000001'").toString(), QStringLiteral("东区"));
}

TEST_F(Documents, ANumberStoredMeanwhileMakesThePostTakeTheNextOne) {
  // Numbers differing only in letter case are one number; the counter reads the kind's own
  // prefix only, so its first choice collides.
  exec("insert into bfy(id, dj_h) values(1, 'Bfd0000002')");
  exec("insert into bfy(id, dj_h) values(2, 'BFD0000003')");
  exec("insert into bfy(id, dj_h) values(3, 'bfd0000004')");
  db::Query fee;
  newFee(fee);
  // The highest number with the exact prefix Bfd is 2, so 3 is tried first and collides with
  // BFD0000003, then 4 with bfd0000004, and 5 is free. The call retries by itself; the caller sees
  // only the final number.
  EXPECT_EQ(dm.PostDocument(fee, 6, "1#101", ""), "Bfd0000005");
  EXPECT_EQ(count("select count(*) from bfy"), 4);
  EXPECT_EQ(count("select count(*) from log1"), 1);  // the attempts that collided left no audit row
}

TEST_F(Documents, APaidBillGetsItsNumberAndANumberedBillKeepsIt) {
  exec("insert into cb(id, fw_code, thismonth) values(5, '1#101', '202403')");
  exec("insert into cb(id, fw_code, thismonth, dj_h) values(6, '1#102', '202403', 'Sfd0000009')");
  db::Query bill(&conn());
  bill.open("select * from cb where id=5");
  bill.edit();
  bill.setValue("isover", true);
  // Bill 5 has no number, so it takes the one after Sfd0000009, which bill 6 holds.
  EXPECT_EQ(dm.PostDocument(bill, 7, "1#101", ""), "Sfd0000010");
  EXPECT_EQ(scalar("select dj_h from cb where id=5").toString(), "Sfd0000010");
  EXPECT_EQ(count("select count(*) from cb"), 2);
  bill.open("select * from cb where id=6");
  bill.edit();
  bill.setValue("ssje", 300);
  // A row that already has a number keeps it, and that same number is returned.
  EXPECT_EQ(dm.PostDocument(bill, 7, "1#102", ""), "Sfd0000009");
  // The audit text follows the state of the query: an edited row logs 修改, an appended one 新增, even
  // though the first bill received a new number.
  EXPECT_EQ(column("select dz from log1 order by id"), (QStringList{QStringLiteral("修改"), QStringLiteral("修改")}));
}

TEST_F(Documents, AFailedPostWritesNothingAndGivesTheRowBack) {
  db::Query fee;
  newFee(fee);
  // The audit row cannot be written (a NUL in the tenant name): no row, no number, no id.
  EXPECT_THROW(dm.PostDocument(fee, 6, "1#101", QStringLiteral("张") + QChar(0)), db::Error);
  // The undo covers the query as well as the database: the row is pending again and its id and
  // number are null, so a later post can assign new ones.
  EXPECT_EQ(fee.state(), db::Query::State::Insert);
  EXPECT_TRUE(fee.isNull("id"));
  EXPECT_TRUE(fee.isNull("dj_h"));
  // The one row expected in maxvalue was there before the post; a second would be an id reserved
  // for the fee and not given back.
  for (const char* table : {"bfy", "log1", "maxvalue"})
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), table == QString("maxvalue") ? 1 : 0)
        << table;
  // Wrong kind for the table, unknown kind: refused before anything is written.
  EXPECT_THROW(dm.PostDocument(fee, 7, "1#101", ""), db::Error);
  EXPECT_THROW(dm.PostDocument(fee, 9, "1#101", ""), db::Error);
  // The same row posts once the cause is gone.
  EXPECT_EQ(dm.PostDocument(fee, 6, "1#101", QStringLiteral("张三")), "Bfd0000001");

  // Inside a caller's transaction that then fails, the document goes with it.
  {
    // This transaction is never committed, so leaving the scope rolls it back. PostDocument has to
    // join it and must not commit on its own, or the second fee would survive.
    db::Transaction command(conn());
    newFee(fee, "1#102");
    dm.PostDocument(fee, 6, "1#102", "");
  }
  EXPECT_EQ(column("select dj_h from bfy"), QStringList{"Bfd0000001"});
  EXPECT_EQ(count("select count(*) from log1"), 1);
}

TEST_F(Documents, PostAndDeleteGoWithTheirAuditRowOrNotAtAll) {
  exec("insert into tf(id, fw_code) values(5, 'B-2')");
  db::Query& tf = dm.cdsTf;
  tf.open();
  tf.edit();
  tf.setValue("memo", "changed");
  // The NUL in the tenant name makes the audit row fail, which must undo the edit of tf too.
  EXPECT_THROW(dm.PostWithLog(tf, "B-2", QStringLiteral("a") + QChar(0)), db::Error);
  EXPECT_EQ(tf.state(), db::Query::State::Edit);
  // Read through a separate query, because the dataset still holds the unsaved memo.
  EXPECT_TRUE(scalar("select memo from tf where id=5").isNull());
  EXPECT_EQ(count("select count(*) from log1"), 0);
  // Drops the pending memo, so that the deletion below starts from an unedited row.
  tf.cancel();

  // The answer has to be queued before ConfirmDelete asks its question, and one is queued for each
  // call.
  dialogs.answerYes();
  dm.ConfirmDelete(tf, QStringLiteral("退房信息"), QStringLiteral("B-2"));
  EXPECT_EQ(count("select count(*) from tf"), 0);
  EXPECT_EQ(count("select count(*) from log1 where dz='删除' and fw_code='B-2'"), 1);
  exec("insert into tf(id, fw_code) values(6, 'C-3')");
  // The row was inserted by a separate statement, so the dataset sees it only after being
  // reopened.
  tf.reopen();
  dialogs.answerYes();
  EXPECT_THROW(dm.ConfirmDelete(tf, QStringLiteral("退房信息"), QStringLiteral("C-3") + QChar(0)), db::Error);
  EXPECT_EQ(count("select count(*) from tf"), 1);
  // The dataset must show the row again too, not just the table.
  EXPECT_EQ(tf.recordCount(), 1);
}

// Several worker processes post into one data file together, so the numbering is tested across
// separate connections and not just within one program.
TEST(DocumentsShared, SeveralProgramsPostingAtOnceNeverShareANumber) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  ASSERT_NE(db::Connection::openOrCreate(file), nullptr);
  constexpr int kPrograms = 4, kEach = 150;
  std::vector<std::unique_ptr<QProcess>> programs;
  // All the workers are started before any is waited for; otherwise they would run one after
  // another and never compete for a number.
  for (int i = 0; i < kPrograms; ++i) {
    auto p = std::make_unique<QProcess>();
    // Passes the workers' stderr through, so that their database errors appear in the test output.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(DOC_POST_WORKER), {file, QString::number(kEach), QStringLiteral("op%1").arg(i)});
    ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
    programs.push_back(std::move(p));
  }
  for (auto& p : programs) {
    // Up to 240000 ms, four minutes, for each worker, because they queue for the same write lock.
    ASSERT_TRUE(p->waitForFinished(240000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
  }
  auto c = db::Connection::open(file);
  ASSERT_NE(c, nullptr);
  const int total = kPrograms * kEach;
  EXPECT_EQ(c->scalar("select count(*) from bfy").toInt(), total);
  // count(distinct) skips nulls, so reaching 4 * 150 = 600 proves that every row has a number as
  // well as that no two are equal.
  EXPECT_EQ(c->scalarNative("select count(distinct dj_h) from bfy").toInt(), total);
  EXPECT_EQ(c->scalarNative("select count(distinct id) from bfy").toInt(), total);
  // Taken inside the posting transaction, the numbers run without a gap.
  EXPECT_EQ(c->scalar("select min(dj_h) from bfy").toString(), "Bfd0000001");
  // With 600 distinct numbers, a lowest of Bfd0000001 and a highest of Bfd0000600 leave no room
  // for a gap. Comparing them as text works because the digits are padded to seven places.
  EXPECT_EQ(c->scalar("select max(dj_h) from bfy").toString(), QStringLiteral("Bfd%1").arg(total, 7, 10, QChar('0')));
  EXPECT_EQ(c->scalar("select count(*) from log1").toInt(), total);
  for (int i = 0; i < kPrograms; ++i)
    EXPECT_EQ(c->scalar(QStringLiteral("select count(*) from bfy where khname='op%1'").arg(i)).toInt(), kEach);
}

}  // namespace
