/*
 * Uploads documents from a branch database to a head office server running inside the test, then
 * compares the rows on both sides. A successful upload replaces the head office copy matched by
 * office and number, then marks the local document in js_man, which blocks a second upload. The
 * other tests go through refusal() to check the message and that a failed upload leaves the local
 * mark blank.
 */
#include "common/engine/upload.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/head_office_server.h"
#include "rent_data_fixture.h"

using rentdata::column;
using rentdata::insertRow;
using rentdata::u;

namespace {

// A branch database with one document of each kind the ledger uploads, and a head office that
// already holds an older copy of the bill.
class UploadTest : public ::testing::Test {
 protected:
  // The server must be running before context() is used, because the address and port are read
  // from it. The short call timeout keeps the stalled-server case brief.
  void SetUp() override {
    ASSERT_TRUE(office.start());
    office.addDatabase("hq", hq.get());
    link.setConnectTimeout(2000);
    link.setCallTimeout(500);
    insertRow(*local, "cb", {{"id", 10}, {"dj_h", "Sfd0000001"}, {"glc", u("分店一")}, {"fw_code", "A-101"},
                             {"ysje", 1500}, {"isover", true}, {"cb_jsr", u("抄表员")}, {"cbdatetime", QDate(2026, 1, 5)}});
    insertRow(*local, "client_into", {{"id", 11}, {"dj_h", "Rzd0000002"}, {"glc", u("分店一")}, {"zkhname", u("王五")},
                                      {"fwzj", 1200}, {"istrue", true}, {"startdate", QDate(2026, 1, 1)}});
    insertRow(*local, "tf", {{"id", 12}, {"dj_h", "Tfd0000003"}, {"glc", u("分店一")}, {"tfje", 300}, {"istq", true}});
    insertRow(*local, "bfy", {{"id", 13}, {"dj_h", "Bfd0000004"}, {"glc", u("分店一")}, {"khname", u("李四")}, {"hj", 88}});
    // An expense has no office in the ledger; its copy carries this branch.
    insertRow(*local, "baseinfo", {{"id", 14}, {"dj_h", "Zcd0000005"}, {"name", u("水费")}, {"expand10", true}});
    insertRow(*hq, "cb", {{"id", 10}, {"dj_h", "Sfd0000001"}, {"glc", u("分店一")}, {"ysje", 1}});
    // Another office's document of the same number stays at the head office.
    insertRow(*hq, "cb", {{"id", 99}, {"dj_h", "Sfd0000001"}, {"glc", u("分店二")}, {"ysje", 2}});
  }

  UploadContext context() { return UploadContext{link, *local, u("分店一"), office.address(), QString::number(office.port())}; }
  QString upload(const UploadLine& line) {
    UploadContext c = context();
    return UploadDocument(c, line);
  }
  // Returns the error message, or a marker text when the upload succeeds, so an unexpected success
  // shows up as a readable mismatch. Exceptions of other types pass through and fail the test.
  QString refusal(const UploadLine& line) {
    try {
      upload(line);
    } catch (const UploadError& e) {
      return e.message;
    }
    return QStringLiteral("<no error>");
  }
  QStringList hqCol(const char* sql, const char* field) { return column(*hq, sql, field); }
  QStringList localLocks() { return column(*local, "select js_man from cb where id=10", "js_man"); }

  std::unique_ptr<db::Connection> local = rentdata::freshDb();
  // The server is given a raw pointer to this database, so it is declared before the server and
  // destroyed after it.
  std::unique_ptr<db::Connection> hq = rentdata::freshDb();
  remote::HeadOfficeServer office;
  remote::Connection link;
};

TEST_F(UploadTest, EachKindReplacesTheHeadOfficeCopyAndLocksTheDocument) {
  // The defaults fit the four kinds that store their office in glc. The expense overrides both:
  // its ledger line has no office, and its copy is looked up by expand30.
  struct Case {
    const char* table;
    const char* number;
    const char* field;
    QString value;
    const char* office = "glc";
    QString lineOffice = u("分店一");
  };
  const Case cases[] = {{"cb", "Sfd0000001", "ysje", "1500"},
                        {"client_into", "Rzd0000002", "zkhname", u("王五")},
                        {"tf", "Tfd0000003", "tfje", "300"},
                        {"bfy", "Bfd0000004", "khname", u("李四")},
                        {"baseinfo", "Zcd0000005", "expand10", "True", "expand30", ""}};
  for (const Case& k : cases) {
    EXPECT_EQ(upload({k.number, k.lineOffice, ""}), u("上传成功！")) << k.number;
    const QString where = QStringLiteral(" from %1 where %2='%3' and dj_h='%4'").arg(k.table, k.office, u("分店一"), k.number);
    // Comparing with a one-element list also proves the old row is gone: a copy added beside it
    // would give two values, 1 and 1500.
    EXPECT_EQ(column(*hq, "select " + QString(k.field) + where, k.field), QStringList{k.value}) << k.number;
    EXPECT_EQ(column(*hq, "select js_man" + where, "js_man"), QStringList{""}) << k.number;
    // The mark belongs to the local document alone; the head office copy arrives with js_man
    // blank.
    EXPECT_EQ(column(*local, QStringLiteral("select js_man from %1 where dj_h='%2'").arg(k.table, k.number), "js_man"),
              QStringList{u("上传")}) << k.number;
  }
  EXPECT_EQ(hqCol("select cb_jsr from cb where id=10", "cb_jsr"), QStringList{u("抄表员")});
  EXPECT_EQ(hqCol("select isover from cb where id=10", "isover"), QStringList{"True"});
  EXPECT_EQ(hqCol("select ysje from cb where id=99", "ysje"), QStringList{"2"});
  EXPECT_EQ(office.notes().first().text, u("上传单号：Sfd0000001"));
  EXPECT_EQ(office.notes().last().text, u("单号上传完毕：Zcd0000005"));
  EXPECT_EQ(office.notes().last().phase, "1");

  // The lock refuses a second upload before anything is sent.
  const int notes = int(office.notes().size());
  EXPECT_EQ(refusal({"Sfd0000001", u("分店一"), u("上传")}), u("该单已经审核上传，无需再上传！"));
  // The line says the document is free, but the database row is already marked, so the line alone
  // cannot be relied on.
  EXPECT_EQ(refusal({"Sfd0000001", u("分店一"), ""}), u("该单已经审核上传，无需再上传！"));  // stale ledger line
  EXPECT_EQ(office.notes().size(), notes);
}

TEST_F(UploadTest, RefusalsComeBeforeAnythingIsSent) {
  struct Case {
    UploadLine line;
    QString message;
  };
  const Case cases[] = {
      {{"Sfd0000001", u("分店一"), u("审核员")}, u("该单已经审核上传，无需再上传！")},
      {{"", "", ""}, u("请选择要上传的单号！")},
      {{"Xyz0000001", u("分店一"), ""}, u("单号Xyz0000001不是可以上传的单据，未上传。")},
      {{"sfd0000001", u("分店一"), ""}, u("单号sfd0000001不是可以上传的单据，未上传。")},
      {{"Sfd0000077", u("分店一"), ""}, u("本地没有找到单号Sfd0000077，未上传。")},
  };
  for (const Case& k : cases) EXPECT_EQ(refusal(k.line), k.message) << k.line.docNo.toStdString();
  // These refusals must come before the link is even opened.
  EXPECT_FALSE(link.isConnected());
  EXPECT_TRUE(office.notes().isEmpty());
  EXPECT_EQ(hqCol("select ysje from cb order by id", "ysje"), (QStringList{"1", "2"}));

  // A port that is no number, and no server listening.
  UploadContext c = context();
  c.portText = "abc";
  // Written out by hand because refusal() builds its own context with the valid port.
  try {
    UploadDocument(c, {"Sfd0000001", u("分店一"), ""});
    ADD_FAILURE() << "uploaded through a bad port";
  } catch (const UploadError& e) {
    EXPECT_EQ(e.message, u("连接总公司服务器失败！"));
  }
  EXPECT_EQ(localLocks(), QStringList{""});
}

TEST_F(UploadTest, ServerFailuresLeaveTheLocalDocumentUnlocked) {
  using F = remote::LocalServer::Fault;
  // The same link serves each round, so an upload must cope with whatever state the previous
  // failure left it in.
  for (F fault : {F::CloseMidReply, F::Rubbish, F::Stall, F::Fail}) {
    office.server().setFault(fault);
    const QString message = refusal({"Sfd0000001", u("分店一"), ""});
    EXPECT_TRUE(message.startsWith(u("上传失败："))) << message.toStdString();
    EXPECT_EQ(localLocks(), QStringList{""});
  }
  // The fault has to be cleared first, or the call would fail before the rejecting provider is
  // reached.
  office.server().setFault(F::None);
  // A rejected row is no success either.
  office.server().addProvider("dsTemp", {{}, [](const remote::DataPacket& rows) { return int(rows.rowCount()); }});
  EXPECT_EQ(refusal({"Sfd0000001", u("分店一"), ""}), u("总公司没有接受单号Sfd0000001，上传失败！"));
  EXPECT_EQ(localLocks(), QStringList{""});
}

}  // namespace
