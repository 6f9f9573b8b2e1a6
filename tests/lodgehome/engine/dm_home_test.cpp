// lodgehome's data module: ids, posting with audit rows, review locks, the operator check by
// role, the password change and the statements of its SQL kinds.
#include <gtest/gtest.h>

#include "common/engine/sqlbuilder.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// Runs the data module on a fresh database with a fixed operator, function title and clock,
// because all three end up in the texts compared below. The operator 安 and the title 房屋信息 appear
// in the audit rows, the clock in login dates and SQL. The connection must be attached before the
// startup datasets are opened.
struct HomeDm : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  THomeDM dm;
  void SetUp() override {
    dm.AttachConnection(testdata::freshDb());
    ASSERT_TRUE(dm.OpenStartupDatasets()) << dm.connectError().toStdString();
    dm.state.OperatorName = u("安");
    dm.state.CurrentFunctionTitle = u("房屋信息");
    Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
  }
  // The clock is shared by the whole process, so a fixed time left behind would reach later tests.
  void TearDown() override { Clock::reset(); }
  db::Connection& db() { return *dm.connection(); }
  // One text per audit row, oldest first: function title, action, house and operator.
  QStringList audit() {
    return testdata::column(db(), QStringLiteral("select gn+'/'+dz+'/'+fw_code+'/'+czr as r from log1 order by id"),
                            "r");
  }
};

TEST_F(HomeDm, IdsComeFromMaxvalueOnePerCall) {
  // Each call leaves a row of its own in maxvalue, so two calls give the ids 1 and 2 and a count
  // of 2.
  EXPECT_EQ(dm.NextId("fresh_table"), 1);
  EXPECT_EQ(dm.NextId("fresh_table"), 2);
  EXPECT_EQ(testdata::text(db(), "select count(*) from maxvalue where tablename='fresh_table'"), "2");
}

TEST_F(HomeDm, PostingWritesTheRowAndItsAuditRowTogether) {
  db::Query q(&db());
  q.open(QStringLiteral("select * from baseinfo where flag=10"));
  dm.PostWithLog(q, "A#1", "x");  // browsing: nothing
  EXPECT_TRUE(audit().isEmpty());

  // The dataset's state decides the action in the audit row: posting after insert() writes 新增,
  // posting after edit() writes 修改.
  q.insert();
  q.setValue(QStringLiteral("flag"), 10);
  q.setValue(QStringLiteral("code"), "ev");
  dm.PostWithLog(q, "A#1", u("张三"));
  q.edit();
  q.setValue(QStringLiteral("code"), "ev2");
  dm.PostWithLog(q, "A#1", u("张三"));
  EXPECT_EQ(audit(), (QStringList{u("房屋信息/新增/A#1/安"), u("房屋信息/修改/A#1/安")}));
  // lodgehome fills no branch into the row.
  EXPECT_EQ(testdata::text(db(), "select iif(isnull(expand30),'-',expand30) from baseinfo where flag=10"), "-");

  // A document gets its id and its audit row in one step; its id is its reference.
  db::Query fee(&db());
  // No row has the id 0, so this opens an empty dataset that serves only to take the new document.
  fee.open(QStringLiteral("select * from bfy where id=0"));
  fee.insert();
  fee.setValue(QStringLiteral("code"), "A#1");
  // The id comes back as text and goes straight into the statement below; the last argument
  // replaces 新增 as the action in the audit row.
  const QString id = dm.PostDocument(fee, 6, "A#1", u("张三"), u("中途补费"));
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(testdata::text(db(), "select code from bfy where id=" + id), "A#1");
  EXPECT_EQ(audit().last(), u("房屋信息/中途补费/A#1/安"));
}

TEST_F(HomeDm, DeletingAsksAndLeavesADeleteAuditRow) {
  testdata::insertRow(db(), "baseinfo", {{"flag", 10}, {"code", "ev"}});
  db::Query q(&db());
  q.open(QStringLiteral("select * from baseinfo where flag=10"));
  // The refused deletion comes first, so the single audit row found at the end also proves that a
  // refusal logs nothing.
  dialogs.answerNo();
  dm.ConfirmDelete(q, u("客户事件"), "A#1");
  EXPECT_EQ(testdata::text(db(), "select count(*) from baseinfo where flag=10"), "1");
  dialogs.answerYes();
  dm.ConfirmDelete(q, u("客户事件"), "A#1");
  EXPECT_EQ(testdata::text(db(), "select count(*) from baseinfo where flag=10"), "0");
  EXPECT_EQ(audit(), QStringList{u("房屋信息/删除/A#1/安")});
  // The question itself is not counted among the messages, and a deletion that works adds none.
  EXPECT_EQ(dialogs.messages().size(), 0);
}

TEST_F(HomeDm, ReviewLocksByReviewerOtherOperatorAndRight) {
  struct Case {
    const char* reviewer;  // js_man before
    bool right;
    const char* action;    // "review", "cancel" or "check"
    const char* message;   // shown, or "" for none
    const char* after;     // js_man after
    bool checkPasses;
  };
  // The operator is 安 throughout, and 乙 stands for somebody else. The right is needed even for a
  // record nobody has reviewed. A review cannot be repeated by its own reviewer, only the reviewer
  // can cancel it, and another's review blocks the change without altering js_man.
  const Case cases[] = {
      {"", false, "review", "你没数据审核权力，不能审核或取消审核！", "", true},
      {"", true, "review", "审核成功！", "安", true},
      {"安", true, "review", "该数据已经锁定，不可重复审核!", "安", true},
      {"乙", true, "cancel", "解铃还需系铃人，你没权力取消审核!", "乙", false},
      {"安", true, "cancel", "取消审核成功！", "", true},
      {"", true, "cancel", "该数据没有锁定，不需要取消审核!", "", true},
      {"乙", true, "check", "该数据已经审核，你没有权力操作数据!", "乙", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.reviewer);
    // Keeps cb at one row, so that the dataset and the check of js_man both read this case's
    // record.
    db().executeNative(QStringLiteral("DELETE FROM cb"));
    testdata::insertRow(db(), "cb", {{"fw_code", "A#1"}, {"js_man", u(c.reviewer)}});
    dm.state.RightReview = c.right;
    db::Query q(&db());
    q.open(QStringLiteral("select * from cb"));
    dialogs.clear();
    const QString action = QLatin1String(c.action);
    // Only "check" gives an answer; the other actions leave this value alone and are judged by
    // message and js_man.
    bool passes = true;
    if (action == "review") dm.ReviewRecord(q);
    if (action == "cancel") dm.CancelReview(q);
    if (action == "check") passes = dm.CheckReviewLock(q);
    EXPECT_EQ(dialogs.messages(), QStringList{u(c.message)});
    // js_man may be null or empty after a cancellation, and both are read as the empty text.
    EXPECT_EQ(testdata::text(db(), "select iif(isnull(js_man),'',js_man) from cb"), u(c.after));
    if (action == "check") EXPECT_EQ(passes, c.checkPasses);
  }
}

TEST_F(HomeDm, OperatorCheckByRole) {
  // One operator row serves all three roles, so differences in the results come from the role
  // alone. Its password expand1 is null.
  testdata::insertRow(db(), "baseinfo",
                      {{"flag", 9}, {"code", "nopw"}, {"name", ""}, {"expand1", QVariant()}, {"isby7", true},
                       {"isby21", false}, {"expand17", true}, {"expand25", true}, {"is_sc", true}, {"isby26", true},
                       {"isby28", true}, {"isby30", true}, {"isby33", true}, {"isby2", true}, {"isby23", true}});
  struct Case {
    LoginRole role;
    bool others;  // the seven rights beyond 对帐审核 and 错误纠正
    bool toolbar;
  };
  // Employee and Leader get neither the seven rights nor the toolbar from this row; the
  // Administrator gets both.
  for (const Case& c : {Case{LoginRole::Employee, false, false}, Case{LoginRole::Administrator, true, true},
                        Case{LoginRole::Leader, false, false}}) {
    SCOPED_TRACE(int(c.role));
    // Clears the rights of the previous role, which could otherwise hide a right that CheckLogin
    // fails to set.
    dm.state = AppState{};
    int id = 0;
    QString name, date;
    // The result comes back through the reference arguments: a date, here that of the fixed clock,
    // means the login succeeded, and an empty one means it was refused.
    dm.CheckLogin("nopw", "", c.role, id, name, date);  // a null password is the empty one
    EXPECT_EQ(date, "2025-03-10");
    EXPECT_GT(id, 0);
    EXPECT_TRUE(dm.state.RightViewHouseDetail);
    EXPECT_FALSE(dm.state.RightEditContract);
    for (bool right : {dm.state.RightDataOperation, dm.state.RightReview, dm.state.RightExport,
                       dm.state.RightSettleCharges, dm.state.RightExtraFees, dm.state.RightBooking,
                       dm.state.RightForceHouseChange})
      EXPECT_EQ(right, c.others);
    EXPECT_EQ(dm.toolbarVisible, c.toolbar);
    // Enabled for every role tried here, even where the toolbar as a whole is not visible.
    EXPECT_TRUE(dm.toolbarEnabled.value("ToolButton6"));
    EXPECT_EQ(dm.homePageEnabled.value(u("客户资料")), c.others);
  }
  int id = 0;
  // Starts as "x" so that an empty date afterwards shows that CheckLogin cleared it.
  QString name, date = "x";
  // The second entry contains quotes and has to be compared as plain text, not become part of the
  // condition.
  for (const char* wrong : {"x", "' or ''='"}) {
    dm.CheckLogin("nopw", QString::fromUtf8(wrong), LoginRole::Administrator, id, name, date);
    EXPECT_TRUE(date.isEmpty()) << wrong;
  }
}

TEST_F(HomeDm, PasswordChangeTouchesOnlyTheOperatorsOwnRow) {
  // Two rows share the code bo and the old password and differ in flag, so a change that looked at
  // the code alone would hit both.
  testdata::insertRow(db(), "baseinfo", {{"flag", 9}, {"code", "bo"}, {"expand1", "old"}});
  testdata::insertRow(db(), "baseinfo", {{"flag", 2}, {"code", "bo"}, {"expand1", "old"}});
  // Returns 1 when the old password does not match and 0 when the change is made. The new one
  // contains a quote, which must be stored as typed.
  EXPECT_EQ(dm.ChangePassword("bo", "new", "wrong"), 1);
  EXPECT_EQ(dm.ChangePassword("bo", "n'ew", "old"), 0);
  // Sorted by flag, so the untouched row with flag 2 comes first and the operator's row with flag
  // 9 second.
  EXPECT_EQ(testdata::column(db(), "select expand1 from baseinfo where code='bo' order by flag", "expand1"),
            (QStringList{"old", "n'ew"}));
}

TEST_F(HomeDm, LookupsAndReferences) {
  const qlonglong vacant = testdata::addHouse(db(), {});
  // The house id is passed as text; a text that is no id counts as not vacant and raises no error.
  EXPECT_TRUE(dm.HouseIsVacant(QString::number(vacant)));
  EXPECT_FALSE(dm.HouseIsVacant("x"));
  // The value 77 in this house's expand8 is what makes row 77 of kind 13 referenced, while 78 is
  // free.
  testdata::insertRow(db(), "baseinfo", {{"flag", 4}, {"code", "B#1"}, {"expand8", 77}});
  EXPECT_FALSE(dm.RowUnreferenced(13, 77));
  EXPECT_TRUE(dm.RowUnreferenced(13, 78));
  EXPECT_TRUE(dm.RowUnreferenced(4, int(vacant)));  // no rule of lodgehome for houses
  EXPECT_TRUE(dm.BaseKeyUnused(16, "Z"));
  EXPECT_FALSE(dm.BaseCodeUnused(4, "B#1", ""));
}

TEST_F(HomeDm, SqlKindsReadAsLodgehomeWritesThem) {
  const QString t = "'2025-03-10'";
  // Operator and time as the statements embed them; both come from the fixture, so the texts can
  // be compared literally.
  const QString stamp = u("'安' as kdr,'2025-03-10 09:30:00' as kdrq");
  const QString periods = u("iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.cb_thisdate)) as myrq,"
                            "iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,") + stamp;
  // The texts are compared character by character, spaces included, so even a harmless change of
  // layout has to be repeated here. In kind 41 DateDiff counts month boundaries: from 2025-03-10
  // an end on 2025-05-31 gives 2 and is listed, one on 2025-06-01 gives 3 and is not. Contracts
  // already ended give negative values and are listed too.
  const std::pair<int, QString> kinds[] = {
      {3, "select * from client_into where istrue = true and jzlx_id = 7"},
      {4, "select * from tf where id=7"},
      {7, "select a.*,b.expand13,b.expand14,b.expand5,b.z1,b.z2,b.z3,b.z4,b.z11,b.z21,b.z31,b.z41,b.zd1,b.zd2,"
          "b.zd3,b.zd4,b.zjyxq as yxq,b.yskye as jy,b.bm_id as bm from client_into a,baseinfo b where a.fw_id=b.id "
          "and a.istrue = true and a.fw_id = 7"},
      {12, "update client_into set istrue=false where fw_id = 7"},
      {13, "select * from cb where isover = false and fw_id =7"},
      {20, "select c.expand20 as cmemo,a.*," + periods +
               " from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = 7"},
      {22, "select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*," + periods +
               " from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and a.isover=false and "
               "a.iscb=true and c.flag=4 and a.fw_id=c.id"},
      {24, "select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*," + periods +
               " from cb a,client_into b,baseinfo c where a.fw_id=b.fw_id and b.istrue=true and c.flag=4 and "
               "a.fw_id=c.id and a.id = 7"},
      {41, "select glc,fw_id,kh_id,zpq,sbyj,jznum,fwzj,jfdate,startdate,enddate,DateDiff(\"M\", " + t +
               " , enddate) as cy from client_into where istrue=true and DateDiff(\"M\", " + t +
               " , enddate) <= 2 order by DateDiff(\"M\", " + t + " , enddate)"},
      {43, "select * from baseinfo where flag=2 and id=7"},
      {69, "select * from baseinfo where flag=4 and expand10=false order by bm_id"},
      {23, ""},  // a kind lodgedesk has and lodgehome not
  };
  for (const auto& [kind, text] : kinds) {
    // Fresh for each kind, so the empty text expected for kind 23 cannot be hidden by the
    // statement before it.
    QString sql;
    dm.BuildSql(kind, "7", QString(), true, sql);
    EXPECT_EQ(sql, text) << kind;
    // Every statement runs on the data file.
    if (!sql.isEmpty() && !sql.startsWith("update")) {
      db::Query q(&db());
      // Matching text alone would not reveal a column or table that the schema lacks; opening the
      // query does.
      EXPECT_NO_THROW(q.open(sql)) << kind;
    }
  }
}

TEST_F(HomeDm, ALoginDatasetThatFailsStopsTheStartWithItsName) {
  // SetUp has already opened the datasets once with success, so the failure below comes from the
  // dropped table alone.
  db().executeNative(QStringLiteral("DROP TABLE baseinfo"));
  EXPECT_FALSE(dm.OpenStartupDatasets());
  // The error names the dataset that failed, which is how a failed start can be traced to its
  // cause.
  EXPECT_EQ(dm.connectError(), "cdsOprData Error!");
}

}  // namespace
