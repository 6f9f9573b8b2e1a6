// Our OnlineService: what it answers and keeps, and its file surviving a restart.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/remote/connection.h"
#include "support/short_names.h"
#include "platform/remote/online_server.h"

namespace {

using testsupport::u;

// The server must be running already, as its address and port are read here and the connection is
// opened at once.
void openOn(remote::Connection& c, const remote::OnlineServer& s) {
  c.setAddress(s.address());
  c.setPort(s.port());
  c.setServerName(remote::OnlineServer::serverName());
  c.setCallTimeout(2000);
  c.open();
}

TEST(OnlineServerSide, AnswersAccountsAndRefusesBadUploads) {
  remote::OnlineServer server;
  remote::OnlineServer::Account a;
  a.account = QStringLiteral("acc");
  a.password = QStringLiteral("pw");
  a.city = u("南京");
  server.addAccount(a);
  ASSERT_TRUE(server.start());
  remote::Connection c;
  openOn(c, server);
  // Upper case on purpose: the account was added as "acc" and must be found without regard to
  // case.
  QString account = QStringLiteral("ACC"), password = QStringLiteral("pw");
  EXPECT_EQ(c.call(QStringLiteral("FGetHmd"), {remote::byRef(account), remote::byRef(password)}).toString(),
            QStringLiteral("1"));
  EXPECT_EQ(c.call(QStringLiteral("FGetQy"), {remote::byRef(account)}).toString(), u("南京"));
  QString stranger = QStringLiteral("nobody");
  // An unknown account gives an empty text, not an error, so the caller has to check for it.
  EXPECT_EQ(c.call(QStringLiteral("FGetQy"), {remote::byRef(stranger)}).toString(), QString());
  // Kind 4 is refused. With the short GSend_home call after it, this shows that a rejected upload
  // leaves nothing in uploads().
  EXPECT_THROW(c.call(QStringLiteral("FUpClient"), {u("甲"), QString(), QString(), QString(), 4, QString()}),
               remote::Error);
  EXPECT_THROW(c.call(QStringLiteral("GSend_home"), {QStringLiteral("too few")}), remote::Error);
  EXPECT_TRUE(server.uploads().isEmpty());
  // FGetQy answered just above, so the error now comes from this setting alone.
  server.setMethodError(QStringLiteral("FGetQy"), u("坏了"));
  try {
    c.call(QStringLiteral("FGetQy"), {remote::byRef(account)});
    ADD_FAILURE() << "no error";
  } catch (const remote::Error& e) {
    EXPECT_EQ(e.kind(), remote::Error::Kind::Remote);
    EXPECT_EQ(e.message(), u("坏了"));
  }
}

TEST(OnlineServerSide, KeepsWhatItReceivedInItsFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("online.db"));
  {
    // The inner block ends the connection and the server before the same file is opened again, so
    // what is read later comes from the file.
    remote::OnlineServer server(file);
    ASSERT_TRUE(server.start());
    remote::Connection c;
    openOn(c, server);
    c.call(QStringLiteral("FUpClient"), {u("王's"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("zt"), 2,
                                        u("深圳")});
  }
  // Never started: the stored uploads are available without listening.
  remote::OnlineServer again(file);
  ASSERT_EQ(again.uploads().size(), 1);
  EXPECT_EQ(again.uploads()[0].name, u("王's"));
  EXPECT_EQ(again.uploads()[0].kind, 2);
}

}  // namespace
