// The session object that lodgehome's login, main window and forms use.
#include <gtest/gtest.h>

#include "lodgehome/online/online_session.h"
#include "publishing_fixture.h"

using namespace onlinetest;

namespace {

using OnlineSessionRun = PublishingFixture;

TEST_F(OnlineSessionRun, LoginTimerAndUploadThroughOneObject) {
  const qlonglong house = addListed("101", u("好房"));
  OnlineSession session(dir.path());
  // The constructor alone reads these from the folder's login.ini, before any login.
  EXPECT_EQ(session.state().endpoint.portText, QString::number(server.port()));
  EXPECT_EQ(session.state().OnlineAccountId, QStringLiteral("zt-001"));
  EXPECT_TRUE(session.Login(QStringLiteral("landlord1"), QStringLiteral("pw1")));
  EXPECT_EQ(session.state().ServiceCompanyName, u("禾川物业"));

  bool on = true;
  // Waiting for the worker between ticks lets the next tick find the previous one's work done. The
  // cap of ten turns a timer that never switches itself off into a failed test instead of an
  // endless loop.
  for (int i = 0; i < 10 && on; ++i) {
    on = session.TimerTick(*db);
    session.worker().waitIdle(5000);
  }
  EXPECT_FALSE(on);
  EXPECT_EQ(wwwDate(house), QStringLiteral("2026-05-20 10:30:15"));

  EXPECT_TRUE(session.Upload({u("张三"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckOut}));
  // Upload returns before the tenant is sent, so the server's list can be checked only after this
  // wait.
  ASSERT_TRUE(session.worker().waitIdle(5000));
  ASSERT_EQ(server.uploads().size(), 1);
  // The upload goes out under the account id from login.ini, not under the login name landlord1.
  EXPECT_EQ(server.uploads()[0].account, QStringLiteral("zt-001"));
  session.Close();
  EXPECT_FALSE(session.service().Socket().isConnected());
}

}  // namespace
