// lodgehome's base-data kinds: each kind's save, the running numbers, the deposit offset, the
// operator page's right, building keys and the number filter of the ledger's drill-down.
#include <map>
#include <memory>

#include "baseinfo_fixture.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/u_df.h"
#include "common/houses/ubaseinfo.h"

namespace {

using Fills = std::vector<std::pair<const char*, QVariant>>;

// The flag flips on each call, whatever the argument, so it ends false only when the controller
// toggles in pairs: once when editing starts and once when it ends.
struct SwitchForm : BaseEditForm {
  bool editing = false;
  void ToggleEditControls(bool) override { editing = !editing; }
  void FocusControl(QObject*) override {}
};

// Runs after the base constructor, so the product and title set here replace the ones the shared
// fixture chose. The kinds are looked up for the same product, so the controller and the table of
// kinds agree.
class HomeBaseData : public BaseDataTest {
 protected:
  HomeBaseData() {
    dm.state.Product = ProductKind::Home;
    dm.state.CurrentFunctionTitle = QStringLiteral("基础数据");
  }
  const RecordKind& kind(int code) {
    // An ASSERT cannot be used in a function that returns a value, so an unknown code is reported
    // by this expectation before the pointer is used.
    const RecordKind* k = BaseinfoKindOf(code, ProductKind::Home);
    EXPECT_NE(k, nullptr) << code;
    return *k;
  }
  // A kind with a named dataset shares the data module's; for the others a query is built from the
  // kind's own SQL and held in own_. The next call for such a kind replaces own_, so a reference
  // from the earlier call must not be used after it.
  db::Query& dataset(const RecordKind& k) {
    db::Query* q = k.dataset ? dm.dataset(QLatin1String(k.dataset)) : nullptr;
    if (!q) {
      own_ = std::make_unique<db::Query>(&conn());
      own_->setSql(QString::fromUtf8(k.query));
      q = own_.get();
    }
    // Reopening loads rows that a test wrote with plain SQL and drops whatever an earlier step
    // left pending.
    q->close();
    q->open();
    return *q;
  }
  // After a refused save the new row is not cancelled here. The next call goes through dataset(),
  // which closes and reopens before another row is added.
  bool addAndSave(int code, const Fills& fills) {
    const RecordKind& k = kind(code);
    db::Query& ds = dataset(k);
    commands.Add(k, ds);
    for (const auto& [column, value] : fills) ds.setValue(QLatin1String(column), value);
    return commands.Save(k, ds);
  }
  QStringList numbers(int flag) {
    QStringList out;
    db::Query q(&conn());
    // Order is by id, not by number, so the list shows the numbers in the order in which the rows
    // were given their ids.
    q.open(QStringLiteral("select expand24 from baseinfo where flag=%1 order by id").arg(flag));
    for (q.first(); !q.eof(); q.next()) out << db::displayText(q.value("expand24"));
    return out;
  }

  SwitchForm form;
  // Built from form, so form has to be declared above it.
  BaseinfoCommands commands{dm, form};
  std::unique_ptr<db::Query> own_;
};

TEST_F(HomeBaseData, EveryKindIsSavedAndTheNumberedKindsCountUp) {
  // The key is the kind's code, which differs from the flag its rows carry: code 4 writes flag 29,
  // 17 writes 8, 84 writes 23 and 200 writes 112. The map runs in ascending code, so the booking
  // of A#101 is saved first, whatever the order written here.
  const std::map<int, Fills> records = {
      {4, {{"name", "张三"}, {"code", "A#101"}, {"expand12", 300}}},
      {17, {{"expand3", "张三"}, {"main_tree", 7}, {"expand2", "押金收入"}, {"code", "A#101"}}},
      {18, {{"code", "停电通知"}}},
      {35, {{"code", "op1"}, {"expand1", "pw"}}},
      {66, {{"code", "单间"}}},
      {81, {{"code", "西路2号"}, {"expand4", "B"}, {"tp1", "住宅"}}},  // one byte is enough here
      {83, {{"code", "水电"}}},
      {84, {{"name", "买灯泡"}, {"main_tree", 8}, {"expand2", "维修"}}},
      {200, {{"code", "空调"}, {"name", "2500"}}},
      {203, {{"code", "押金收入"}}},
      {305, {{"code", "现金"}}},
      {11, {{"code", "学生"}}},
  };
  for (const auto& [code, fills] : records) {
    SCOPED_TRACE(code);
    // Counted against a starting value because the fixture already holds rows of some flags, such
    // as building A.
    const qlonglong before = count(QStringLiteral("select count(*) from baseinfo where flag=%1").arg(kind(code).flag));
    ASSERT_TRUE(addAndSave(code, fills)) << dialogs.lastMessage().toStdString();
    EXPECT_FALSE(form.editing);
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where flag=%1").arg(kind(code).flag)), before + 1);
  }
  EXPECT_EQ(text("select dj_h from baseinfo where flag=29"), QString());  // no document numbers here
  EXPECT_EQ(text("select expand30 from baseinfo where flag=23"), QStringLiteral("王五"));  // the operator
  // Saving a booking also writes to the house's own row (flag 4): its tp becomes 定房 followed by
  // the name of the booker.
  EXPECT_EQ(text("select tp from baseinfo where flag=4 and code='A#101'"), QStringLiteral("定房张三"));

  // Numbers per kind: the first is 1, then the highest plus one, compared as integers.
  exec("insert into baseinfo(id, flag, expand24) values(900, 23, 9)");
  // The loop gave the first expense number 1 and the row above holds 9, so this one gets 10: the
  // gap from 2 to 8 is not filled. Bookings count apart from expenses and go on to 2.
  ASSERT_TRUE(addAndSave(84, {{"name", "换锁"}, {"main_tree", 8}, {"expand2", "维修"}}));
  ASSERT_TRUE(addAndSave(4, {{"name", "李四"}, {"code", "A#102"}}));
  EXPECT_EQ(numbers(29), (QStringList{"1", "2"}));
  EXPECT_EQ(numbers(8), QStringList{"1"});
  EXPECT_EQ(numbers(23), (QStringList{"1", "9", "10"}));
}

// lodgehome's device price and booking deposit are stored as the check reads them ("1,000" is
// 1000); a price no amount holds is refused with its box named and nothing written.
TEST_F(HomeBaseData, TypedPricesAndDepositsAreStoredAsRead) {
  // One value is too large, one is no finite number, and the last is written in full-width digits,
  // which the check does not read as digits.
  for (const char* refused : {"1e20", "inf", "１０００"}) {
    EXPECT_FALSE(addAndSave(200, {{"code", "空调"}, {"name", refused}})) << refused;
    EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("单价输入不正确,请输入数值型!"));
  }
  EXPECT_EQ(count("select count(*) from baseinfo where flag=112"), 0);
  ASSERT_TRUE(addAndSave(200, {{"code", "空调"}, {"name", "2,500"}})) << dialogs.lastMessage().toStdString();
  // The price sits in the name column, so the comma has to be taken out before the save; that
  // column would hold the typed text just as well.
  EXPECT_EQ(text("select name from baseinfo where flag=112"), QStringLiteral("2500"));
  ASSERT_TRUE(addAndSave(4, {{"name", "张三"}, {"code", "A#101"}, {"expand12", "1,000"}}));
  EXPECT_EQ(text("select expand12 from baseinfo where flag=29"), QStringLiteral("1000"));
  // The amount in words is built from the number as read; taken from the text up to the comma, it
  // would be one yuan.
  EXPECT_EQ(text("select dxze from baseinfo where flag=29"), QStringLiteral("壹仟元整"));
}

TEST_F(HomeBaseData, OperatorsNeedTheDataRightAsEveryKindDoes) {
  dm.state.RightDataOperation = false;
  const qlonglong operators = count("select count(*) from baseinfo where flag=9");
  for (int code : {35, 66, 4}) {
    SCOPED_TRACE(code);
    const RecordKind& k = kind(code);
    db::Query& ds = dataset(k);
    commands.Add(k, ds);
    // Code and name are both filled so that the missing right is the reason for the refusal, not
    // an empty box.
    ds.setValue("code", "x");
    ds.setValue("name", "x");
    EXPECT_FALSE(commands.Save(k, ds));
    EXPECT_EQ(dialogs.lastMessage(), kNoDataRightMessage);
    // The refused save leaves the new row pending, so it is dropped before the next kind is
    // opened.
    ds.cancel();
  }
  EXPECT_EQ(count("select count(*) from baseinfo where flag=9"), operators);
}

TEST_F(HomeBaseData, OperatorPageCarriesLodgehomesThirtyFiveRights) {
  const RecordKind& k = kind(35);
  QStringList columns;
  for (const InputField& f : k.inputs)
    if (f.kind == InputKind::Check) columns << QLatin1String(f.column);
  EXPECT_EQ(columns.size(), 35);
  // removeDuplicates returns how many entries it took out, so 0 proves that no two check boxes
  // write the same column.
  EXPECT_EQ(columns.removeDuplicates(), 0);
  // A box bound to a column outside this list would store a tick that does not belong to the known
  // rights.
  for (const QString& c : columns) EXPECT_TRUE(OperatorRightColumns().contains(c)) << c.toStdString();
}

TEST_F(HomeBaseData, DepositOffsetHasTheNegativeWordsAndTheNextNumber) {
  // The house is linked by its id in bm_id as well as by its code; this deposit of 500 takes
  // number 1.
  ASSERT_TRUE(addAndSave(4, {{"name", "张三"}, {"code", "A#101"}, {"expand12", 500}, {"bm_id", 101}}));
  db::Query& ds = dataset(kind(4));
  ASSERT_TRUE(ds.locate("name", QStringLiteral("张三")));
  // The answer is queued before the call, because the question is asked inside OffsetDeposit.
  dialogs.answerYes();
  ASSERT_TRUE(OffsetDeposit(dm, ds)) << dialogs.lastMessage().toStdString();
  db::Query offset(&conn());
  // The offset is a second booking row with the amount negated, and the original stays. So there
  // is exactly one row below zero, and it takes number 2.
  offset.open("select * from baseinfo where flag=29 and expand12<0");
  ASSERT_EQ(offset.recordCount(), 1);
  EXPECT_EQ(offset.asMoney("expand12"), Money::fromYuan(-500));
  EXPECT_EQ(offset.asString("dxze"), QStringLiteral("负伍佰元整"));
  EXPECT_EQ(offset.asString("expand20"), QStringLiteral("定金对冲"));
  EXPECT_EQ(db::displayText(offset.value("expand24")), QStringLiteral("2"));
  EXPECT_EQ(offset.asString("zdb"), QString());  // no operator column in lodgehome
}

TEST_F(HomeBaseData, NumberFilterComparesWholeNumbers) {
  // Each id is 800 plus the number, so the expected ids can be read back: number 5 is row 805 and
  // number 1000 is row 1800.
  for (int n : {5, 10, 15, 50, 1000}) exec(QStringLiteral("insert into baseinfo(id, flag, expand24) values(%1, 8, %2)").arg(800 + n).arg(n));
  // An empty box means no filter and lists all five rows. Text that is not a number, and a number
  // no row has, must both give an empty list and not fall back to the full one.
  const struct {
    const char* typed;
    QStringList ids;
  } cases[] = {
      {"", {"805", "810", "815", "850", "1800"}},
      {"5", {"805"}},       // not 15 or 50
      {"1,000", {"1800"}},  // the locale's thousands separator
      {" 10 ", {"810"}},
      {"0", {}},            // "5.0" as text would match every row
      {"5' or '1'='1", {}}, // not a number: nothing
  };
  for (const auto& c : cases) {
    db::Query q(&conn());
    q.open(RunningNumberQuery(8, QString::fromUtf8(c.typed)));
    QStringList ids;
    for (q.first(); !q.eof(); q.next()) ids << q.asString("id");
    EXPECT_EQ(ids, c.ids) << c.typed;
  }
}

TEST_F(HomeBaseData, EditedBuildingIsTestedByItsNumber) {
  exec("insert into baseinfo(id, flag, code, expand4, expand18, tp1) values(91, 16, '南路', 'B', '房屋出租', '住宅')");
  const RecordKind& k = kind(81);
  db::Query& ds = dataset(k);
  ASSERT_TRUE(ds.locate("expand4", QStringLiteral("B")));
  // A building is edited with its number as the key, so the save has to tell the row's own number
  // from that of another building.
  ASSERT_TRUE(commands.Edit(k, ds));
  ds.setValue("expand4", "A");  // building A exists already
  EXPECT_FALSE(commands.Save(k, ds));
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("楼栋号已经存在,请输入其他楼栋号"));
  // The refused save left the row in edit mode, so it can be corrected and saved without calling
  // Edit again.
  ds.setValue("expand4", "B");  // its own number passes
  ds.setValue("code", "东路1号");  // another building's address is no key
  EXPECT_TRUE(commands.Save(k, ds)) << dialogs.lastMessage().toStdString();
}

}  // namespace
