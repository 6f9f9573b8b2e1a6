/*
 * Drives the controller behind the base-data windows through its whole cycle of add, edit, save,
 * cancel and delete, for each kind of record in the table of valid fills. A test looks up a kind
 * by its code, opens the kind's dataset, lets the controller add or edit a row, fills columns and
 * saves, then checks the tables with its own SQL. The fake form, the scripted dialogs and the data
 * module's state are shared by these steps, so messages and queued answers carry over until they
 * are cleared or used. Further tests cover keys, rights, approvals, defaults, typed amounts and
 * the list queries.
 */
#include <map>
#include <memory>

#include "baseinfo_fixture.h"
#include "support/test_data.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/ubaseinfo.h"
#include "common/houses/ubaseinfo1.h"

namespace {

using Fills = std::vector<std::pair<const char*, QVariant>>;

// The form as the controller switches it: editing or browsing.
struct FakeForm : BaseEditForm {
  // Flipped on each call and never set outright, so a missing or doubled toggle in the controller
  // shows up as the wrong value after Add, Save or Cancel.
  bool editing = false;
  void ToggleEditControls(bool onlyTagged) override {
    EXPECT_TRUE(onlyTagged);
    editing = !editing;
  }
  void FocusControl(QObject*) override {}
};

// What a clerk fills in for a record of each kind that the save accepts.
const std::map<int, Fills>& validRecords() {
  // Built once on the first call and shared by reference. The first pair of each entry has a
  // second use: the cycle test finds the saved row again by that column and value, so it must be a
  // value that the save keeps unchanged.
  static const std::map<int, Fills> records = {
      {4, {{"name", "张三"}, {"code", "A#101"}}},
      {17, {{"expand3", "张三"}, {"main_tree", 7}, {"expand2", "押金收入"}, {"code", "A#101"}}},
      {18, {{"code", "停电通知"}}},
      {35, {{"code", "op1"}, {"expand1", "pw"}}},
      {66, {{"code", "单间"}}},
      {81, {{"code", "西路2号"}, {"expand4", "B2"}, {"tp1", "住宅"}}},
      {83, {{"code", "水电"}}},
      {84, {{"name", "买灯泡"}, {"main_tree", 8}, {"expand2", "维修"}}},
      {203, {{"code", "押金收入"}}},
      {305, {{"code", "现金"}}},
      {11, {{"code", "学生"}}},
      {190, {{"name", "某公司"}}},
      {191, {{"expand5", "李四"}, {"code", "A#101"}}},
      {19, {{"expand1", "李四"}, {"code", "A#101"}}},
      {204, {{"name", "李四"}}},
      {160, {{"code", "停水通知"}}},
      {176, {{"code", "请假"}}},
      {192, {{"code", "管理员"}}},
      {193, {{"code", "管理员"}}},
      {196, {{"code", "巡查"}}},
      {199, {{"code", "联系"}}},
      {100, {{"name", "物业公司"}, {"expand1", "保洁"}, {"expand2", "王"}, {"expand3", "139"}}},
  };
  return records;
}

class BaseData : public BaseDataTest {
 protected:
  BaseData() { dm.state.CurrentFunctionTitle = QStringLiteral("基础数据"); }

  const RecordKind& kind(int code) {
    // The first table of kinds wins; the second is asked only for codes the first does not know. A
    // code found in neither is reported here, before the pointer is used.
    const RecordKind* k = BaseinfoKindOf(code);
    if (!k) k = Baseinfo1KindOf(code);
    EXPECT_NE(k, nullptr) << code;
    return *k;
  }
  // The kind's dataset opened as the window opens it.
  db::Query& dataset(const RecordKind& k) {
    // Only kinds without a named dataset get a query of their own, and own_ holds one at a time.
    // Opening another such kind destroys the previous query, so a test must be done with the old
    // reference by then.
    db::Query* q = k.dataset ? dm.dataset(QLatin1String(k.dataset)) : nullptr;
    if (!q) {
      own_ = std::make_unique<db::Query>(&conn());
      own_->setSql(QString::fromUtf8(k.query));
      q = own_.get();
    }
    q->close();
    q->open();
    return *q;
  }
  void fill(db::Query& ds, const Fills& fills) {
    for (const auto& [column, value] : fills) ds.setValue(QLatin1String(column), value);
  }
  QStringList auditActions() {
    // Ordered by id, so the list gives the actions in the order they were logged.
    return testdataColumn("select dz from log1 order by id", "dz");
  }
  QStringList testdataColumn(const char* sql, const char* field) {
    db::Query q(&conn());
    q.open(QString::fromUtf8(sql));
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.asString(QLatin1String(field));
    return out;
  }
  qlonglong rowsOf(const RecordKind& k) {
    // The table comes from the kind because the kinds are spread over baseinfo and baseinfo1, and
    // the flag separates the kinds that share a table.
    return count(QStringLiteral("select count(*) from %1 where flag=%2").arg(QLatin1String(k.table)).arg(k.flag));
  }

  FakeForm form;
  BaseinfoCommands commands{dm, form};
  std::unique_ptr<db::Query> own_;
};

TEST_F(BaseData, EveryKindIsAddedEditedSavedAndDeleted) {
  for (const auto& [code, fills] : validRecords()) {
    SCOPED_TRACE(code);
    // The log is emptied for each kind, so the three actions expected at the end can only come
    // from this round.
    exec("delete from log1");
    exec("delete from baseinfo1");
    const RecordKind& k = kind(code);
    // Taken after baseinfo1 is emptied, or the count after the save would be compared with rows
    // that are already gone.
    const qlonglong before = rowsOf(k);
    db::Query& ds = dataset(k);

    commands.Add(k, ds);
    EXPECT_TRUE(form.editing);
    fill(ds, fills);
    ASSERT_TRUE(commands.Save(k, ds)) << dialogs.lastMessage().toStdString();
    EXPECT_FALSE(form.editing);
    ASSERT_EQ(rowsOf(k), before + 1);

    // The save need not leave the cursor on the new row, so the row is looked up by its first
    // filled value and its id is kept for the steps that follow.
    ASSERT_TRUE(ds.locate(QLatin1String(fills.front().first), fills.front().second));
    const qlonglong id = ds.asInt("id");
    ASSERT_TRUE(commands.Edit(k, ds));
    EXPECT_TRUE(form.editing);
    const QString table = QLatin1String(k.table);
    // The note goes into a different column in each table: expand20 in baseinfo, memo4 in
    // baseinfo1. It is a column that the valid fills leave alone, so the changed text can only
    // come from the edit.
    const QString memo = table == QLatin1String("baseinfo") ? QStringLiteral("expand20") : QStringLiteral("memo4");
    ds.setValue(memo, "改过");
    ASSERT_TRUE(commands.Save(k, ds));
    EXPECT_FALSE(form.editing);
    // Read with separate SQL, because the dataset would show the new value even if it had never
    // reached the table.
    EXPECT_EQ(text(QStringLiteral("select %1 from %2 where id=%3").arg(memo, table).arg(id)), QStringLiteral("改过"));

    ASSERT_TRUE(ds.locate("id", id));
    // The yes has to be queued first, since Delete asks its question before it returns.
    dialogs.answerYes();
    commands.Delete(k, ds);
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where id=%2").arg(table).arg(id)), 0);
    EXPECT_EQ(auditActions(), (QStringList{QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")}));
    // A yes left over would mean that the row was deleted without asking.
    EXPECT_TRUE(dialogs.allAnswersUsed());
  }
}

TEST_F(BaseData, RequiredFieldsRefuseTheSaveAndKeepEditing) {
  struct Case {
    int code;
    Fills fills;  // filled before the save, the rest left as added
    const char* message;
  };
  // Each row fills just enough to reach the next check, which fixes their order. For a building
  // (81) the number comes first, then the house type, the rental type and last the address.
  // Columns set to an empty string here are ones that Add may have filled: the rental type has a
  // default, since the last building case reaches the address check without setting it, and the
  // weekly report starts with a template in memo1.
  const Case cases[] = {
      {4, {}, "定房人不能为空!"},
      {4, {{"name", "张三"}}, "房号不能为空!"},
      {17, {}, "收入类型不能为空!\n收入类型在“基础设置”→“收入类型”中添加。"},
      {18, {}, "事件标题不能为空!"},
      {35, {}, "操作员不能为空!"},
      {66, {}, "房屋类型不能为空!"},
      {81, {}, "楼栋号不能为空!"},
      {81, {{"expand4", "B2"}, {"tp1", ""}}, "房屋类型不能为空!"},
      {81, {{"expand4", "B2"}, {"tp1", "住宅"}, {"expand18", ""}}, "出租类型不能为空!"},
      {81, {{"expand4", "B2"}, {"tp1", "住宅"}}, "房屋地址不能为空!"},
      {83, {}, "支出类型不能为空!"},
      {84, {}, "支出不能为空!"},
      {84, {{"name", "买灯泡"}}, "支出类型不能为空!\n支出类型在“基础设置”→“支出类型”中添加。"},
      {203, {}, "其他收入类型不能为空!"},
      {305, {}, "收费类型名称不能为空!"},
      {11, {}, "租户类型不能为空!"},
      {190, {}, "委托人不能为空!"},
      {191, {}, "房号不能为空!"},
      {19, {}, "房号不能为空!"},
      {204, {}, "客户名称不能为空!"},
      {160, {}, "公告不能为空!"},
      {176, {}, "工作标题不能为空!"},
      {192, {{"memo1", ""}}, "本周工作完成情况不能为空!"},
      {196, {}, "任务标题不能为空!"},
      {199, {}, "主题不能为空!"},
      {100, {{"name", "物业公司"}, {"expand1", "保洁"}}, "联系人不能为空!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Messages pile up across cases, and the check below compares the whole list.
    dialogs.clear();
    const RecordKind& k = kind(c.code);
    const qlonglong before = rowsOf(k);
    db::Query& ds = dataset(k);
    commands.Add(k, ds);
    fill(ds, c.fills);
    EXPECT_FALSE(commands.Save(k, ds));
    // Exactly one message: the save stops at the first empty box and does not list the others.
    EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(form.editing);
    // A refused save must leave the row open, so the clerk can fill in the missing box without
    // losing the rest.
    EXPECT_NE(ds.state(), db::Query::State::Browse);
    commands.Cancel(ds);
    EXPECT_FALSE(form.editing);
    // Cancel throws the new row away, so neither the refusal nor the cancel leaves a record
    // behind.
    EXPECT_EQ(rowsOf(k), before);
  }
}

TEST_F(BaseData, RecordsStillInUseAreNotDeleted) {
  const qlonglong houseType = testdata::addHouseType(conn(), QStringLiteral("两室"));
  // House 101 refers to its type by id in expand8. The link differs for each kind: a fee type is
  // found by id in client_into, a tenant type by its name in dxze of a client row, and a building
  // by its number, A, in expand7 of the houses.
  exec(QStringLiteral("update baseinfo set expand8=%1, dxze='1' where id=101").arg(houseType));
  exec("insert into baseinfo(id, flag, code) values(300, 305, '转账')");
  exec("insert into baseinfo(id, flag, code) values(301, 115, '学生')");
  exec("insert into client_into(id, fw_id, fw_code, sflx_type) values(1, 101, 'A#101', 300)");
  exec("insert into baseinfo(id, flag, name, dxze) values(302, 2, '李四', '学生')");
  struct Case {
    int code;
    qlonglong id;
    const char* message;
  };
  const Case cases[] = {{66, houseType, "房屋类型已经使用,不能进行删除!"},
                        {81, 90, "房屋地址已经使用,不能进行删除!"},
                        {305, 300, "收费类型已经使用,不能进行删除!"},
                        {11, 301, "租户类型已经使用,不能进行删除!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    dialogs.clear();
    const RecordKind& k = kind(c.code);
    db::Query& ds = dataset(k);
    ASSERT_TRUE(ds.locate("id", c.id));
    // No answer is queued here: a record in use is refused with its message alone.
    commands.Delete(k, ds);
    EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where id=%1").arg(c.id)), 1);
  }
  // Once nothing uses them they go after the question.
  exec("delete from baseinfo where flag in (2, 4)");
  // With clients, houses and client_into rows gone, none of the four records is referred to any
  // longer, so the same list of cases can be run again with the opposite result.
  exec("delete from client_into");
  for (const Case& c : cases) {
    const RecordKind& k = kind(c.code);
    db::Query& ds = dataset(k);
    ASSERT_TRUE(ds.locate("id", c.id));
    dialogs.answerYes();
    commands.Delete(k, ds);
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where id=%1").arg(c.id)), 0) << c.code;
  }
}

TEST_F(BaseData, KeysOfTypesAndBuildings) {
  const RecordKind& types = kind(66);
  db::Query& ds = dataset(types);
  for (const char* name : {"单间", "两室"}) {
    // Each type is saved before the next Add, so the second name is tested against a table that
    // already holds the first.
    commands.Add(types, ds);
    ds.setValue("code", name);
    ASSERT_TRUE(commands.Save(types, ds));
  }
  // An unchanged name saves; the name of another type does not.
  ASSERT_TRUE(ds.locate("code", "单间"));
  commands.Edit(types, ds);
  EXPECT_TRUE(commands.Save(types, ds));
  // The save above ended the edit, so the row has to be put into edit mode again before its name
  // can change.
  commands.Edit(types, ds);
  ds.setValue("code", "两室");
  EXPECT_FALSE(commands.Save(types, ds));
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("房屋类型已经存在,请输入其他房屋类型"));
  commands.Cancel(ds);

  // Building numbers: at least two bytes, unique; an address may repeat.
  const RecordKind& buildings = kind(81);
  db::Query& b = dataset(buildings);
  struct Case {
    const char* number;
    bool saved;
    const char* message;
  };
  // Length is counted in bytes, not characters: 楼 is one character but takes more than one byte,
  // so it passes, while 7 is refused. The second 12 meets the first one, already saved. Building A
  // exists too, yet the answer is that it is too short, so the length is tested before the
  // duplicate.
  const Case cases[] = {{"7", false, "楼栋号太短，至少2个字节！"},
                        {"楼", true, ""},
                        {"12", true, ""},
                        {"12", false, "楼栋号已经存在,请输入其他楼栋号"},
                        {"A", false, "楼栋号太短，至少2个字节！"}};
  for (const Case& c : cases) {
    dialogs.clear();
    commands.Add(buildings, b);
    fill(b, {{"expand4", c.number}, {"tp1", "住宅"}, {"code", "东路1号"}});
    EXPECT_EQ(commands.Save(buildings, b), c.saved) << c.number;
    EXPECT_EQ(dialogs.lastMessage(), QString::fromUtf8(c.message)) << c.number;
    // A saved row has already left edit mode; only a refused one is still open and has to be
    // dropped before the next Add.
    if (!c.saved) commands.Cancel(b);
  }
  // The three are the fixture's building A and the two saved here, 楼 and 12, all at one address.
  EXPECT_EQ(count("select count(*) from baseinfo where flag=16 and code='东路1号'"), 3);

  // Editing a building keeps its number as the key: a changed address saves.
  ASSERT_TRUE(b.locate("expand4", "12"));
  commands.Edit(buildings, b);
  // The old key is the building number, not the address in code, so changing the address does not
  // count as a new key.
  EXPECT_EQ(dm.state.EditOldCode, QStringLiteral("12"));
  b.setValue("code", "西路9号");
  EXPECT_TRUE(commands.Save(buildings, b));
}

TEST_F(BaseData, OperatorRightsSavedHereAreTheRightsOfItsLogin) {
  dm.state.RightDataOperation = false;  // operators are saved without the data right
  const RecordKind& k = kind(35);
  db::Query& ops = dataset(k);
  commands.Add(k, ops);
  // Rights that are not listed stay unticked, and the login below must report those as false.
  fill(ops, {{"code", "clerk"}, {"expand1", "pw1"}, {"expand17", true}, {"is_sc", true}, {"isby30", true}});
  ASSERT_TRUE(commands.Save(k, ops)) << dialogs.lastMessage().toStdString();

  int id = 0;
  QString name, loginDate;
  // The login writes the operator's rights into dm.state and hands back id, name and date through
  // its arguments; a date that stays empty means it was refused. The data right was switched off
  // above, so finding it on afterwards proves that it came from the stored row.
  dm.CheckLogin(QStringLiteral("clerk"), QStringLiteral("pw1"), id, name, loginDate);
  ASSERT_FALSE(loginDate.isEmpty());
  EXPECT_TRUE(dm.state.RightDataOperation);
  EXPECT_TRUE(dm.state.RightExport);
  EXPECT_TRUE(dm.state.RightBooking);
  EXPECT_FALSE(dm.state.RightReview);
  EXPECT_FALSE(dm.state.RightExtraFees);

  // Rights taken away are gone at the next login.
  ASSERT_TRUE(ops.locate("code", "clerk"));
  commands.Edit(k, ops);
  // Only the two changed rights are set. expand17 is the column behind the data right and expand25
  // the one behind the review right, as the checks after the second login show.
  fill(ops, {{"expand17", false}, {"expand25", true}});
  ASSERT_TRUE(commands.Save(k, ops));
  // Logging in again is what loads the changed row into dm.state.
  dm.CheckLogin(QStringLiteral("clerk"), QStringLiteral("pw1"), id, name, loginDate);
  EXPECT_FALSE(dm.state.RightDataOperation);
  EXPECT_TRUE(dm.state.RightReview);
}

TEST_F(BaseData, RefusedDeletesAndEdits) {
  // The operator "system" is never deleted.
  exec("insert into baseinfo(id, flag, code) values(400, 9, 'system')");
  const RecordKind& ops = kind(35);
  db::Query& o = dataset(ops);
  // Delete works on the dataset's current row, so the cursor has to stand on it first.
  ASSERT_TRUE(o.locate("code", "system"));
  commands.Delete(ops, o);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("system操作员不能删除,只能修改密码!"));

  // An approved income row changes only by its approver.
  exec("insert into baseinfo(id, flag, code, js_man) values(401, 8, 'A#101', '赵六')");
  const RecordKind& income = kind(17);
  db::Query& in = dataset(income);
  ASSERT_TRUE(in.locate("id", 401));
  // js_man names the approver, and the operator of this test is 王五, not 赵六. The row is refused at
  // Edit already, so the form never switches to editing.
  EXPECT_FALSE(commands.Edit(income, in));
  commands.Delete(income, in);
  // The first message belongs to the system operator above, so it is skipped; the two left are the
  // refused edit and the refused delete, with the same text.
  EXPECT_EQ(dialogs.messages().mid(1),
            QStringList(2, QStringLiteral("该数据已经审核，你没有权力操作数据!")));
  EXPECT_FALSE(form.editing);

  // Without the data right nothing is deleted.
  dialogs.clear();
  dm.state.RightDataOperation = false;
  // The missing right alone decides this one, so no row is picked beforehand.
  commands.Delete(kind(66), dataset(kind(66)));
  EXPECT_EQ(dialogs.messages(), QStringList{kNoDataRightMessage});
  EXPECT_EQ(count("select count(*) from baseinfo where id in (400, 401)"), 2);
}

TEST_F(BaseData, ApprovedWorkRequestsCannotChangeUntilTheApprovalIsWithdrawn) {
  const RecordKind& k = kind(176);
  db::Query& ds = dataset(k);
  commands.Add(k, ds);
  // Add puts the current operator's name into the new request, so the clerk does not type it.
  EXPECT_EQ(ds.asString("name"), QStringLiteral("王五"));
  ds.setValue("code", "请假");
  ASSERT_TRUE(commands.Save(k, ds));
  // The approval is written straight into the table, so the open dataset still holds the old row
  // until it is reopened. Without the reopen the controller would judge the request by stale
  // values.
  exec("update baseinfo1 set expand11=1, expand1='领导' where flag=85");
  ds.reopen();

  EXPECT_FALSE(commands.Edit(k, ds));
  commands.Delete(k, ds);
  EXPECT_EQ(dialogs.messages(), QStringList(2, QStringLiteral("该工作已经审批,不能进行修改!")));
  // Only expand11 goes back to 0 and the name in expand1 stays, so it is expand11 that decides
  // whether a request is locked.
  exec("update baseinfo1 set expand11=0 where flag=85");
  ds.reopen();
  EXPECT_TRUE(commands.Edit(k, ds));
  // Edit mode has to end before the delete, which starts from a row that is being browsed.
  commands.Cancel(ds);
  dialogs.answerYes();
  commands.Delete(k, ds);
  EXPECT_EQ(count("select count(*) from baseinfo1"), 0);
}

TEST_F(BaseData, NewOfficeRecordsStartWithTheirDefaultsAndTheirOwnIds) {
  const RecordKind& weekly = kind(192);
  db::Query& w = dataset(weekly);
  commands.Add(weekly, w);
  // The defaults are read before the save: Add itself fills them in, so the clerk sees them in the
  // open form.
  EXPECT_EQ(w.asString("name"), QStringLiteral("王五"));
  EXPECT_EQ(w.asString("memo1"), WeeklyReportTemplate());
  EXPECT_TRUE(WeeklyReportTemplate().startsWith(QStringLiteral("租户动态分析:")));
  EXPECT_TRUE(WeeklyReportTemplate().endsWith(QStringLiteral("其他：\r\n")));
  // The expected day is fixed, so the date the data module works with in these tests has to be 15
  // March 2024 as well.
  EXPECT_EQ(w.asDate("expand9"), QDate(2024, 3, 15));
  ASSERT_TRUE(commands.Save(weekly, w));  // the template alone passes the required check
  // baseinfo1 counts its ids apart from baseinfo.
  EXPECT_EQ(text("select id from baseinfo1"), QStringLiteral("1"));

  const RecordKind& news = kind(160);
  db::Query& n = dataset(news);
  commands.Add(news, n);
  EXPECT_EQ(n.asDate("expand15"), QDate(2024, 3, 15));
  EXPECT_EQ(n.asDate("expand16"), QDate(2024, 3, 15));
  // The id is given out at Add, before any save, and lies above 102, the highest id the fixture
  // inserted.
  EXPECT_GT(n.asInt("id"), 102);
  commands.Cancel(n);

  // A principal's area left empty is 0, not the branch that posts fill into an empty expand30.
  const RecordKind& principal = kind(190);
  db::Query& p = dataset(principal);
  commands.Add(principal, p);
  // expand30 is left alone on purpose: the save must turn the untouched area into 0.
  fill(p, {{"name", "某公司"}, {"expand26", "安全员甲"}});
  ASSERT_TRUE(commands.Save(principal, p));
  EXPECT_EQ(text("select expand30 from baseinfo where flag=59"), QStringLiteral("0"));

  const RecordKind& renovation = kind(19);
  db::Query& r = dataset(renovation);
  commands.Add(renovation, r);
  // 八百 is a number in words, which the amount check does not read, so the save names the amount
  // box.
  fill(r, {{"code", "A#101"}, {"expand3", "八百"}});
  EXPECT_FALSE(commands.Save(renovation, r));
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("金额输入不正确,请输入数值型!"));
  commands.Cancel(r);
}

// An amount is stored as the check reads it: "1,000" (the locale's thousands separator) is 1000
// in its column, in the capitals and in a sum; what no amount holds is refused with its box named
// and nothing is written.
TEST_F(BaseData, TypedAmountsAreStoredAsTheCheckReadsThem) {
  struct Case {
    int code;
    const char* column;
    const char* caption;
    const char* typed;
    const char* kept;
    const char* capitals;
  };
  // The box's caption opens the refusal message, and typed and kept are the text before and after
  // the save. A null in the last column means that no amount in words is checked for that kind.
  // The two fields with decimals and without show the difference: 1,234.567 loses its comma but
  // none of its digits.
  const Case cases[] = {
      {4, "expand12", "金额", "1,000", "1000", "壹仟元整"},
      {17, "expand12", "金额", "1,000", "1000", "壹仟元整"},
      {84, "expand12", "金额", "1,000", "1000", "壹仟元整"},
      {19, "expand3", "金额", "1,000", "1000", nullptr},
      {190, "expand30", "委托管理面积", "1,234.567", "1234.567", nullptr},  // an area keeps its digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const RecordKind& k = kind(c.code);
    const QString column = QLatin1String(c.column);
    // Builds a select over the kind's own table and flag. It takes either a column or an
    // expression, so the same helper serves the plain value, the sum and the words.
    const auto stored = [&k](const QString& what) {
      return QStringLiteral("select %1 from %2 where flag=%3").arg(what, QLatin1String(k.table)).arg(k.flag);
    };
    db::Query& ds = dataset(k);
    // These are too large, too far below zero, not finite, a number with a letter behind it, and
    // full-width digits.
    for (const char* refused : {"1e20", "-1e15", "inf", "12a", "１０００"}) {
      commands.Add(k, ds);
      // The record is first filled so that it would be accepted, then the amount is overwritten.
      // That leaves the amount as the only ground for the refusal.
      fill(ds, validRecords().at(c.code));
      ds.setValue(column, QString::fromUtf8(refused));
      EXPECT_FALSE(commands.Save(k, ds)) << refused;
      EXPECT_EQ(dialogs.lastMessage(), QString::fromUtf8(c.caption) + QStringLiteral("输入不正确,请输入数值型!")) << refused;
      commands.Cancel(ds);
    }
    // None of these kinds has rows in the fixture, so any row here would come from a refused save.
    // It also means that the single row saved next is the one read back.
    EXPECT_EQ(rowsOf(k), 0);
    commands.Add(k, ds);
    fill(ds, validRecords().at(c.code));
    ds.setValue(column, QString::fromUtf8(c.typed));
    ASSERT_TRUE(commands.Save(k, ds)) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(text(stored(column)), QString::fromUtf8(c.kept));
    // The sum is worked out by the database. SQLite adds the text 1,000 as 1, because it stops at
    // the comma, so a value stored as typed would fail here even where it looks right in a list.
    EXPECT_EQ(scalar(stored(QStringLiteral("sum(%1)").arg(column))).toDouble(), QString::fromUtf8(c.kept).toDouble());
    if (c.capitals) EXPECT_EQ(text(stored(QStringLiteral("dxze"))), QString::fromUtf8(c.capitals));
  }
}

TEST_F(BaseData, ListQueriesFilterByTypedTextAndBothDatesInclusive) {
  // The quote is doubled for SQL, so the stored name is O'Neil; the search below has to find it by
  // the undoubled form.
  exec("insert into baseinfo(id, flag, code, name, expand9, dj_h) values(500, 29, 'A#101', 'O''Neil', '2024-03-01', 'Djd0000001')");
  // A time late on the last day of the range: a plain comparison with 2024-03-15 as midnight would
  // leave this row out.
  exec("insert into baseinfo(id, flag, code, name, expand9, dj_h) values(501, 29, 'A#102', '张三', '2024-03-15 18:00:00', 'Djd0000002')");
  exec("insert into baseinfo(id, flag, code, name, expand9, dj_h) values(502, 29, 'B#101', '张三', '2024-03-16', 'Djd0000003')");
  const QDate from(2024, 3, 1), to(2024, 3, 15);
  struct Case {
    QString sql;
    QStringList ids;
  };
  // Rows 500 and 501 lie within 1 to 15 March and 502 one day after it. With the range widened to
  // the 31st, the house filter A# is what keeps 502 (B#101) out. The fourth case is empty because
  // the only row of 15 March is A#102, which does not contain 101. A document number is searched
  // without any dates.
  const Case cases[] = {
      {BookingQuery("", "", from, to), {"500", "501"}},
      {BookingQuery("A#", "", from, QDate(2024, 3, 31)), {"500", "501"}},
      {BookingQuery("", "O'Neil", from, to), {"500"}},
      {BookingQuery("101", "", QDate(2024, 3, 15), QDate(2024, 3, 15)), {}},
      {DocumentNumberQuery(29, "Djd0000003"), {"502"}},
  };
  for (const Case& c : cases) {
    db::Query q(&conn());
    q.open(c.sql);
    QStringList ids;
    for (q.first(); !q.eof(); q.next()) ids << q.asString("id");
    EXPECT_EQ(ids, c.ids) << c.sql.toStdString();
  }
  // Income (flag 8) is searched by house code and expense (flag 23) by name, each by a part of the
  // text: A#1 finds A#101 and 灯泡 finds 买灯泡.
  exec("insert into baseinfo(id, flag, code, name, expand9) values(510, 8, 'A#101', '', '2024-03-10')");
  exec("insert into baseinfo(id, flag, code, name, expand9) values(511, 23, '', '买灯泡', '2024-03-10')");
  db::Query q(&conn());
  q.open(OtherIncomeQuery("A#1", from, to));
  EXPECT_EQ(q.recordCount(), 1);
  q.open(ExpenseQuery("灯泡", from, to));
  EXPECT_EQ(q.recordCount(), 1);
  // The expense is dated 10 March, so a range starting on the 11th must lose it even though the
  // text still matches.
  q.open(ExpenseQuery("灯泡", QDate(2024, 3, 11), to));
  EXPECT_EQ(q.recordCount(), 0);
}

}  // namespace
