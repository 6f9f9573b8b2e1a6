/*
 * Checks operator login and password change on baseinfo rows with flag 9. The fixture stores two
 * operators and a base setup, and most tests change one setting and then log in through the login
 * helper. A successful login fills three outputs, the rights in dm.state and the command states in
 * dm.loginCommands, which the tests read afterwards. The last tests cover the result codes of
 * ChangePassword, including writes the database refuses.
 */
#include "dm_fixture.h"

#include "common/engine/records.h"

namespace {

class Login : public DataModuleTest {
 protected:
  // Among the right columns of clerk only expand25 and isby21 are 0, so a right that comes back
  // false has to be explained by those or by a column left out here. The second operator has a
  // null password, which is not the same in SQL as an empty one.
  Login() {
    exec("insert into baseinfo(id, flag, code, name, expand1, expand17, expand25, is_sc, isby2, isby7, isby21, "
         "isby26, isby28, isby30, isby32, isby33) values(501, 9, 'clerk', '小李', 'Secret', 1, 0, 1, 1, 1, 0, 1, 1, "
         "1, 1, 1)");
    exec("insert into baseinfo(id, flag, code, name, expand1) values(502, 9, 'nopw', '', null)");
    // Under this setup the full set of rights and commands is filled in; the tests below vary one
    // of these values to see what drops out.
    dm.settings.BranchName = kHeadOffice;
    dm.settings.CheckinChargeMode = "2";
    dm.state.InterfaceMode = "1";
  }
  // True when the login succeeded.
  bool login(const QString& code, const QString& password) {
    // The outputs are reset to markers before each attempt, so values left by an earlier login
    // can't pass for new ones. Success is read from date alone: a refusal has to empty it, since
    // "before" left in place would count as a login.
    id = -1;
    name = "unchanged";
    date = "before";
    dm.CheckLogin(code, password, id, name, date);
    return !date.isEmpty();
  }
  int id = -1;
  QString name;
  QString date;
};

TEST_F(Login, RightCodeAndPasswordGiveTheOperatorTodayAndRights) {
  ASSERT_TRUE(login("clerk", "Secret"));
  EXPECT_EQ(id, 501);
  EXPECT_EQ(name, QStringLiteral("小李"));
  EXPECT_EQ(date, QString("2024-03-15"));
  const AppState& s = dm.state;
  EXPECT_TRUE(s.RightDataOperation);
  EXPECT_FALSE(s.RightReview);
  EXPECT_TRUE(s.RightExport);
  EXPECT_TRUE(s.RightViewHouseDetail);
  EXPECT_FALSE(s.RightEditContract);
  EXPECT_TRUE(s.RightSettleCharges);
  EXPECT_TRUE(s.RightExtraFees);
  EXPECT_TRUE(s.RightBooking);
  EXPECT_TRUE(s.RightForceHouseChange);
  const LoginCommands& c = dm.loginCommands;
  EXPECT_EQ(c.console.enabled, true);
  // An empty optional means login set nothing for that command, which differs from setting it to
  // false.
  EXPECT_EQ(c.console.visible, std::nullopt);
  EXPECT_EQ(c.analysisCharts.enabled, false);
  EXPECT_EQ(c.ledgerAudit.enabled, true);
  EXPECT_EQ(c.chargeCorrection.enabled, false);
  EXPECT_EQ(c.checkinCharge.enabled, true);
  EXPECT_EQ(c.checkinCharge.visible, std::nullopt);
  EXPECT_EQ(c.clientData.enabled, false);
  EXPECT_EQ(c.sharedMetersVisible, false);
}

// The stored null must compare equal to "", but a null password must not accept other text such as
// "x".
TEST_F(Login, NullPasswordLogsInWithTheEmptyOne) {
  EXPECT_TRUE(login("nopw", ""));
  EXPECT_EQ(id, 502);
  EXPECT_FALSE(login("nopw", "x"));
}

TEST_F(Login, RefusedAttemptsChangeNothing) {
  const char* attempts[][2] = {
      {"clerk", "wrong"},
      {"clerk", "secret"},          // the password's case counts
      {"CLERK", "Secret"},          // so does the code's
      {"clerk", "' or '1'='1"},     // a crafted password does not log in
      {"clerk' --", ""},
      {"' or 1=1 or code='", "x"},
      {"nobody", ""},
  };
  // A refusal leaves id and name at their markers but clears date, the one output that callers can
  // test.
  for (const auto& a : attempts) {
    EXPECT_FALSE(login(a[0], a[1])) << a[0] << " / " << a[1];
    EXPECT_EQ(id, -1);
    EXPECT_EQ(name, QString("unchanged"));
    EXPECT_EQ(date, QString());
  }
  EXPECT_FALSE(dm.state.RightDataOperation);
  EXPECT_FALSE(dm.loginCommands.console.enabled.has_value());
}

// The same operator gets console.enabled true at the head office. Here the console is hidden and
// its enabled state stays unset, as does that of the charts.
TEST_F(Login, OtherBranchHidesTheConsoleWhateverItsRight) {
  dm.settings.BranchName = QStringLiteral("东区");
  ASSERT_TRUE(login("clerk", "Secret"));
  EXPECT_EQ(dm.loginCommands.console.visible, false);
  EXPECT_FALSE(dm.loginCommands.console.enabled.has_value());
  EXPECT_FALSE(dm.loginCommands.analysisCharts.enabled.has_value());
}

// The four rights expected false here are true for the same operator row under InterfaceMode "1",
// so the mode alone withholds them.
TEST_F(Login, BusinessInterfaceLeavesTheHomePageAndItsRights) {
  dm.state.InterfaceMode = "2";
  ASSERT_TRUE(login("clerk", "Secret"));
  EXPECT_TRUE(dm.state.RightDataOperation);
  EXPECT_EQ(dm.loginCommands.ledgerAudit.enabled, true);
  EXPECT_FALSE(dm.state.RightSettleCharges);
  EXPECT_FALSE(dm.state.RightExtraFees);
  EXPECT_FALSE(dm.state.RightBooking);
  EXPECT_FALSE(dm.state.RightForceHouseChange);
  EXPECT_FALSE(dm.loginCommands.checkinCharge.enabled.has_value());
  EXPECT_FALSE(dm.loginCommands.sharedMetersVisible.has_value());
}

TEST_F(Login, ChargeModeOneHidesCheckinChargeAndSharedMetersFollowTheSetting) {
  dm.settings.CheckinChargeMode = "1";
  dm.settings.UseSharedMeters = "1";
  ASSERT_TRUE(login("clerk", "Secret"));
  EXPECT_EQ(dm.loginCommands.checkinCharge.visible, false);
  EXPECT_EQ(dm.loginCommands.sharedMetersVisible, true);
}

// Result 0 means changed and 1 means that no operator has this code with this old password. The
// quote in the new password must survive both the update and the later comparison.
TEST_F(Login, ChangePasswordNeedsTheOldOneAndTakesEffectAtOnce) {
  EXPECT_EQ(dm.ChangePassword("clerk", "new'pw", "wrong"), 1);
  EXPECT_TRUE(login("clerk", "Secret"));
  EXPECT_EQ(dm.ChangePassword("clerk", "new'pw", "Secret"), 0);
  EXPECT_FALSE(login("clerk", "Secret"));
  EXPECT_TRUE(login("clerk", "new'pw"));
  EXPECT_EQ(dm.ChangePassword("nobody", "x", ""), 1);
}

// The trigger aborts updates but not selects, so the old password is still found correct and the
// failure comes from the write, giving 2 instead of 1.
TEST_F(Login, ChangePasswordThatCannotBeWrittenIsAFailure) {
  conn().executeNative("create trigger refuse before update on baseinfo begin select raise(abort, 'read only'); end");
  EXPECT_EQ(dm.ChangePassword("clerk", "new", "Secret"), 2);
  EXPECT_TRUE(login("clerk", "Secret"));
}

// Another operator's write lock that outlasts the wait: the change fails and the old password holds.
TEST(LoginShared, ChangePasswordWhileAnotherOperatorHoldsTheFileIsAFailure) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  ASSERT_NE(db::Connection::openOrCreate(file), nullptr);
  // The short wait is set before the two connections open and put back right after, so the test
  // fails fast and later tests don't inherit it.
  db::Connection::setBusyTimeout(100);
  auto mine = db::Connection::open(file);
  auto other = db::Connection::open(file);
  db::Connection::setBusyTimeout(5000);
  mine->execute("insert into baseinfo(id, flag, code, expand1) values(501, 9, 'clerk', 'Secret')");
  // BEGIN IMMEDIATE takes the write lock at once while others may still read. The insert above has
  // to come first, or it would be blocked too.
  other->executeNative("BEGIN IMMEDIATE");
  EXPECT_EQ(records::ChangePassword(*mine, "clerk", "new", "Secret"), 2);
  other->executeNative("ROLLBACK");
  EXPECT_EQ(records::FindOperator(*mine, "clerk", "Secret"), 501);
  // Succeeding on the same connection shows that the failed attempt left it usable.
  EXPECT_EQ(records::ChangePassword(*mine, "clerk", "new", "Secret"), 0);
  EXPECT_EQ(records::FindOperator(*mine, "clerk", "new"), 501);
}

// Row 900 shares the code but has flag 2, so an update by code alone would overwrite its expand1.
TEST_F(Login, ChangePasswordLeavesOtherKindsWithTheSameCode) {
  exec("insert into baseinfo(id, flag, code, expand1) values(900, 2, 'clerk', 'client')");
  ASSERT_EQ(dm.ChangePassword("clerk", "n", "Secret"), 0);
  EXPECT_EQ(scalar("select expand1 from baseinfo where id=900").toString(), QString("client"));
}

}  // namespace
