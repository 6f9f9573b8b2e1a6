/*
 * Plays a branch office talking to a HeadOfficeServer over a real connection, with an in-memory
 * database as the head office's data. The fixture fills that database with rows of several
 * branches and opens the connection, so each test starts with a call. Downloads pass the branch
 * name and a packet by reference and are judged by the ids that come back; uploads are judged by
 * querying the head office database directly. Telling the branches apart is the main concern,
 * since their document numbers overlap.
 */
#include "platform/remote/head_office_server.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "support/test_support.h"

using remote::byRef;
using remote::Connection;
using remote::DataPacket;
using remote::Error;
using remote::FieldType;
using remote::HeadOfficeServer;

namespace {

class HeadOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server gets a plain pointer and the fixture keeps ownership, so the database has to
    // outlive the server.
    office.addDatabase("hq_data", hq.get());
    // Branch "一分店" (and one named with an apostrophe) next to branch "二分店", each numbering
    // its documents from 1.
    hq->execute("insert into baseinfo(id, flag, code, name, expand30) values(101, 9, 'op1', '张三', '一分店')");
    // With an empty expand30 this row belongs to no branch, yet a branch's download of kind 0 must
    // include it.
    hq->execute("insert into baseinfo(id, flag, code, name, expand30) values(102, 6, 'T1', '单间', '')");
    hq->execute("insert into baseinfo(id, flag, code, name, expand30) values(103, 4, 'A-101', '一分店房', '一分店')");
    hq->execute("insert into baseinfo(id, flag, code, name, expand30) values(104, 4, 'B-101', '二分店房', '二分店')");
    hq->execute("insert into baseinfo(id, flag, code, name, expand30) values(105, 9, 'op2', '李四', '二分店')");
    hq->execute("insert into baseinfo(id, flag, code, name, expand30) values(106, 4, 'C-1', 'x', 'O''Neil店')");
    hq->execute("insert into client_into(id, glc, dj_h, fwzj) values(201, '一分店', 'Rzd0000001', 1200)");
    // Same document number as the row above; only glc tells them apart, so a lookup by number
    // alone would find both.
    hq->execute("insert into client_into(id, glc, dj_h, fwzj) values(202, '二分店', 'Rzd0000001', 900)");
    hq->execute("insert into cb(id, glc, dj_h, isover) values(301, '一分店', 'Sfd0000001', false)");
    hq->execute("insert into cb(id, glc, dj_h, isover) values(302, '一分店', 'Sfd0000002', true)");
    hq->execute("insert into cb(id, glc, dj_h, isover) values(303, '二分店', 'Sfd0000003', false)");
    hq->execute("insert into cb_yz(id, glc, dj_h) values(401, '一分店', 'SfY0000001')");
    office.setSettingsText("1", "1|0|1");
    QString error;
    ASSERT_TRUE(office.start(&error)) << error.toStdString();
    branch.setAddress(office.address());
    branch.setPort(office.port());
    branch.setServerName(HeadOfficeServer::serverName());
    branch.setCallTimeout(5000);
    branch.open();
  }

  // Keeps the rows in the order they came, so the expected lists fix the order as well as the
  // content.
  QList<qlonglong> ids(const DataPacket& p) {
    QList<qlonglong> out;
    for (int r = 0; r < p.rowCount(); ++r) out.append(p.value(r, "id").toLongLong());
    return out;
  }

  // The name is taken by value because byRef needs a variable it can write back into; changes to
  // the copy do not reach the caller.
  DataPacket downData(QString name, const QString& kind, const QString& dbName = "hq_data") {
    DataPacket data;
    branch.call("down_data", {byRef(name), dbName, kind, byRef(data)});
    return data;
  }

  // Members are destroyed in reverse order: first the branch connection, then the server, and last
  // the database the server points to.
  std::unique_ptr<db::Connection> hq = db::Connection::createInMemory();
  HeadOfficeServer office;
  Connection branch;
};

TEST_F(HeadOfficeTest, DownloadKindsGiveTheBranchsRows) {
  const std::pair<const char*, QList<qlonglong>> cases[] = {
      {"0", {101, 102}},  // records but houses, of the branch or of none (house types)
      {"4", {103}},       // the branch's houses
      {"1", {201}},       // the branch's check-ins
      {"3", {301}},       // the branch's open bills
  };
  // The two values pull in different directions: a missing condition lets in ids of the other
  // branch such as 104, while a condition too strict loses 102, which has no branch.
  for (const auto& [kind, expected] : cases) EXPECT_EQ(ids(downData("一分店", kind)), expected) << kind;
  const DataPacket settings = downData("一分店", "2");
  EXPECT_EQ(settings.rowCount(), 1);
  EXPECT_TRUE(settings.hasColumn("iszc"));
  // The apostrophe would end a quoted SQL text early, so the name must be escaped or bound for
  // this to find row 106.
  EXPECT_EQ(ids(downData("O'Neil店", "4")), QList<qlonglong>{106});
  EXPECT_EQ(ids(downData("一分店", "4", "HQ_DATA")), QList<qlonglong>{103});  // names without regard to case
}

TEST_F(HeadOfficeTest, BadRequestsAreRefusedAndTheConnectionStays) {
  EXPECT_THROW(downData("一分店", "5"), Error);
  try {
    downData("一分店", "0", "other_db");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Remote);
    EXPECT_TRUE(e.message().contains("other_db"));
  }
  // Fails inside the database, not in the request check, and must still come back as an error over
  // an open connection.
  QString bad = "delete nosuchtable";
  EXPECT_THROW(branch.call("FOnExecData", {byRef(bad)}), Error);
  EXPECT_TRUE(branch.isConnected());
}

TEST_F(HeadOfficeTest, DocumentByNumberOfTheBranch) {
  struct Case {
    const char* number;
    QList<qlonglong> expected;
  };
  // The first three letters pick the table: Rzd finds a row of client_into, Sfd one of cb and SfY
  // one of cb_yz. An unknown prefix or number gives no rows and is not an error.
  const Case cases[] = {
      {"Rzd0000001", {201}},  // the other branch's document of the same number stays out
      {"Sfd0000001", {301}},
      {"SfY0000001", {401}},
      {"sfd0000001", {}},  // prefixes compare with case
      {"Sfd0000009", {}},
      {"Xyz0000001", {}},
  };
  for (const Case& c : cases) {
    QString name = "一分店";
    DataPacket data;
    // The packet goes out with a column of its own, so the answer has to replace its layout before
    // ids() can find an id column.
    data.addColumn("stale", FieldType::Text);
    branch.call("down_data_dh", {byRef(name), "hq_data", c.number, byRef(data)});
    EXPECT_EQ(ids(data), c.expected) << c.number;
    EXPECT_EQ(name, "一分店");
  }
}

TEST_F(HeadOfficeTest, NotesAndSettingsTexts) {
  QString name = "一分店";
  branch.call("Fup_flag", {byRef(name), "基础数据", "0"});
  branch.call("Fup_flag", {byRef(name), "基础数据", "1"});
  const QList<HeadOfficeServer::Note> notes = office.notes();
  // Fatal when the count is wrong, because the list is indexed below.
  ASSERT_EQ(notes.size(), 2);
  EXPECT_EQ(notes[0].branch, "一分店");
  EXPECT_EQ(notes[0].text, "基础数据");
  EXPECT_EQ(notes[0].phase, "0");
  EXPECT_EQ(notes[1].phase, "1");
  EXPECT_EQ(branch.call("down_txt", {"1"}).toString(), "1|0|1");
  // No text was set for "0", and that gives an empty text instead of an error.
  EXPECT_EQ(branch.call("down_txt", {"0"}).toString(), "");
}

// Goes through an upload in the order it needs: delete the old document, fetch the empty shape of
// the table, fill rows into it, apply them. Without the delete, the new row's id 301 would clash
// with the stored one.
TEST_F(HeadOfficeTest, UploadReplacesADocument) {
  QString del = "delete cb where glc='一分店' and dj_h='Sfd0000001'";
  branch.call("FOnExecData", {byRef(del)});
  EXPECT_EQ(hq->scalar("select count(*) from cb where dj_h='Sfd0000001'").toInt(), 0);

  DataPacket shape;
  // No row has id 0, so the answer is just the columns and the table name, which applyInserts
  // needs later to know where to write.
  branch.call("FOnOpenData", {"select * from cb where id=0", byRef(shape)});
  EXPECT_TRUE(shape.isEmpty());
  EXPECT_EQ(shape.tableName(), "cb");
  // Empty columns take the table's declared types.
  EXPECT_EQ(shape.columns()[shape.columnIndex("isover")].type, FieldType::Boolean);
  EXPECT_EQ(shape.columns()[shape.columnIndex("js_date")].type, FieldType::DateTime);
  EXPECT_EQ(shape.columns()[shape.columnIndex("fwzj")].type, FieldType::Float);
  EXPECT_EQ(shape.columns()[shape.columnIndex("glc")].type, FieldType::Text);

  const int row = shape.appendRow();
  // Texts are handed over for number columns on purpose; setValue converts them to the column's
  // type.
  shape.setValue(row, "id", "301");
  shape.setValue(row, "glc", "一分店");
  shape.setValue(row, "dj_h", "Sfd0000001");
  shape.setValue(row, "fwzj", "1250.5");
  shape.setValue(row, "isqdtf", true);
  shape.setValue(row, "js_date", QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  const int clash = shape.appendRow();  // an id the head office already holds
  shape.setValue(clash, "id", 303);
  // Two rows are sent and one is stored: the clash on id 303 is skipped without an exception and
  // without undoing the good row.
  EXPECT_EQ(branch.applyInserts("dsTemp", shape), 1);

  db::Query q(hq.get());
  q.open("select * from cb where dj_h='Sfd0000001'");
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.asInt("id"), 301);
  EXPECT_DOUBLE_EQ(q.asFloat("fwzj"), 1250.5);
  EXPECT_TRUE(q.asBool("isqdtf"));
  EXPECT_EQ(q.asDateTime("js_date"), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  // The existing row keeps its branch, so the clashing row has not overwritten it with nulls.
  EXPECT_EQ(hq->scalar("select glc from cb where id=303").toString(), "二分店");
}

TEST_F(HeadOfficeTest, ApplyWithoutATableIsRefused) {
  DataPacket rows({{"id", FieldType::Integer}});
  rows.appendRow({1});
  EXPECT_THROW(branch.applyInserts("dsTemp", rows), Error);
  // A table name must be a plain name. The count below covers both refusals: cb still exists, and
  // no row was added to the three.
  rows.setTableName("cb; drop table cb");
  EXPECT_THROW(branch.applyInserts("dsTemp", rows), Error);
  EXPECT_EQ(hq->scalar("select count(*) from cb").toInt(), 3);
}

}  // namespace
