#include "common/engine/download.h"

#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include "common/billing/commands/download_money.h"
#include "common/billing/payment/payment.h"
#include "common/engine/records.h"
#include "lodgedesk/engine/dm.h"
#include "cs_library/csAllClass.h"
#include "platform/remote/connection.h"
#include "platform/remote/head_office_server.h"
#include "rent_data_fixture.h"
#include "support/test_support.h"

using rentdata::column;
using rentdata::insertRow;
using rentdata::u;

namespace {

const char* kBranch = "分店一";

// A branch database (the data module's) and a head office serving its own database.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm.AttachConnection(rentdata::freshDb());
    ASSERT_TRUE(office.start());
    office.addDatabase("hq", hq.get());
    office.setSettingsText("0", u("热水|冷水|电|气|电视|其他|f1|f2|f3|f4|f5|f6"));
    office.setSettingsText("1", u("1|0|1|0|1|0|1|0|1|0|1|0|1|0"));
    link.setConnectTimeout(2000);
    link.setCallTimeout(500);
    branch = u(kBranch);
    // The branch has an operator of its own and a settings row; so has the head office.
    local().execute("delete * from baseinfo where flag=9");
    hq->execute("delete * from baseinfo where flag=9");
    insertRow(local(), "baseinfo", {{"id", 500}, {"flag", 9}, {"code", "local"}, {"name", u("本地管理员")}});
    local().execute("update cs set znl=3");
    // The head office: an operator, a house of the branch, a check-in, a bill, a settings row.
    insertRow(*hq, "baseinfo", {{"id", 700}, {"flag", 9}, {"code", "hq"}, {"name", u("总部管理员")}});
    insertRow(*hq, "baseinfo", {{"id", 701}, {"flag", 4}, {"code", "A-101"}, {"expand30", branch},
                                {"expand10", true}, {"zjyxq", QDate(2026, 1, 31)}});
    insertRow(*hq, "client_into", {{"id", 900}, {"fw_id", 701}, {"fw_code", "A-101"}, {"zkhname", u("王五")}, {"glc", branch},
                                   {"dj_h", "Rzd0000009"}, {"fwzj", 1500}, {"startdate", QDate(2025, 6, 1)}});
    insertRow(*hq, "cb", {{"id", 800}, {"fw_code", "A-101"}, {"glc", branch}, {"thismonth", "202601"},
                          {"ysje", 1500}, {"isover", false}, {"dj_h", "Sfd0000008"}, {"js_man", u("审核员")}});
    hq->execute("update cs set znl=7, isMoney=true");
  }

  db::Connection& local() { return *dm.connection(); }
  DownloadContext context() {
    ConnectHeadOffice(link, office.address(), QString::number(office.port()));
    // The money documents' balance moves as the window passes them.
    return DownloadContext{link, local(), branch, install.path() + "/",
                           [this](const QString& t) { return dm.NextId(t); }, {}, {}, {},
                           [this](const QString& table, const db::Query& was, const db::Query& now) {
                             bill::MoveForDownloadedDocument(local(), table, was, now, false, ProductKind::Desk);
                           }};
  }
  QString one(const QString& sql, const char* field) { return column(local(), sql, field).value(0); }
  // What a failed download must leave alone.
  void expectUnchanged() {
    EXPECT_EQ(column(local(), "select code from baseinfo where flag=9", "code"), QStringList{"local"});
    EXPECT_EQ(one("select znl from cs", "znl"), "3");
    EXPECT_TRUE(column(local(), "select id from baseinfo where id=701", "id").isEmpty());
    EXPECT_TRUE(column(local(), "select id from cb", "id").isEmpty());
  }

  testsupport::TempInstall install;
  TDM dm;
  std::unique_ptr<db::Connection> hq = rentdata::freshDb();
  remote::HeadOfficeServer office;
  remote::Connection link;
  QString branch;
};

TEST_F(DownloadTest, BaseDataReplacesOperatorsAndSettingsAndWritesTheIniFiles) {
  // A row the branch already holds stays as it is: the house, let here, takes the head office's stay.
  insertRow(local(), "baseinfo", {{"id", 701}, {"flag", 4}, {"code", "LOCAL-701"}, {"expand10", true}});
  DownloadContext c = context();
  QList<int> steps;
  c.stepProgress = [&](int s) { steps << s; };
  EXPECT_EQ(DownloadBaseData(c, "hq"), u("基础数据下载完毕！"));

  EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(column(local(), "select code from baseinfo where flag=9 order by id", "code"), QStringList{"hq"})
      << "the head office's operators replace the local ones";
  EXPECT_EQ(one("select code from baseinfo where id=701", "code"), "LOCAL-701");
  EXPECT_EQ(one("select zkhname from client_into where id=900", "zkhname"), u("王五"));
  EXPECT_EQ(one("select glc from client_into where id=900", "glc"), branch);
  EXPECT_EQ(one("select js_man from client_into where id=900", "js_man"), u("总公司"));
  EXPECT_EQ(one("select is_scxz from client_into where id=900", "is_scxz"), "True");
  EXPECT_EQ(one("select expand30 from baseinfo where id=700", "expand30"), branch);
  EXPECT_EQ(column(local(), "select znl from cs", "znl"), QStringList{"7"});
  EXPECT_EQ(one("select iszc from cs", "iszc"), "True");
  EXPECT_EQ(one("select ismoney from cs", "ismoney"), "True");

  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("fields.ini"), "Ffield", "rs"), u("热水"));
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("fields.ini"), "Ffield", "field6"), "f6");
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("login.ini"), "login1", "qxcb"), "1");
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("login.ini"), "login1", "is_dz"), "0");
  // Later ids do not collide with the downloaded ones.
  EXPECT_GT(dm.NextId("baseinfo"), 701);
  EXPECT_GT(dm.NextId("client_into"), 900);

  const QList<remote::HeadOfficeServer::Note> notes = office.notes();
  ASSERT_EQ(notes.size(), 2);
  EXPECT_EQ(notes[0].text + notes[0].phase + notes[1].phase, u("基础数据01"));
  EXPECT_EQ(notes[0].branch, branch);
}

// The local operators give way to the head office's, so each of those must arrive and be able
// to log in: one whose id a local house holds comes in under a new id.
TEST_F(DownloadTest, AnOperatorWhoseIdALocalRecordHoldsArrivesUnderANewId) {
  insertRow(local(), "baseinfo", {{"id", 700}, {"flag", 4}, {"code", "B-700"}});
  hq->execute("update baseinfo set expand1='pw' where id=700");
  DownloadContext c = context();
  EXPECT_EQ(DownloadBaseData(c, "hq"), u("基础数据下载完毕！"));

  EXPECT_EQ(one("select code from baseinfo where id=700", "code"), "B-700");
  EXPECT_EQ(one("select code from baseinfo where id=701", "code"), "A-101") << "the new id displaces no other record";
  const qlonglong id = records::FindOperator(local(), "hq", "pw");
  EXPECT_GT(id, 701);
  EXPECT_EQ(one("select name from baseinfo where flag=9", "name"), u("总部管理员"));
  EXPECT_EQ(one("select expand30 from baseinfo where flag=9", "expand30"), branch);
  EXPECT_GT(dm.NextId("baseinfo"), id) << "later records do not take the operator's new id";
}

// Operators nobody can log in as (no code, or one the trimmed login box cannot match) do not
// replace the local ones: the whole download is refused with the reason.
TEST_F(DownloadTest, ADownloadThatWouldLeaveNoOperatorToLogInIsRefusedWhole) {
  for (const char* code : {"", " hq"}) {
    SCOPED_TRACE(code);
    hq->execute(QStringLiteral("update baseinfo set code=%1 where flag=9").arg(db::quote(code)));
    DownloadContext c = context();
    try {
      DownloadBaseData(c, "hq");
      ADD_FAILURE() << "no refusal";
    } catch (const DownloadError& e) {
      EXPECT_TRUE(e.message.contains(u("操作员"))) << e.message.toStdString();
    }
    expectUnchanged();
    EXPECT_NE(records::FindOperator(local(), "local", ""), 0);
    EXPECT_FALSE(QFile::exists(install.file("fields.ini")));
  }
}

TEST_F(DownloadTest, BaseDataWithoutOperatorsOrSettingsKeepsTheLocalOnes) {
  hq->execute("delete * from baseinfo where flag=9");
  hq->execute("delete * from cs");
  DownloadContext c = context();
  DownloadBaseData(c, "hq");
  EXPECT_EQ(column(local(), "select code from baseinfo where flag=9", "code"), QStringList{"local"});
  EXPECT_EQ(column(local(), "select znl from cs", "znl"), QStringList{"3"});
  EXPECT_EQ(one("select iszc from cs", "iszc"), "True");
}

TEST_F(DownloadTest, ServerFaultsGiveAMessageAndChangeNothing) {
  using F = remote::LocalServer::Fault;
  for (F fault : {F::Fail, F::Stall, F::Rubbish, F::BadPacket, F::CloseMidReply, F::Hangup}) {
    SCOPED_TRACE(int(fault));
    link.close();
    DownloadContext c = context();
    office.server().setFault(fault);
    EXPECT_THROW(DownloadBaseData(c, "hq"), DownloadError);
    EXPECT_THROW(DownloadMeterData(c, "hq"), DownloadError);
    office.server().setFault(F::None);
    expectUnchanged();
  }
}

TEST_F(DownloadTest, AFaultAfterTheLastFetchStillChangesNothing) {
  // The texts come last; the server breaks off there.
  office.server().addMethod("down_txt", [](QVariantList&) -> QVariant { throw std::runtime_error("down"); });
  DownloadContext c = context();
  try {
    DownloadBaseData(c, "hq");
    ADD_FAILURE() << "no error";
  } catch (const DownloadError& e) {
    EXPECT_FALSE(e.message.isEmpty());
  }
  expectUnchanged();
}

TEST_F(DownloadTest, ReplacingOperatorsAndSettingsIsAskedOnceAndARefusalWritesNothing) {
  DownloadContext c = context();
  QStringList asked;
  bool answer = false;
  c.confirm = [&](const QString& q) {
    asked << q;
    return answer;
  };
  EXPECT_EQ(DownloadBaseData(c, "hq"), u("基础数据下载已取消，本地数据未改变。"));
  EXPECT_EQ(asked.size(), 1);
  expectUnchanged();
  EXPECT_FALSE(QFile::exists(install.file("fields.ini")));
  answer = true;
  EXPECT_EQ(DownloadBaseData(c, "hq"), u("基础数据下载完毕！"));
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(column(local(), "select code from baseinfo where flag=9", "code"), QStringList{"hq"});

  // Nothing of the kind to replace: no question.
  hq->execute("delete * from baseinfo where flag=9");
  hq->execute("delete * from cs");
  DownloadBaseData(c, "hq");
  EXPECT_EQ(asked.size(), 2);
}

// The server drops the closing note: the data stays written and the message says exactly that.
TEST_F(DownloadTest, AClosingNoteThatFailsAfterTheWriteIsToldAsSuch) {
  office.server().addMethod("Fup_flag", [](QVariantList& args) -> QVariant {
    if (args.value(2).toString() == "1") throw std::runtime_error("gone");
    return {};
  });
  insertRow(*hq, "cb", {{"id", 801}, {"fw_code", "A-101"}, {"glc", branch}, {"dj_h", "Sfd0000010"}});
  // A current stay of a house not held here: left out, and still named after the failed notice.
  insertRow(*hq, "client_into", {{"id", 901}, {"fw_id", 99999}, {"fw_code", "Z-1"}, {"istrue", true}, {"glc", branch},
                                 {"dj_h", "RzdH000001"}});
  DownloadContext c = context();
  const QString base = DownloadBaseData(c, "hq");
  EXPECT_TRUE(base.startsWith(NotNotifiedText())) << base.toStdString();
  EXPECT_TRUE(base.contains("Z-1 RzdH000001")) << base.toStdString();
  EXPECT_EQ(column(local(), "select code from baseinfo where flag=9", "code"), QStringList{"hq"});
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("fields.ini"), "Ffield", "rs"), u("热水"));
  EXPECT_TRUE(DownloadMeterData(c, "hq").startsWith(NotNotifiedText()));
  EXPECT_EQ(one("select fw_code from cb where id=800", "fw_code"), "A-101");
  const QStringList lines = DownloadDocument(c, "hq", "Sfd0000010");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], u("下载覆盖成功！"));
  EXPECT_TRUE(lines[1].startsWith(NotNotifiedText()));
  EXPECT_EQ(one("select id from cb where dj_h='Sfd0000010'", "id"), "801");
}

TEST_F(DownloadTest, RefusedOrBadPortFailsToConnect) {
  const quint16 port = office.port();
  office.stop();
  for (const QString& p : {QString::number(port), QString("abc")}) {
    remote::Connection fresh;
    try {
      ConnectHeadOffice(fresh, "127.0.0.1", p);
      ADD_FAILURE() << "connected to " << p.toStdString();
    } catch (const DownloadError& e) {
      EXPECT_EQ(e.message, u("连接总公司服务器失败！"));
    }
  }
}

TEST_F(DownloadTest, MeterDataAddsMissingBillsLockedByTheHeadOffice) {
  insertRow(*hq, "cb", {{"id", 801}, {"fw_code", "A-102"}, {"glc", branch}, {"thismonth", "202601"}, {"isover", false}});
  insertRow(local(), "cb", {{"id", 801}, {"fw_code", "LOCAL"}});
  DownloadContext c = context();
  QList<int> rows;
  c.rowProgress = [&](int done, int) { rows << done; };
  EXPECT_EQ(DownloadMeterData(c, "hq"), u("抄表数据下载完成！"));
  EXPECT_EQ(rows, (QList<int>{0, 1, 2}));
  EXPECT_EQ(column(local(), "select fw_code from cb order by id", "fw_code"), (QStringList{"A-101", "LOCAL"}));
  EXPECT_EQ(one("select cb_jsr from cb where id=800", "cb_jsr"), u("总公司"));
  EXPECT_EQ(one("select js_man from cb where id=800", "js_man"), u("审核员"));
  EXPECT_EQ(one("select is_scxz from cb where id=800", "is_scxz"), "False");
  EXPECT_EQ(one("select ysje from cb where id=800", "ysje"), "1500");
  EXPECT_GT(dm.NextId("cb"), 801);
}

TEST_F(DownloadTest, DocumentByNumberReplacesTheLocalCopy) {
  insertRow(local(), "client_into", {{"id", 900}, {"fw_code", "A-101"}, {"zkhname", u("旧名")}, {"dj_h", "Rzd0000009"}});
  DownloadContext c = context();
  EXPECT_EQ(DownloadDocument(c, "hq", "Rzd0000009"), QStringList{u("下载覆盖成功！")});
  EXPECT_EQ(column(local(), "select zkhname from client_into", "zkhname"), QStringList{u("王五")});

  struct Case {
    const char* number;
    QStringList lines;
  };
  const Case cases[] = {{"Rzd0000099", {u("总公司数据库里没有该单号！")}}, {"rzd0000009", {u("总公司数据库里没有该单号！")}}};
  for (const Case& k : cases) EXPECT_EQ(DownloadDocument(c, "hq", k.number), k.lines) << k.number;
  EXPECT_EQ(office.notes().last().text, u("单号下载完毕：rzd0000009"));
}

// May's bill (1106) and an extra fee with a 500 deposit (580), both paid in full at the head office,
// were corrected here to 200 and 100 short: the download takes the correction back out of the
// house's balance and out of the open bill that brought it in.
TEST_F(DownloadTest, ADownloadedMoneyDocumentMovesTheHouseByItsChange) {
  const struct {
    const char* table;
    const char* number;
    double total;
    double owedHere;
    std::vector<std::pair<const char*, QVariant>> columns;  // both copies; received and yskye set apart
    const char* received;                                   // the amount received: ssje, a fee's hj
  } cases[] = {
      {"cb", "Sfd0000010", 1106, 200,
       {{"id", 810}, {"fw_id", 701}, {"fw_code", "A-101"}, {"lxr", u("王五")}, {"thismonth", "202512"},
        {"isover", true}, {"istrue", true}, {"fwzj", 1000}, {"zj", 1106}, {"ysje", 1106}, {"up_yskye", 0},
        {"cldate", QDate(2025, 12, 20)}},
       "ssje"},
      {"bfy", "Bfd0000020", 580, 100,
       {{"id", 820}, {"fw_id", 701}, {"code", "A-101"}, {"khname", u("王五")}, {"yj", 500}, {"fwzj", 80},
        {"up_yskye", 0}, {"expand9", QDate(2025, 12, 20)}},
       "hj"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.table);
    local().execute("delete from cb");
    local().execute("delete from bfy");
    local().execute("delete from client_into");
    local().execute("delete from baseinfo where flag=4");
    insertRow(local(), "baseinfo", {{"id", 701}, {"flag", 4}, {"code", "A-101"}, {"expand10", true},
                                    {"yskye", k.owedHere}, {"expand30", branch}});
    insertRow(local(), "client_into", {{"id", 900}, {"fw_id", 701}, {"fw_code", "A-101"}, {"zkhname", u("王五")},
                                       {"istrue", true}, {"dj_h", "Rzd0000009"}});
    // January's open bill brought the shortfall in.
    insertRow(local(), "cb", {{"id", 830}, {"fw_id", 701}, {"fw_code", "A-101"}, {"lxr", u("王五")},
                              {"thismonth", "202601"}, {"istrue", true}, {"isover", false}, {"fwzj", 1000},
                              {"up_yskye", k.owedHere}, {"zj", 1000 + k.owedHere}, {"ysje", 1000 + k.owedHere},
                              {"cldate", QDate(2026, 1, 20)}});
    for (db::Connection* copy : {&local(), hq.get()}) {
      const bool here = copy == &local();
      auto row = k.columns;
      row.push_back({"dj_h", k.number});
      row.push_back({"glc", branch});
      row.push_back({k.received, k.total - (here ? k.owedHere : 0)});
      row.push_back({"yskye", here ? k.owedHere : 0});
      QStringList names, marks;
      QVariantList values;
      for (const auto& [name, value] : row) {
        names << QString::fromLatin1(name);
        marks << QStringLiteral("?");
        values << value;
      }
      copy->executeNative(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(k.table, names.join(','), marks.join(',')),
                          values);
    }
    DownloadContext c = context();
    EXPECT_EQ(DownloadDocument(c, "hq", k.number), QStringList{u("下载覆盖成功！")});
    EXPECT_EQ(one(QStringLiteral("select yskye from %1 where dj_h='%2'").arg(k.table, k.number), "yskye"), "0");
    EXPECT_EQ(one("select yskye from baseinfo where id=701", "yskye"), "0");
    EXPECT_EQ(one("select up_yskye from cb where id=830", "up_yskye"), "0");
    EXPECT_EQ(one("select ysje from cb where id=830", "ysje"), "1000");
  }
  // Without the balance move the window supplies, a money document is not downloaded.
  DownloadContext bare = context();
  bare.moneyOfDocument = {};
  EXPECT_THROW(DownloadDocument(bare, "hq", "Bfd0000020"), DownloadError);
}

// A fee of a check-in deleted here stays that stay's when the head office sends it with another
// amount received: it keeps its mark, and the house of the tenant's stay now moves by nothing.
TEST_F(DownloadTest, ADownloadedFeeOfADeletedCheckinKeepsItsMark) {
  insertRow(local(), "baseinfo", {{"id", 701}, {"flag", 4}, {"code", "A-101"}, {"expand10", true}, {"yskye", 0},
                                  {"expand30", branch}});
  insertRow(local(), "client_into", {{"id", 900}, {"fw_id", 701}, {"fw_code", "A-101"}, {"zkhname", u("王五")},
                                     {"istrue", true}, {"hth", "900"}});
  for (db::Connection* copy : {&local(), hq.get()})
    insertRow(*copy, "bfy", {{"id", 820}, {"fw_id", 701}, {"code", "A-101"}, {"khname", u("王五")}, {"fwzj", 80},
                             {"up_yskye", 0}, {"hj", copy == &local() ? 30 : 80}, {"yskye", copy == &local() ? 50 : 0},
                             {"stay_deleted", copy == &local()}, {"dj_h", "Bfd0000020"}, {"glc", branch}});
  DownloadContext c = context();
  EXPECT_EQ(DownloadDocument(c, "hq", "Bfd0000020"), QStringList{u("下载覆盖成功！")});
  EXPECT_EQ(one("select stay_deleted from bfy where id=820", "stay_deleted"), "True");
  EXPECT_EQ(one("select yskye from baseinfo where id=701", "yskye"), "0");
}

// The branch settled January itself (open); the head office prepared January for the house under
// its own id: that bill is not taken, and the message names it.
TEST_F(DownloadTest, MeterDataRefusesAMonthTheStayAlreadyHas) {
  insertRow(local(), "cb", {{"id", 805}, {"fw_code", "A-101"}, {"thismonth", "202601"}, {"istrue", true},
                            {"isover", false}, {"ysje", 1106}});
  insertRow(*hq, "cb", {{"id", 801}, {"fw_code", "A-102"}, {"glc", branch}, {"thismonth", "202601"}, {"isover", false}});
  DownloadContext c = context();
  EXPECT_EQ(DownloadMeterData(c, "hq"), u("抄表数据下载完成！\n以下房屋的该月账单本机已有，没有下载：A-101 202601"));
  EXPECT_EQ(column(local(), "select id from cb order by id", "id"), (QStringList{"801", "805"}));
}

// A current stay comes only onto a house held here as let and without a current stay (one the
// head office sends with the stay counts): a house the branch holds vacant, say after a restore
// took back the check-in the head office still holds, is not shown let beside a stay it knows
// nothing of, and no house gets two current stays. An ended stay comes whatever the house.
TEST_F(DownloadTest, BaseDataTakesACurrentStayOnlyWhereTheHouseHereIsLetToNoOtherStay) {
  const struct {
    const char* name;
    bool current;
    int localHouse;  // 0: none here (the head office's let house comes); 1: vacant; 2: let; 3: let to a stay
    bool taken;
  } cases[] = {{"current stay, house here vacant", true, 1, false},
               {"current stay, house here let to another stay", true, 3, false},
               {"current stay, house here let", true, 2, true},
               {"current stay, house sent with it", true, 0, true},
               {"ended stay, house here vacant", false, 1, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    local().execute("delete * from client_into");
    local().execute("delete * from baseinfo where id=701");
    hq->execute(QStringLiteral("update client_into set istrue=%1 where id=900").arg(k.current ? "true" : "false"));
    if (k.localHouse)
      insertRow(local(), "baseinfo", {{"id", 701}, {"flag", 4}, {"code", "A-101"}, {"expand10", k.localHouse >= 2}});
    if (k.localHouse == 3)
      insertRow(local(), "client_into", {{"id", 901}, {"fw_id", 701}, {"fw_code", "A-101"}, {"istrue", true}});

    DownloadContext c = context();
    const QString done = DownloadBaseData(c, "hq");
    EXPECT_EQ(column(local(), "select id from client_into where id=900", "id").size(), k.taken ? 1 : 0);
    EXPECT_EQ(done, k.taken ? u("基础数据下载完毕！")
                            : u("基础数据下载完毕！\n以下房屋本机未出租或已有在住的入住登记，其入住登记没有下载："
                                "A-101 Rzd0000009"));
    EXPECT_EQ(one("select expand10 from baseinfo where id=701", "expand10"), k.localHouse == 1 ? "False" : "True");
  }
}

// The head office's stay on a house it let itself was renewed there by bills that are not here
// (季度交租, day 0, to the end of 2026, over its check-in's 月交租, day 29, to May): when a payment or
// a deletion here finds no paid bill of the stay renewing its terms, they stay as they came.
TEST_F(DownloadTest, ADownloadedStayKeepsTheTermsItCameWithWhereNoBillHereRenewsThem) {
  insertRow(*hq, "baseinfo", {{"id", 702}, {"flag", 4}, {"code", "A-102"}, {"expand30", branch}, {"expand10", true},
                              {"expand5", 1500}, {"zjyxq", QDate(2026, 3, 31)}});
  insertRow(*hq, "client_into", {{"id", 902}, {"fw_id", 702}, {"fw_code", "A-102"}, {"zkhname", u("赵六")}, {"glc", branch},
                                 {"dj_h", "Rzd0000012"}, {"fwzj", 1500}, {"istrue", true}, {"startdate", QDate(2025, 6, 1)},
                                 {"jzlx", u("季度交租")}, {"jfdate", "0"}, {"enddate", QDate(2026, 12, 31)},
                                 {"jzlx_old", u("月交租")}, {"jfdate_old", 29}, {"enddate_old", QDate(2026, 5, 31)},
                                 {"zjyxq_zx", QDate(2026, 3, 31)}});
  DownloadContext c = context();
  DownloadBaseData(c, "hq");
  ASSERT_EQ(one("select fw_id from client_into where id=902", "fw_id"), "702");
  bill::ApplyStayTerms(local(), 702, ProductKind::Desk);
  EXPECT_EQ(one("select jzlx from client_into where id=902", "jzlx"), u("季度交租"));
  EXPECT_EQ(one("select jfdate from client_into where id=902", "jfdate"), "0");
  EXPECT_EQ(one("select enddate from client_into where id=902", "enddate").left(10), "2026-12-31");
}

// A check-in or check-out the head office holds with every column set comes back with every
// column but the download's own stamps: among them the stay a room change moved it to, which the
// payments walk to find a moved stay's earlier documents.
TEST_F(DownloadTest, ADownloadedCheckinOrCheckoutKeepsEveryColumn) {
  const QStringList stamps{"glc", "js_man", "js_date", "is_scxz", "scxz_rq"};
  const struct {
    const char* table;
    const char* number;
  } cases[] = {{"client_into", "Rzd0000031"}, {"tf", "Tfd0000032"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.table);
    const QString table = QString::fromLatin1(k.table);
    const QStringList columns =
        hq->scalarNative(QStringLiteral("select group_concat(name||' '||type,'|') from pragma_table_info('%1')").arg(table))
            .toString()
            .split('|');
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i) {
      const QString name = columns[i].section(' ', 0, 0);
      const QString type = columns[i].section(' ', 1, 1);
      if (name == "id" || name == "dj_h" || name == "glc" || type == "BLOB") continue;
      names << name;
      marks << QStringLiteral("?");
      if (type == "INTEGER") values << 100 + i;
      else if (type == "REAL" || type == "NUMERIC") values << 100.25 + i;
      else if (type == "DATETIME") values << QDateTime(QDate(2025, 1, 1).addDays(i), QTime(8, 30));
      else if (type == "BOOLEAN") values << (i % 2 == 0);
      else values << QStringLiteral("t%1").arg(name);
    }
    names << "id" << "dj_h" << "glc";
    marks << "?" << "?" << "?";
    values << 950 << k.number << branch;
    hq->executeNative(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(','), marks.join(',')),
                      values);
    insertRow(local(), k.table, {{"id", 950}, {"dj_h", k.number}});

    DownloadContext c = context();
    ASSERT_EQ(DownloadDocument(c, "hq", k.number), QStringList{u("下载覆盖成功！")});
    db::Query there(hq.get()), here(&local());
    there.open(QStringLiteral("select * from %1 where id=950").arg(table));
    here.open(QStringLiteral("select * from %1 where id=950").arg(table));
    ASSERT_EQ(here.recordCount(), 1);
    for (const QString& name : names)
      if (!stamps.contains(name, Qt::CaseInsensitive))
        EXPECT_EQ(here.value(name).toString(), there.value(name).toString()) << name.toStdString();
  }
}

TEST_F(DownloadTest, DocumentThatCannotBeCopiedKeepsTheLocalCopy) {
  insertRow(local(), "client_into", {{"id", 900}, {"zkhname", u("旧名")}, {"dj_h", "Rzd0000009"}});
  // The server sends the document without most of its columns.
  office.server().addMethod("down_data_dh", [](QVariantList& args) {
    remote::DataPacket p({{"id", remote::FieldType::Integer}, {"dj_h", remote::FieldType::Text}});
    p.appendRow({900, "Rzd0000009"});
    args[3] = QVariant::fromValue(p);
    return QVariant();
  });
  DownloadContext c = context();
  EXPECT_THROW(DownloadDocument(c, "hq", "Rzd0000009"), DownloadError);
  EXPECT_EQ(column(local(), "select zkhname from client_into", "zkhname"), QStringList{u("旧名")});
}

TEST(DownloadedText, SplitsOverTheKeys) {
  struct Case {
    QString text;
    int keys;
    QStringList expected;
  };
  const Case cases[] = {
      {"a|b|c", 3, {"a", "b", "c"}},
      {"a|b", 3, {"a", "", "b"}},
      {"a|b|c|d", 3, {"a", "b", "c|d"}},
      {"", 2, {"", ""}},
  };
  for (const Case& k : cases) EXPECT_EQ(SplitDownloadedText(k.text, k.keys), k.expected) << k.text.toStdString();
  EXPECT_EQ(DownloadedTextKeys("0").size(), 12);
  EXPECT_EQ(DownloadedTextKeys("1").last(), "is_dz");
}

}  // namespace
