/*
 * Runs the four kinds of bulk SMS (charge notices, greetings, expiry reminders, birthday
 * greetings) against a local gateway and a fresh database. Each test inserts rows, tells the
 * gateway which numbers to fail, starts a run with a Recorder as its sink, and then compares three
 * things: the messages the gateway received, the lines reported to the user, and what the run
 * wrote back to the tables. The birthday test also checks the day kept in login.ini.
 */
#include "common/engine/smsrun.h"

#include <gtest/gtest.h>

#include "cs_library/csAllClass.h"
#include "rent_data_fixture.h"
#include "smsrun_gateway.h"
#include "support/refusing_port.h"
#include "support/test_support.h"

using rentdata::column;
using rentdata::insertRow;
using rentdata::u;

namespace {

// Collects what a run reports. The sink's callbacks capture this object, so it must outlive every
// run using the sink. total starts at -1 to tell a run that never reported a total from one that
// reported 0.
struct Recorder {
  QStringList lines;
  int total = -1, done = 0;
  SmsRunSink sink() {
    return {[this](int t) { total = t; }, [this](int d) { done = d; }, [this](const QString& l) { lines << l; }};
  }
};

// The blanks around each value must be trimmed before sending, and &, = and % would break up the
// form body unless they are percent-encoded; the charge notice test expects "pw&=%" to arrive
// intact.
const SmsAccount kAccount{" 10086 ", " lodge ", " pw&=% "};

// Blanks count as empty, and the boxes are checked in order: the second case lacks both login and
// password but gets only the message about the login.
TEST(SmsAccountProblem, NamesTheFirstEmptyBox) {
  const std::pair<SmsAccount, const char*> cases[] = {
      {{" ", "a", "b"}, "请输入企业编号！"},
      {{"1", "", ""}, "请输入短信帐号！"},
      {{"1", "a", "  "}, "请输入密码！"},
      {{"1", "a", "b"}, ""},
  };
  for (const auto& [account, message] : cases) EXPECT_EQ(SmsAccountProblem(account), u(message));
}

// Member order matters: scratch is built on db's pointer, so db has to be constructed before it
// and destroyed after it.
class SmsRunTest : public ::testing::Test {
 protected:
  std::unique_ptr<db::Connection> db = rentdata::freshDb();
  db::Query scratch{db.get()};
  smstest::Gateway gateway;
  Recorder rec;
};

TEST_F(SmsRunTest, ChargeNoticesRecordHistoryAndCountOnlyAcceptedMessages) {
  auto bill = [&](int id, const char* house, const char* contact, const char* phone, bool ticked, bool paid,
                  QVariant month, QVariant amount) {
    insertRow(*db, "cb", {{"id", id}, {"fw_code", house}, {"lxr", u(contact)}, {"lxdh", phone}, {"isqdtf", ticked},
                          {"isover", paid}, {"istrue", true}, {"thismonth", month}, {"ysje", amount}, {"glc", "1#"}});
  };
  // Bill 4 is not ticked and bill 5 is already paid, so a run covers 1, 2, 3 and 6. Of these, 2
  // has no phone and 3 is refused, which leaves 1 and 6 accepted.
  bill(1, "A-101", "O'Neil", " 13800000001 ", true, false, "202601", 1500.5);
  bill(2, "A-102", "李四", "", true, false, "202601", 900);
  bill(3, "A-103", "王五", "13800000003", true, false, "202601", 800);
  bill(4, "A-104", "赵六", "13800000004", false, false, "202601", 700);
  bill(5, "A-105", "钱七", "13800000005", true, true, "202601", 600);
  bill(6, "A-106", "孙八", "13800000006", true, false, QVariant(), QVariant());
  gateway.refused << "13800000003";

  // The second run sends to the same bills again, showing that a successful send neither clears
  // the tick nor blocks a repeat.
  for (int run = 0; run < 2; ++run)
    RunChargeNotices(scratch, kAccount, u("月租金"), u("请及时缴费。"), u("张三"), QDate(2026, 1, 15), rec.sink());

  EXPECT_EQ(gateway.phones(), (QStringList{"13800000001", "13800000003", "13800000006", "13800000001",
                                           "13800000003", "13800000006"}));
  EXPECT_EQ(gateway.sent[0].text, u("A-101O'Neil你好,202601月租金1500.5元,请及时缴费。"));
  EXPECT_EQ(gateway.sent[0].password, "pw&=%");
  EXPECT_EQ(rec.lines, (QStringList{u("房号：A-102联系电话为空，不发送"), u("房号：A-103发送失败！（101）"),
                                    u("房号：A-102联系电话为空，不发送"), u("房号：A-103发送失败！（101）")}));
  // The progress total includes bill 2, which is skipped for want of a phone, and the refused bill
  // 3; done still reaches 4.
  EXPECT_EQ(rec.total, 4);
  EXPECT_EQ(rec.done, 4);
  // One is added per accepted message, so two runs give 2 for bills 1 and 6; the skipped and
  // refused bills stay empty.
  EXPECT_EQ(column(*db, "select otherfy_dq from cb order by id", "otherfy_dq"),
            (QStringList{"2", "", "", "", "", "2"}));
  EXPECT_EQ(column(*db, "select lxr from dx order by lxr", "lxr"), (QStringList{"O'Neil", "O'Neil", u("孙八"), u("孙八")}));
  EXPECT_EQ(column(*db, "select ysje from dx where lxr='O''Neil'", "ysje"), (QStringList{"1500.5", "1500.5"}));
  // Bill 6 has a null month, which the history stores as 0.
  EXPECT_EQ(column(*db, "select thismonth from dx where fw_code='A-106'", "thismonth"), (QStringList{"0", "0"}));
  EXPECT_EQ(column(*db, "select fbr from dx where fw_code='A-101'", "fbr").value(0), u("张三"));
  EXPECT_EQ(column(*db, "select fbrq from dx where fw_code='A-101'", "fbrq").value(0), "2026-01-15");
}

TEST_F(SmsRunTest, GreetingSelectionMatchesTheNameAmongCurrentClients) {
  insertRow(*db, "baseinfo", {{"id", 11}, {"flag", 2}, {"name", u("王小明")}, {"dxze", u("长租")}, {"istrue", true}, {"js_man", "A-101"}});
  insertRow(*db, "baseinfo", {{"id", 12}, {"flag", 2}, {"name", u("王大明")}, {"istrue", false}});
  insertRow(*db, "baseinfo", {{"id", 13}, {"flag", 2}, {"name", u("李明")}, {"istrue", true}, {"js_man", "B-1"}});
  insertRow(*db, "baseinfo", {{"id", 14}, {"flag", 2}, {"name", "O'Neil"}, {"istrue", true}});
  // 王 also occurs in the name of client 12, who is not current and so is left out. An empty name
  // selects every current client. 长租 is in client 11's dxze, not in a name, so it selects nobody.
  const std::pair<const char*, QStringList> cases[] = {
      {"王", {"11"}}, {"", {"11", "13", "14"}}, {"O'N", {"14"}}, {"长租", {}}};
  for (const auto& [name, ids] : cases) {
    // Drops the ticks of the previous case, which would otherwise show up in this one's list.
    db->execute("update baseinfo set expand11=false");
    db->execute(GreetingSelectAllSql(u(name)));
    EXPECT_EQ(column(*db, GreetingSelectedListSql() + " order by id", "id"), ids) << name;
  }
  // Clients 11 and 13 are both current with 明 in their names; "A-" then keeps only 11, whose
  // js_man is A-101.
  EXPECT_EQ(column(*db, GreetingSearchSql(u("明"), "A-"), "id"), QStringList{"11"});
}

TEST_F(SmsRunTest, GreetingsGoToTheListedTickedClientsAndCountTheAcceptedOnes) {
  insertRow(*db, "baseinfo", {{"id", 11}, {"flag", 2}, {"name", u("甲")}, {"expand4", "1391"}, {"expand11", true}});
  insertRow(*db, "baseinfo", {{"id", 12}, {"flag", 2}, {"name", u("乙")}, {"expand4", "1392"}, {"expand11", true}});
  insertRow(*db, "baseinfo", {{"id", 13}, {"flag", 2}, {"name", u("丙")}, {"expand4", "1393"}, {"expand11", false}});
  // Ticked at an earlier opening, but not among the rows the list shows now.
  insertRow(*db, "baseinfo",
            {{"id", 14}, {"flag", 2}, {"name", u("丁")}, {"expand4", "1394"}, {"expand11", true}, {"istrue", false}});
  gateway.unreadable << "1392";
  db::Query list(db.get());
  list.open("select * from baseinfo where flag=2 and istrue=true");
  // Rows count from 0, so this is client 13. No explicit post follows: the run has to take the
  // tick from the list as it stands, not from what was stored when the list was opened.
  list.moveTo(2);
  list.setValue("expand11", true);  // ticked in the grid just before sending
  const QString text = u("新年快乐\r\n万事如意");
  const SmsRunResult r = RunGreetings(list, kAccount, text, rec.sink());
  EXPECT_EQ(gateway.phones(), (QStringList{"1391", "1392", "1393"}));
  // Three messages reach the gateway, but 1392 is answered with an HTTP error, so two count and
  // only clients 11 and 13 get expand24 set.
  EXPECT_EQ(r.accepted, 2);
  EXPECT_EQ(gateway.sent[0].text, text);
  EXPECT_EQ(rec.lines, QStringList{u("客户：乙发送失败！（短信网关返回错误：500 Internal Server Error）")});
  EXPECT_EQ(column(*db, "select expand24 from baseinfo where flag=2 order by id", "expand24"),
            (QStringList{"1", "", "1", ""}));
}

// A dead gateway stops the run after a few tries with one message; a cancel stops it at once.
TEST_F(SmsRunTest, ARunStopsWhenTheGatewayIsGoneOrTheUserCancels) {
  for (int i = 1; i <= 6; ++i)
    insertRow(*db, "client_into", {{"id", i}, {"zkhname", QString("c%1").arg(i)}, {"lxdh", QString("139%1").arg(i)},
                                   {"is_field1", true}});
  {
    const testsupport::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    SetSmsGateway({QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.port())), 3000});
    const SmsRunResult r = RunExpiryReminders(scratch, kAccount, u("提醒"), rec.sink());
    // The run gives up after kSmsUnreachableLimit failed connections in a row, before all six
    // clients have been tried. The sink gets one line for each failed attempt and then the stop
    // message, hence the limit plus one.
    EXPECT_EQ(r.attempted, kSmsUnreachableLimit);
    EXPECT_TRUE(r.stopped.contains(u("短信网关拒绝连接"))) << r.stopped.toStdString();
    ASSERT_EQ(rec.lines.size(), kSmsUnreachableLimit + 1);
    EXPECT_EQ(rec.lines[0], u("客户：c1发送失败！（短信网关拒绝连接）"));
    EXPECT_EQ(rec.lines.last(), r.stopped);
  }
  gateway.sent.clear();
  // Back to the fixture's own gateway, since the block above redirected the setting to the closed
  // port.
  SetSmsGateway({QUrl(QStringLiteral("http://127.0.0.1:%1").arg(gateway.port())), 3000});
  Recorder cancelling;
  SmsRunSink sink = cancelling.sink();
  // Turns true once the second message has arrived, so the run must ask between messages for the
  // third not to go out.
  sink.cancelled = [&] { return gateway.sent.size() >= 2; };
  const SmsRunResult r = RunExpiryReminders(scratch, kAccount, u("提醒"), sink);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(gateway.sent.size(), 2);
  EXPECT_EQ(cancelling.lines, QStringList{u("已取消发送，其余的短信没有发送")});
}

TEST_F(SmsRunTest, ExpiryRemindersGoToTickedCheckinsWithAPhone) {
  insertRow(*db, "client_into", {{"id", 1}, {"zkhname", u("甲")}, {"lxdh", "1391"}, {"is_field1", true}});
  // A phone of blanks only is treated as missing and reported; the unticked client 3 is passed
  // over without a line.
  insertRow(*db, "client_into", {{"id", 2}, {"zkhname", u("乙")}, {"lxdh", " "}, {"is_field1", true}});
  insertRow(*db, "client_into", {{"id", 3}, {"zkhname", u("丙")}, {"lxdh", "1393"}, {"is_field1", false}});
  RunExpiryReminders(scratch, kAccount, u("合同快到期了"), rec.sink());
  EXPECT_EQ(gateway.phones(), QStringList{"1391"});
  EXPECT_EQ(rec.lines, QStringList{u("客户：乙联系电话为空，不发送")});
}

TEST_F(SmsRunTest, BirthdayRunRecordsTheDayOnlyWhenSomethingWentOutOrNobodyHadANumber) {
  testsupport::TempInstall install;
  const QDate today(2026, 3, 8);
  insertRow(*db, "baseinfo", {{"id", 11}, {"flag", 2}, {"name", u("甲")}, {"expand4", "1391"}, {"expand9", QDate(1990, 3, 8)}});
  // Birthdays match on month and day whatever the year: on 2026-03-08 the list holds client 11,
  // born 1990-03-08, but not client 12, born on the 9th.
  insertRow(*db, "baseinfo", {{"id", 12}, {"flag", 2}, {"name", u("乙")}, {"expand4", "1392"}, {"expand9", QDate(1991, 3, 9)}});
  struct Case {
    const char* name;
    QString lastDay;
    QString greeting;
    bool refuseAll;
    QDate day;
    QStringList lines;
    QStringList phones;
    QString recorded;
  };
  // An empty recorded means the previous day must stay. When every message is refused the day is
  // not recorded, so the run can be repeated; when nobody has a birthday it is recorded although
  // nothing was sent.
  const Case cases[] = {
      {"sent", "20260307", u(" 生日快乐 "), false, today, {}, {"1391"}, "20260308"},
      {"done today", "20260308", u("生日快乐"), false, today, {u("今天已经发布了生日短信，一天只能发布一次！")}, {}, "20260308"},
      {"no greeting", "", " ", false, today, {u("请输入祝福内容！")}, {}, ""},
      {"all refused", "", u("生日快乐"), true, today, {u("客户：甲发送失败！（101）")}, {"1391"}, ""},
      {"nobody", "", u("生日快乐"), false, QDate(2026, 1, 1), {}, {}, "20260101"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gateway.sent.clear();
    gateway.refused.clear();
    if (k.refuseAll) gateway.refused << "1391";
    GetAllClass().FileBase.WriteIniString(install.path() + "/login.ini", "login1", "dx_date", k.lastDay);
    // The run updates this variable as well as login.ini, and the two must agree afterwards, so
    // both are checked against the same expected day.
    QString last = k.lastDay;
    db::Query list(db.get());
    list.open(BirthdayListSql(k.day));
    BirthdayRun run{list, kAccount, k.greeting, last, install.path() + "/", k.day};
    Recorder r;
    RunBirthdayGreetings(run, r.sink());
    EXPECT_EQ(r.lines, k.lines);
    EXPECT_EQ(gateway.phones(), k.phones);
    if (!k.phones.isEmpty() && !k.refuseAll) {
      EXPECT_EQ(gateway.sent[0].text, u("生日快乐"));
    }
    const QString expectDay = k.recorded.isEmpty() ? k.lastDay : k.recorded;
    EXPECT_EQ(last, expectDay);
    EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.path() + "/login.ini", "login1", "dx_date"), expectDay);
  }
}

}  // namespace
