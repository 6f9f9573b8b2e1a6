/*
 * Runs the declaration client end to end against a real server object started inside the test. The
 * fixture fills two databases, one for the branch's clients and one that the server answers from,
 * and a test dials the server through the shared link before it makes a call. Clients are read
 * from the branch database and sent over the link, so what arrived is checked by querying the
 * server's database directly. The settings file test stands apart and needs neither server nor
 * database.
 */
#include "common/clients/declaration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cs_library/csAllClass.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/declaration_server.h"
#include "support/test_data.h"

using testdata::u;

namespace {

// A declaration server that knows one institution with one building, and a branch whose
// clients are ticked or not.
class DeclarationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.createTables();
    testdata::insertRow(*police, "usename", {{"usename", u("城东派出所")}});
    testdata::insertRow(*police, "gly_ld", {{"usename", u("城东派出所")}, {"ld", u("一号楼")}, {"sb_pwd", "secret"}});
    ASSERT_TRUE(server.start());
    link.setConnectTimeout(2000);
    // The stalled server in the failure test holds a call until this time-out ends it, so a small
    // value keeps that test short.
    link.setCallTimeout(500);
    client(101, u("张三"), "110101199001011234", true, QByteArray("\xFF\xD8jpeg-1", 7));
    // An identity number of blanks must count as empty: this ticked client is skipped with a memo
    // line, not sent.
    client(102, u("李四"), "  ", true, {});
    client(103, u("王五"), "110101198502023456", false, {});
    // Inactive and registered long ago, but ticked: sent too.
    testdata::insertRow(*local, "baseinfo", {{"id", 104}, {"flag", 2}, {"name", u("赵六")}, {"expand2", "110101197003034567"},
                                             {"expand11", true}, {"istrue", false}, {"expand15", QDate(2001, 1, 1)}});
  }
  // An empty photo is stored as null, not as a zero-length blob. Only name, identity number, tick
  // and photo differ between these clients, so a difference in what is sent comes from one of
  // them.
  void client(int id, const QString& name, const char* idNo, bool ticked, const QByteArray& photo) {
    testdata::insertRow(*local, "baseinfo", {{"id", id}, {"flag", 2}, {"name", name}, {"expand1", u("男")},
                                             {"expand2", idNo}, {"expand5", u("北京")}, {"expand9", QDate(1990, 1, 1)},
                                             {"expand11", ticked}, {"istrue", true}, {"expand15", QDate(2026, 3, 4)},
                                             {"tp2", photo.isEmpty() ? QVariant() : QVariant(photo)}});
  }
  void connect() { ConnectDeclaration(link, server.address(), QString::number(server.port()), "sb.server"); }
  // Ordered by id, since the tests compare whole lists and take first() as the row of client 101.
  QStringList declared(const char* field) { return testdata::column(*police, "select * from client order by id", field); }

  std::unique_ptr<db::Connection> local = testdata::freshDb();
  std::unique_ptr<db::Connection> police = testdata::freshDb();
  // Takes the raw pointer of police, so police has to be declared above it: members are built in
  // this order and destroyed in reverse.
  remote::DeclarationServer server{"sb.server", police.get()};
  remote::Connection link;
};

TEST_F(DeclarationTest, LoginListsAndRefusesWhatDoesNotMatch) {
  connect();
  EXPECT_EQ(DeclarationInstitutions(link), QStringList{u("城东派出所")});
  EXPECT_EQ(DeclarationBuildings(link, u("城东派出所")), QStringList{u("一号楼")});
  struct Case {
    QString building, institution, password, message;
  };
  // An empty message means the login is accepted. A blank building counts as empty, and quotes in
  // a password are compared as plain text. The last row has the right password but a building
  // without a login row, and gets the same answer as a wrong password.
  const Case cases[] = {
      {u("一号楼"), u("城东派出所"), "secret", ""},
      {" ", u("城东派出所"), "secret", u("申报楼栋名称不能为空！")},
      {u("一号楼"), "", "secret", u("申报机构不能为空！")},
      {u("一号楼"), u("城东派出所"), "", u("申报密码不能为空！")},
      {u("一号楼"), u("城东派出所"), "wrong", u("申报密码错误！")},
      {u("一号楼"), u("城东派出所"), "' or '1'='1", u("申报密码错误！")},
      {u("二号楼"), u("城东派出所"), "secret", u("申报密码错误！")},
  };
  for (const Case& k : cases)
    EXPECT_EQ(CheckDeclarationLogin(link, k.building, k.institution, k.password), k.message) << k.password.toStdString();
}

TEST(DeclarationSettingsFile, ReadsTheFourKeys) {
  QTemporaryDir dir;
  QFile f(dir.filePath("sb.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[login1]\r\njg=East\r\nserver1=10.0.0.9\r\ndk=211\r\nzjc=sb.srv\r\n");
  // Closing flushes the buffered text to disk; the reader opens the file by its path and would
  // otherwise find it incomplete.
  f.close();
  const DeclarationSettings s = ReadDeclarationSettings(dir.path() + "/");
  EXPECT_EQ(QStringList({s.institution, s.address, s.port, s.serverName}), QStringList({"East", "10.0.0.9", "211", "sb.srv"}));
}

// Client 104 must stay out of every list: its date in 2001 lies inside the widest range, but
// istrue is false. The list goes by istrue and the date and ignores the tick, so 103 is listed
// although it is not ticked.
TEST_F(DeclarationTest, ListsActiveClientsRegisteredInTheRange) {
  testdata::insertRow(*local, "baseinfo", {{"id", 105}, {"flag", 2}, {"name", "late"}, {"istrue", true},
                                           {"expand15", QDate(2026, 3, 31)}});
  struct Case {
    QDate start, end;
    QStringList names;
  };
  // Both ends count: a range of the single day 4 March finds three clients, and one ending on 31
  // March finds the client registered that day.
  const Case cases[] = {
      {QDate(2026, 3, 4), QDate(2026, 3, 4), {u("张三"), u("李四"), u("王五")}},
      {QDate(2026, 3, 5), QDate(2026, 3, 31), {"late"}},
      {QDate(2026, 3, 1), QDate(2026, 3, 3), {}},
      {QDate(2000, 1, 1), QDate(2026, 12, 31), {u("张三"), u("李四"), u("王五"), "late"}},
  };
  // The order clause is appended to the SQL, so the list query must end where an order by may
  // follow.
  for (const Case& k : cases)
    EXPECT_EQ(testdata::column(*local, DeclarationListSql(k.start, k.end) + " order by id", "name"), k.names)
        << k.start.toString().toStdString();
}

TEST_F(DeclarationTest, SendsEveryTickedClientWithPhotoAndKeepsTheTicks) {
  connect();
  QList<int> steps;
  const DeclarationResult r =
      DeclareTickedClients(link, *local, u("城东派出所"), u("一号楼"), [&](int done, int) { steps << done; });
  EXPECT_EQ(r.message, u("流动人口申报完成，谢谢合作！"));
  EXPECT_EQ(r.memo, QStringList{u("租户：李四身份证号为空，不能申报")});
  EXPECT_EQ(r.sent, 2);
  // Three clients are ticked (101, 102, 104). Progress starts at 0 and counts the skipped 102 as
  // well, so it reaches 3 while only 2 are sent.
  EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(declared("xm"), (QStringList{u("张三"), u("赵六")}));
  EXPECT_EQ(declared("csrq").first(), "1990-01-01");
  EXPECT_EQ(declared("djrq").first(), "2026-03-04");
  EXPECT_EQ(declared("sb_ld"), (QStringList{u("一号楼"), u("一号楼")}));
  db::Query photo(police.get());
  photo.open("select zp from client where xm=" + db::quote(u("张三")));
  EXPECT_EQ(photo.value("zp").toByteArray(), QByteArray("\xFF\xD8jpeg-1", 7));
  // The ticks stay on sent and skipped clients alike, so a second run would pick up the same
  // three.
  EXPECT_EQ(testdata::column(*local, "select id from baseinfo where expand11=true and flag=2 order by id", "id"),
            (QStringList{"101", "102", "104"}));
}

TEST_F(DeclarationTest, FailuresAreReportedNeverCalledDone) {
  // A rejected row is listed by name.
  server.server().addProvider("dsClient", {{}, [](const remote::DataPacket&) { return 1; }});
  connect();
  DeclarationResult r = DeclareTickedClients(link, *local, u("城东派出所"), u("一号楼"));
  // The provider's 1 for a packet counts as a rejected row. Client 102 is in neither list of
  // results, because it is dropped before anything is sent.
  EXPECT_EQ(r.sent, 0);
  EXPECT_EQ(r.failed, (QStringList{u("张三"), u("赵六")}));
  EXPECT_EQ(r.message, u("已申报0人，以下租户申报失败：张三、赵六"));

  // A server that stalls, closes or answers rubbish stops the run within the time-out.
  using F = remote::LocalServer::Fault;
  // Each round dials again, so it starts on a new connection and not on the one the last fault
  // broke off.
  for (F fault : {F::Stall, F::CloseMidReply, F::Rubbish}) {
    server.server().setFault(fault);
    connect();
    r = DeclareTickedClients(link, *local, u("城东派出所"), u("一号楼"));
    // When the run breaks off, the clients not yet tried are listed as failed too, not just the
    // one being sent.
    EXPECT_EQ(r.failed, (QStringList{u("张三"), u("赵六")}));
    EXPECT_TRUE(r.memo.first().startsWith(u("申报中断："))) << r.memo.first().toStdString();
    // A broken link throws here instead of returning a message, so it cannot be taken for a wrong
    // password.
    EXPECT_THROW(CheckDeclarationLogin(link, u("一号楼"), u("城东派出所"), "secret"), DeclarationError);
  }
  EXPECT_TRUE(declared("xm").isEmpty());

  // Refused connections and a port that is no number.
  remote::Connection other;
  // The list is built once before the loop body runs, so the port is read while the server is
  // still up. By the second round that port has no listener, and both cases end in the same
  // network message.
  for (const QString& port : {QString("abc"), QString::number(server.port())}) {
    server.stop();
    try {
      ConnectDeclaration(other, server.address(), port, "sb.server");
      ADD_FAILURE() << "connected";
    } catch (const DeclarationError& e) {
      EXPECT_EQ(e.message, u("申报网络不通,请检查网络!"));
    }
  }
}

}  // namespace
