// The login-time fetches, the address rewrite and the blacklist look-up against our service.
#include <gtest/gtest.h>

#include "lodgehome/online/online_service.h"
#include "online_fixture.h"
#include "platform/ui/scripted_dialogs.h"

using namespace onlinetest;

namespace {

using OnlineLogin = OnlineFixture;

// One call fills the whole state. The city's site is compared with FixedCitySite and also checked
// to be non-empty, since two empty strings would agree as well.
TEST_F(OnlineLogin, FetchesEveryAccountSettingAtLogin) {
  OnlineService service(state);
  QString why;
  ASSERT_TRUE(service.FetchAccountSettings(dir.path(), &why)) << why.toStdString();
  EXPECT_EQ(state.AllianceEnabled, QStringLiteral("1"));
  EXPECT_EQ(state.ServiceCompany, u("张经理"));
  EXPECT_EQ(state.ServicePhone, QStringLiteral("0755-1234567"));
  EXPECT_EQ(state.ServiceCompanyName, u("禾川物业"));
  EXPECT_EQ(state.ServicePhoto, QStringLiteral("http://img.example/a.jpg"));
  EXPECT_EQ(state.ServiceCity, u("深圳"));
  EXPECT_EQ(state.ServiceCitySite, FixedCitySite(u("深圳")));
  EXPECT_FALSE(state.ServiceCitySite.isEmpty());
  // The order is checked too: the three address calls come last, which the failure test below
  // relies on.
  EXPECT_EQ(server.server().requests(),
            (QStringList{"FGetHmd", "FComp", "FGetLxdh", "FGetqymc", "FGetPhoto", "FGetQy", "FAddr1", "FAddr2",
                         "FAddr3"}));
}

// Three outcomes: 北京 and 广州 have a fixed site, an empty city takes the service's default site, and
// 上海, which has no fixed one, leaves the site as it was.
TEST_F(OnlineLogin, ListingSiteFollowsTheCity) {
  struct Case {
    const char* city;
    QString site;  // expected; "keep" leaves the previous one
  };
  server.setDefaultSite(QStringLiteral("http://site.default/"));
  const QList<Case> cases = {{"北京", FixedCitySite(u("北京"))},
                             {"广州", FixedCitySite(u("广州"))},
                             {"", QStringLiteral("http://site.default/")},
                             {"上海", QStringLiteral("http://previous/")}};
  for (const Case& c : cases) {
    auto a = demoAccount();
    a.city = u(c.city);
    server.addAccount(a);
    // Set again in each round; otherwise the site of the case before would still be there and the
    // 上海 case could not show that the previous value is kept.
    state.ServiceCitySite = QStringLiteral("http://previous/");
    OnlineService service(state);
    ASSERT_TRUE(service.FetchAccountSettings(dir.path())) << c.city;
    EXPECT_EQ(state.ServiceCitySite, c.site) << c.city;
  }
}

// A wrong password counts as an answer, not as a failure: the fetch still returns true and empties
// the alliance flag. Compare FailuresKeepThePreviousSettings, where the flag keeps its value.
TEST_F(OnlineLogin, WrongPasswordTurnsTheAllianceOff) {
  state.OnlinePassword = QStringLiteral("wrong");
  state.AllianceEnabled = QStringLiteral("1");
  OnlineService service(state);
  ASSERT_TRUE(service.FetchAccountSettings(dir.path()));
  EXPECT_EQ(state.AllianceEnabled, QString());
}

TEST_F(OnlineLogin, NewAddressesAreWrittenForTheNextStart) {
  auto a = demoAccount();
  // The blanks around the address must be gone in both files checked below.
  a.addr1 = QStringLiteral(" 192.168.9.1 ");
  a.addr2 = QStringLiteral("192.168.9.2");
  a.addr3 = QStringLiteral("10.0.0.3");  // as configured: left alone
  server.addAccount(a);
  OnlineService service(state);
  ASSERT_TRUE(service.FetchAccountSettings(dir.path()));
  EXPECT_EQ(readIni("server.ini", "server1"), QStringLiteral("192.168.9.1"));
  EXPECT_EQ(readIni("login.ini", "server1"), QStringLiteral("192.168.9.1"));
  EXPECT_EQ(readIni("login.ini", "server2"), QStringLiteral("192.168.9.2"));
  EXPECT_EQ(readIni("login.ini", "server3"), QStringLiteral("10.0.0.3"));
  // The running program keeps its addresses.
  EXPECT_EQ(state.endpoint.address, server.address());
  // The fetch leaves its connection open, still to the address the program started with.
  EXPECT_TRUE(service.Socket().isConnected());
}

// Covers the three cases that must not write: an address equal to the configured one, an empty one
// and one of blanks only, which counts as empty once trimmed.
TEST_F(OnlineLogin, SameOrEmptyAddressesWriteNothing) {
  auto a = demoAccount();
  a.addr1 = server.address();
  a.addr2 = QString();
  a.addr3 = QStringLiteral("   ");
  server.addAccount(a);
  QFile login(loginIni());
  ASSERT_TRUE(login.open(QIODevice::ReadOnly));
  // The bytes are compared rather than the values, so a rewrite of login.ini with the same
  // addresses in another layout would fail too.
  const QByteArray before = login.readAll();
  login.close();
  OnlineService service(state);
  ASSERT_TRUE(service.FetchAccountSettings(dir.path()));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("server.ini"))));
  ASSERT_TRUE(login.open(QIODevice::ReadOnly));
  EXPECT_EQ(login.readAll(), before);
}

// A service that refuses, is gone or fails one method leaves every setting as it was and the
// login goes on: nothing is thrown, nothing is written.
TEST_F(OnlineLogin, FailuresKeepThePreviousSettings) {
  // FAddr3 is the last request, so when it fails every other value has already arrived; the old
  // settings must survive even then, which means nothing is applied until the whole conversation
  // has succeeded. The stopped server has to be the last entry, because the reset at the end of
  // the loop does not start it again.
  const QList<std::pair<const char*, std::function<void()>>> faults = {
      {"method raises", [&] { server.setMethodError(QStringLiteral("FGetqymc"), u("数据库忙")); }},
      {"last address call raises", [&] { server.setMethodError(QStringLiteral("FAddr3"), u("数据库忙")); }},
      {"refuses connections", [&] { server.setRefuseConnections(true); }},
      {"gone", [&] { server.stop(); }},
  };
  for (const auto& [name, fault] : faults) {
    auto a = demoAccount();
    a.city = u("北京");
    // Differs from the configured address, so a fetch that wrote before it was complete would
    // leave a server.ini behind.
    a.addr1 = QStringLiteral("192.168.9.1");
    server.addAccount(a);
    fault();
    state.ServiceCity = u("旧城");
    state.ServiceCompany = u("旧公司");
    state.AllianceEnabled = QStringLiteral("0");
    OnlineService service(state);
    QString why;
    EXPECT_FALSE(service.FetchAccountSettings(dir.path(), &why)) << name;
    EXPECT_FALSE(why.isEmpty()) << name;
    EXPECT_EQ(state.ServiceCity, u("旧城")) << name;
    EXPECT_EQ(state.ServiceCompany, u("旧公司")) << name;
    EXPECT_EQ(state.AllianceEnabled, QStringLiteral("0")) << name;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("server.ini")))) << name;
    // Undoes the fault for the next round; an empty text takes the method's error away.
    server.setMethodError(QStringLiteral("FGetqymc"), QString());
    server.setMethodError(QStringLiteral("FAddr3"), QString());
    server.setRefuseConnections(false);
  }
}

// The fetch must give up at the first call that times out. Connecting and one call cost at most
// about 600 ms, while waiting 300 ms on each of the nine requests would take 2700 ms and break the
// 1500 ms limit.
TEST_F(OnlineLogin, StalledServiceCostsNoMoreThanTheTimeOut) {
  server.setStall(true);
  state.endpoint.connectTimeoutMs = 300;
  state.endpoint.callTimeoutMs = 300;
  OnlineService service(state);
  bool ok = true;
  const qint64 ms = timed([&] { ok = service.FetchAccountSettings(dir.path()); });
  EXPECT_FALSE(ok);
  EXPECT_LT(ms, 1500);
}

// Every call answers within its own time-out, but the login's conversation as a whole stops at
// its limit: the settings stay as they were and the login goes on.
TEST_F(OnlineLogin, ASlowServiceHoldsTheLoginNoLongerThanItsLimit) {
  server.setReplyDelay(300);  // 10 calls: 3 s without the limit
  // At 300 ms a reply, no single call comes near its 1000 ms, so only the login limit can end the
  // fetch: three replies are in after 900 ms and the fourth would come at 1200 ms. The 1800 ms
  // checked below leaves some slack over that.
  state.endpoint.callTimeoutMs = 1000;
  state.endpoint.loginTimeoutMs = 1000;
  state.ServiceCity = u("旧城");
  OnlineService service(state);
  bool ok = true;
  QString why;
  const qint64 ms = timed([&] { ok = service.FetchAccountSettings(dir.path(), &why); });
  EXPECT_FALSE(ok);
  EXPECT_LT(ms, 1800);
  EXPECT_TRUE(why.contains(u("没有答完"))) << why.toStdString();
  EXPECT_EQ(state.ServiceCity, u("旧城"));
  EXPECT_EQ(service.Socket().callTimeout(), 1000);  // the connection keeps its own time-out
  // Within the limit the same slow service is fetched whole.
  state.endpoint.loginTimeoutMs = 10000;
  EXPECT_TRUE(service.FetchAccountSettings(dir.path()));
  EXPECT_EQ(state.ServiceCity, u("深圳"));
}

using Blacklist = OnlineFixture;

// A listed client is not refused outright: the user's answer decides, No giving false and Yes
// giving true. The reason from the service stands on its own line below the question.
TEST_F(Blacklist, ListedClientAsksWithTheReason) {
  server.addBlacklisted(u("李四"), QStringLiteral("440301199001011234"), u("拖欠租金三个月"));
  state.AllianceEnabled = QStringLiteral("1");
  OnlineService service(state);
  ui::ScriptedDialogs dialogs;
  dialogs.answerNo();
  EXPECT_FALSE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("440301199001011234")));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, ui::ShownDialog::Question);
  EXPECT_EQ(dialogs.shown()[0].text,
            u("此客户已列入【云栖宝联盟】黑名单,是否确定要登记？\r\n拖欠租金三个月"));
  dialogs.answerYes();
  EXPECT_TRUE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("440301199001011234")));
  // Another ID number is another person.
  EXPECT_EQ(service.LookUpBlacklist(u("李四"), QStringLiteral("440301199001019999")), QString());
  EXPECT_TRUE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("440301199001019999")));
  // One question for the No and one for the Yes; the client who is not listed added none.
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

// The client is listed, so a look-up would have asked the question. No connection is opened
// either, which shows that building the service does not connect by itself.
TEST_F(Blacklist, AllianceOffMakesNoCall) {
  server.addBlacklisted(u("李四"), QStringLiteral("1"), u("拖欠"));
  state.AllianceEnabled = QStringLiteral("0");
  OnlineService service(state);
  EXPECT_TRUE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("1")));
  EXPECT_TRUE(server.server().requests().isEmpty());
  EXPECT_EQ(server.server().connectionsOpened(), 0);
}

// The two layers report a failure differently: LookUpBlacklist throws remote::Error, while
// BlacklistAllowsRegistration turns it into one message and a false, so that the form only has to
// stop.
TEST_F(Blacklist, UnreachableServiceStopsTheSave) {
  state.AllianceEnabled = QStringLiteral("1");
  server.stop();
  OnlineService service(state);
  ui::ScriptedDialogs dialogs;
  EXPECT_FALSE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("1")));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(u("黑名单查询失败,无法确认该客户是否在黑名单中,客户资料没有保存"))) << dialogs.lastMessage().toStdString();
  EXPECT_THROW(service.LookUpBlacklist(u("李四"), QStringLiteral("1")), remote::Error);
}

// A malformed answer never lets a client through unasked: a data packet is a failed look-up
// (the save stops with the unreachable service's message), and any reason text at all, even
// blanks or a line break, asks the question.
TEST_F(Blacklist, MalformedAnswersNeverPassUnasked) {
  state.AllianceEnabled = QStringLiteral("1");
  OnlineService service(state);
  // The packet holds a plausible reason in a text column; it is the type of the answer that makes
  // the look-up fail, not its content.
  remote::DataPacket packet({{QStringLiteral("reason"), remote::FieldType::Text}});
  packet.appendRow({u("拖欠")});
  server.setMethodReply(QStringLiteral("FIsHmd"), QVariant::fromValue(packet));
  {
    // The scope ends this set of scripted dialogs before the loop below creates its own.
    ui::ScriptedDialogs dialogs;
    EXPECT_FALSE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("1")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::ShownDialog::Message);
    EXPECT_TRUE(dialogs.lastMessage().startsWith(u("黑名单查询失败,无法确认该客户是否在黑名单中,客户资料没有保存")))
        << dialogs.lastMessage().toStdString();
  }
  // A number is no text either. Zero in particular must not be read as not listed.
  server.setMethodReply(QStringLiteral("FIsHmd"), qlonglong(0));
  EXPECT_THROW(service.LookUpBlacklist(u("李四"), QStringLiteral("1")), remote::Error);

  // The reason must not be trimmed before it is tested for emptiness, or these answers would look
  // like a client who is not listed.
  for (const QString& reason : {QStringLiteral("   "), QStringLiteral("\r\n"), QStringLiteral("\t")}) {
    server.setMethodReply(QStringLiteral("FIsHmd"), reason);
    ui::ScriptedDialogs dialogs;
    dialogs.answerNo();
    EXPECT_FALSE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("1")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::ShownDialog::Question);
  }
  // The counterpart: only a truly empty text lets the client through without a question.
  server.setMethodReply(QStringLiteral("FIsHmd"), QString());
  ui::ScriptedDialogs dialogs;
  EXPECT_TRUE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("1")));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Blacklist, LongReasonIsShownCut) {
  state.AllianceEnabled = QStringLiteral("1");
  // Far longer than a dialog can usefully show, so the text has to be cut.
  server.setMethodReply(QStringLiteral("FIsHmd"), QString(200000, QChar(0x6B20)));
  OnlineService service(state);
  ui::ScriptedDialogs dialogs;
  dialogs.answerYes();
  EXPECT_TRUE(BlacklistAllowsRegistration(service, u("李四"), QStringLiteral("1")));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const QString head = u("此客户已列入【云栖宝联盟】黑名单,是否确定要登记？\r\n");
  // The limit counts the characters of the reason alone, not the question before it, and the dots
  // are added after the cut.
  EXPECT_EQ(dialogs.shown()[0].text, head + QString(kBlacklistReasonShown, QChar(0x6B20)) + u("……"));
}

}  // namespace
