// lodgehome's tenancies through the shared whole commands with its product policy: check-in with
// co-tenants and parking spaces, check-out, corrections, deletion, and the client rules. Two
// connections on one file stand for two operators.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/checkout_records.h"
#include "common/clients/client_records.h"
#include "common/houses/u_df.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// Vacant house 7 "1#101" (rent 1000, deposits yj1 1500, balance -40, booked), parking spaces 51
// and 52 free and 53 let to someone else; clients 21 张三 and 22 李四. An earlier stay of house 7
// (ended 2024-04-30) left a refunded mid-stay deposit of 300.
struct HomeTenancy : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  testdata::SharedFile file;
  THomeDM dm;
  db::Query row;
  std::vector<std::tuple<int, QString, QString, QString>> reports;

  void SetUp() override {
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    db::Connection& c = file.setup();
    testdata::Building b;
    b.number = QStringLiteral("1");
    testdata::addBuilding(c, b);
    testdata::House h;
    h.id = 7;
    h.building = QStringLiteral("1");
    h.room = QStringLiteral("101");
    h.rent = 1000;
    h.balance = -40;
    testdata::addHouse(c, h, {{"expand4", "1500"}, {"yj1", 1500}, {"tq_ts", 9}, {"tp", u("预定")}});
    testdata::Client cl;
    cl.name = u("张三");
    cl.phone = QStringLiteral("13911112222");
    cl.idNumber = QStringLiteral("110101199001011234");
    testdata::addClient(c, cl, {{"id", 21}});
    cl.name = u("李四");
    cl.idNumber.clear();
    testdata::addClient(c, cl, {{"id", 22}});
    for (int id : {51, 52, 53})
      testdata::insertRow(c, "fw_cw", {{"id", id}, {"code", QStringLiteral("P%1").arg(id)}, {"expand10", id == 53}});
    testdata::Tenancy old;
    old.houseId = 7;
    old.houseCode = QStringLiteral("1#101");
    old.clientId = 22;
    old.tenant = u("李四");
    old.start = QDate(2023, 5, 1);
    old.active = false;
    testdata::addTenancy(c, old, {{"id", 90}, {"tfdate", QDate(2024, 4, 30)}});
    testdata::addExtraFee(c, 7, QStringLiteral("1#101"), {{"yj", 300}, {"expand9", QDate(2023, 6, 1)}});

    dm.AttachConnection(file.connect());
    ASSERT_TRUE(dm.OpenStartupDatasets());
    dm.state.Product = ProductKind::Home;
    dm.state.OperatorName = u("王五");
    dm.state.CurrentFunctionTitle = u("房屋信息");
    dm.state.RightDataOperation = true;
    dm.settings.DefaultSettleDay = QStringLiteral("-1");
    dm.tenantReporter = [this](int kind, const QString& name, const QString& idNo, const QString& phone) {
      reports.emplace_back(kind, name, idNo, phone);
    };
  }
  void TearDown() override { Clock::reset(); }

  db::Connection& other() { return file.setup(); }
  QString text(const QString& sql) { return testdata::text(*dm.connection(), sql); }
  qlonglong count(const QString& sql) { return dm.connection()->scalar(sql).toLongLong(); }
  checkin::CheckinPolicy home() { return checkin::CheckinPolicy::forProduct(ProductKind::Home); }

  // The check-in of 张三 with 李四 and parking spaces 51 and 52, not yet saved.
  void openCheckin() {
    ASSERT_EQ(checkin::NewCheckinRow(dm, row, "7", home()), QString());
    row.setValue("kh_id", 21);
    row.setValue("zkhname", u("张三"));
    row.setValue("lxdh", QStringLiteral("13911112222"));
    row.setValue("sfzh", QStringLiteral("110101199001011234"));
    row.setValue("jznum", 2);
    row.setValue("kh_id1", 22);
    row.setValue("cw_id", 51);
    row.setValue("cw_code", QStringLiteral("P51"));
    row.setValue("cw_id1", 52);
    row.setValue("cw_code1", QStringLiteral("P52"));
  }
  // The check-out window opened on house 7; false (with the window's message) when it refuses.
  ::testing::AssertionResult startCheckout(db::Query& out, const checkout::CheckoutPolicy& policy) {
    dm.state.CurHouseId = "7";
    dm.state.CurHouseCode = "1#101";
    checkout::ResetReadings(dm.state);
    QString message;
    if (checkout::StartCheckout(dm, out, &message, policy)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << message.toStdString();
  }

  void checkIn() {
    openCheckin();
    const checkin::SaveResult r = checkin::SaveCheckin(dm, row, home());
    ASSERT_TRUE(r.saved) << r.message.toStdString();
  }
  void expectHouseUntouched(const std::string& what) {
    EXPECT_EQ(count("select count(*) from client_into where istrue=true"), 0) << what;
    EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False")) << what;
    EXPECT_EQ(count("select count(*) from fw_cw where expand10=true"), 1) << what;
    EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and expand8=7"), 0) << what;
    EXPECT_TRUE(reports.empty()) << what;
  }
};

TEST_F(HomeTenancy, CheckinLetsHouseCoTenantsAndParkingInOneSaveThenReports) {
  checkIn();
  EXPECT_EQ(text("select istrue from client_into where fw_id=7 and id<>90"), QString("True"));
  EXPECT_EQ(text("select kh_id1 from client_into where istrue=true"), QString("22"));
  EXPECT_EQ(text("select iif(isnull(dj_h),'',dj_h) from client_into where istrue=true"), QString());
  // The house gets its let flag, rent, paid-until date and balance, not the contract's deposits
  // or reminder days; the booking mark goes.
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("True"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-06-16"));
  EXPECT_EQ(text("select tq_ts from baseinfo where id=7"), QString("9"));
  EXPECT_EQ(text("select tp from baseinfo where id=7"), QString());
  // Both tenants live in the house; both spaces are let to the main tenant and on his rows.
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and expand8=7 and js_man='1#101'"), 2);
  EXPECT_EQ(testdata::column(*dm.connection(), "select kh_id from fw_cw where expand10=true and fw_id=7 order by id",
                             "kh_id"),
            (QStringList{"21", "21"}));
  EXPECT_EQ(text("select cw_code+'/'+cw_code1 from baseinfo where id=7"), QString("P51/P52"));
  EXPECT_EQ(text("select cw_code+'/'+cw_code1 from baseinfo where id=21"), QString("P51/P52"));
  EXPECT_EQ(text("select dz from log1"), u("新增"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_tuple(1, u("张三"), QString("110101199001011234"), QString("13911112222")));
}

TEST_F(HomeTenancy, CheckinRefusedWhenAnotherOperatorLetTheHouseOrASpace) {
  openCheckin();
  // Meanwhile the other operator checks someone into the house.
  testdata::Tenancy t;
  t.houseId = 7;
  t.houseCode = QStringLiteral("1#101");
  t.clientId = 22;
  const qlonglong id = testdata::addTenancy(other(), t);
  checkin::SaveResult r = checkin::SaveCheckin(dm, row, home());
  EXPECT_FALSE(r.saved);
  EXPECT_TRUE(r.message.contains(u("已出租"))) << r.message.toStdString();
  EXPECT_EQ(row.state(), db::Query::State::Insert);
  other().execute(QStringLiteral("delete from client_into where id=") + QString::number(id));
  expectHouseUntouched("house let meanwhile");

  // Or lets parking space 52 to someone else.
  other().execute("update fw_cw set expand10=true,kh_id=99 where id=52");
  r = checkin::SaveCheckin(dm, row, home());
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(text("select kh_id from fw_cw where id=52"), QString("99"));
  EXPECT_EQ(count("select count(*) from client_into where istrue=true"), 0);
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False"));
  EXPECT_TRUE(reports.empty());
}

TEST_F(HomeTenancy, CheckoutEndsOnlyTheStayReleasesParkingAndClearsTheBalanceItSettled) {
  checkIn();
  // A mid-stay deposit of this stay counts; the earlier stay's refunded one does not.
  testdata::addExtraFee(other(), 7, QStringLiteral("1#101"),
                        {{"khname", u("张三")}, {"yj", 200}, {"expand9", QDate(2024, 5, 20)}});
  other().execute("update baseinfo set tp='X' where id=7");
  const auto policy = checkout::CheckoutPolicy::forProduct(ProductKind::Home);
  db::Query out;
  ASSERT_TRUE(startCheckout(out, policy));
  EXPECT_EQ(out.asMoney("yj"), Money::fromYuan(1700));
  EXPECT_EQ(out.asString("cw_code1"), QString("P52"));

  // An open bill refuses the check-out.
  testdata::Bill b;
  b.houseId = 7;
  b.houseCode = QStringLiteral("1#101");
  const qlonglong bill = testdata::addBill(other(), b, {{"istrue", true}});
  EXPECT_EQ(checkout::FinishCheckout(dm, out, policy).status, checkout::Result::Status::UnpaidBill);
  EXPECT_EQ(count("select count(*) from client_into where istrue=true"), 1);
  other().execute(QStringLiteral("delete from cb where id=") + QString::number(bill));

  // A payment meanwhile moved the house balance: the refund is worked out on it.
  other().execute("update baseinfo set yskye=100 where id=7");
  const checkout::Result r = checkout::FinishCheckout(dm, out, policy);
  ASSERT_EQ(r.status, checkout::Result::Status::Posted) << r.message.toStdString();
  EXPECT_EQ(text("select tfje from tf where id=" + out.asString("id")), QString("1600"));
  EXPECT_EQ(count("select count(*) from client_into where istrue=true"), 0);
  EXPECT_EQ(text("select tfdate from client_into where id=90"), QString("2024-04-30"));
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False"));
  // The refund took the 100 owed; the vacant house owes nothing. Its mark stays.
  EXPECT_EQ(text("select yskye from tf where id=" + out.asString("id")), QString("100"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("0"));
  EXPECT_EQ(text("select tp from baseinfo where id=7"), QString("X"));
  EXPECT_EQ(count("select count(*) from fw_cw where expand10=true"), 1);
  EXPECT_EQ(text("select cw_id+cw_id1 from baseinfo where id=7"), QString("0"));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::make_tuple(2, u("张三"), QString("110101199001011234"), QString("13911112222")));
  EXPECT_EQ(dm.state.CheckoutUsages[0], 0.0);
}

// Another operator's correction moved the stay from space 52 to 51 while the check-out window was
// open: the check-out frees the space the stay holds as stored and names it.
TEST_F(HomeTenancy, CheckoutFreesTheParkingSpaceTheStayHoldsAsStored) {
  checkIn();
  const auto policy = checkout::CheckoutPolicy::forProduct(ProductKind::Home);
  db::Query out;
  ASSERT_TRUE(startCheckout(out, policy));
  EXPECT_EQ(out.asString("cw_code1"), QString("P52"));
  other().execute("update client_into set cw_id1=51,cw_code1='P51' where istrue=true");
  other().execute("update fw_cw set expand10=false,kh_id=0,fw_id=0 where id=52");
  other().execute("update fw_cw set expand10=true,kh_id=21,fw_id=7 where id=51");
  const checkout::Result r = checkout::FinishCheckout(dm, out, policy);
  ASSERT_EQ(r.status, checkout::Result::Status::Posted) << r.message.toStdString();
  EXPECT_EQ(text("select id from fw_cw where expand10=true"), QString("53"));
  EXPECT_EQ(text("select cw_code1 from tf where id=" + out.asString("id")), QString("P51"));
}

TEST_F(HomeTenancy, CorrectionsOfEndedAndStaleRows) {
  checkIn();
  const QString clientsBefore = text("select count(*) from baseinfo where flag=2 and expand8=7");
  db::Query ended(dm.connection());
  ended.open("select * from client_into where id=90");
  // An ended tenancy is posted alone: the current tenants keep their house.
  ended.edit();
  ended.setValue("memo", u("补记"));
  checkin::SaveResult r = checkin::SaveCorrection(dm, ended);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(text("select count(*) from baseinfo where flag=2 and expand8=7"), clientsBefore);
  EXPECT_EQ(count("select count(*) from fw_cw where expand10=true and fw_id=7"), 2);
  // Setting it current while the house has its current tenancy is refused.
  ended.edit();
  ended.setValue("istrue", true);
  r = checkin::SaveCorrection(dm, ended);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message, checkin::kAnotherCurrentTenancy);
  EXPECT_EQ(text("select istrue from client_into where id=90"), QString("False"));
  ended.cancel();

  // A row another operator changed since it was loaded is not overwritten.
  db::Query current(dm.connection());
  current.open("select * from client_into where istrue=true");
  other().execute("update client_into set memo='other' where istrue=true");
  current.edit();
  current.setValue("memo", u("mine"));
  r = checkin::SaveCorrection(dm, current);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message, db::kRowChangedMessage);
  EXPECT_EQ(text("select memo from client_into where istrue=true"), QString("other"));
}

// A correction of the current tenancy re-lets its parking spaces as corrected and relinks its
// tenants; the house keeps its deposits and reminder days. A space let to someone else meanwhile
// is refused and nothing changes.
TEST_F(HomeTenancy, CorrectionReletsParkingSpacesAndRelinksTenants) {
  checkIn();
  testdata::insertRow(other(), "fw_cw", {{"id", 54}, {"code", QStringLiteral("P54")}, {"expand10", false}});
  db::Query current(dm.connection());
  current.open(checkin::RecordsSql("1#101", "", "", false, QString(), ProductKind::Home));
  ASSERT_EQ(current.recordCount(), 1);
  current.edit();
  current.setValue("kh_id1", 0);  // 李四 moved out
  current.setValue("cw_id", 54);
  current.setValue("cw_code", QStringLiteral("P54"));
  current.setValue("cw_id1", 0);
  current.setValue("cw_code1", QString());
  current.setValue("yj1", 2000);
  current.setValue("tq_ts", 3);
  checkin::SaveResult r = checkin::SaveCorrection(dm, current, home());
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(testdata::column(*dm.connection(), "select id from fw_cw where expand10=true order by id", "id"),
            (QStringList{"53", "54"}));
  EXPECT_EQ(text("select kh_id+fw_id from fw_cw where id=54"), QString("28"));
  EXPECT_EQ(count("select count(*) from fw_cw where id in (51,52) and (kh_id<>0 or fw_id<>0)"), 0);
  EXPECT_EQ(text("select cw_code+'/'+cw_code1 from baseinfo where id=7"), QString("P54/"));
  EXPECT_EQ(text("select cw_code+'/'+cw_code1 from baseinfo where id=21"), QString("P54/"));
  EXPECT_EQ(text("select expand8+'/'+js_man from baseinfo where id=22"), QString("0/"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=21"), QString("7"));
  EXPECT_EQ(text("select yj1 from baseinfo where id=7"), QString("1500"));
  EXPECT_EQ(text("select tq_ts from baseinfo where id=7"), QString("9"));
  EXPECT_EQ(text("select dz from log1 order by id desc"), u("修改"));

  current.edit();
  current.setValue("cw_id1", 53);
  current.setValue("cw_code1", QStringLiteral("P53"));
  r = checkin::SaveCorrection(dm, current, home());
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message, u("车位已出租,请重新选择车位!"));
  current.cancel();
  EXPECT_EQ(count("select count(*) from fw_cw where id=53 and (kh_id=21 or fw_id=7)"), 0);
  EXPECT_EQ(text("select kh_id from fw_cw where id=54"), QString("21"));
  EXPECT_EQ(text("select cw_code1 from client_into where istrue=true"), QString());
}

// The correction picks 李四 as the main tenant of 张三's stay: the stay's bill, filed by the name
// alone, goes with it, so the check-out reads on from it; an ended stay's bill of 张三 stays his.
TEST_F(HomeTenancy, CorrectionToAnotherTenantKeepsTheStaysBills) {
  checkIn();
  const QString contract = text("select hth from client_into where istrue=true");
  testdata::Bill b;
  b.houseId = 7;
  b.houseCode = QStringLiteral("1#101");
  b.tenant = u("张三");
  b.closed = true;
  testdata::addBill(other(), b, {{"id", 1}, {"istrue", false}, {"ls", 5}});
  // One filed under the stay's contract keeps its name: the contract ties it.
  testdata::addBill(other(), b, {{"id", 2}, {"istrue", true}, {"ls", 30}, {"hth", contract}});
  testdata::addBill(other(), b, {{"id", 3}, {"istrue", true}, {"ls", 40}, {"hth", QString()}});
  db::Query current(dm.connection());
  current.open(checkin::RecordsSql("1#101", "", "", false, QString(), ProductKind::Home));
  ASSERT_EQ(current.recordCount(), 1);
  current.edit();
  current.setValue("kh_id", 22);
  current.setValue("zkhname", u("李四"));
  current.setValue("kh_id1", 0);
  const checkin::SaveResult r = checkin::SaveCorrection(dm, current, home());
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(testdata::column(*dm.connection(), "select lxr from cb order by id", "lxr"),
            (QStringList{u("张三"), contract.isEmpty() ? u("李四") : u("张三"), u("李四")}));
  const checkout::Proposal p = checkout::ProposeReadings(*dm.connection(), "7");
  ASSERT_TRUE(p.ok) << p.message.toStdString();
  EXPECT_EQ(p.previous[1], QString("40"));
}

// A check-in saved with 300 owed, the 300 paid later and typed into the correction's amount
// received: the house's balance moves by the tenancy's change, so the next bill does not ask for
// the 300 again; 30 owed on the house besides stays owed.
TEST_F(HomeTenancy, CorrectionMovesTheHouseBalanceByTheTenancysChange) {
  openCheckin();
  row.setValue("hj", row.asMoney("ysje").toYuan() - 300);
  checkin::ReceivedChanged(row);
  ASSERT_TRUE(checkin::SaveCheckin(dm, row, home()).saved);
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("300"));
  other().execute("update baseinfo set yskye=330 where id=7");
  db::Query current(dm.connection());
  current.open(checkin::RecordsSql("1#101", "", "", false, QString(), ProductKind::Home));
  ASSERT_EQ(current.recordCount(), 1);
  current.edit();
  current.setValue("hj", current.asMoney("hj").toYuan() + 300);
  checkin::ReceivedChanged(current);
  const checkin::SaveResult r = checkin::SaveCorrection(dm, current, home());
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  EXPECT_EQ(text("select yskye from client_into where istrue=true"), QString("0"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("30"));
}

// The ledger hands over a row id: exactly that row, current or ended, never one whose id merely
// contains it; a text finds nothing.
TEST_F(HomeTenancy, DrillDownsFindTheRowOfExactlyThatId) {
  for (int id : {12, 112, 120})
    testdata::insertRow(other(), "client_into", {{"id", id}, {"fw_id", 7}, {"fw_code", QStringLiteral("1#101")},
                                                 {"istrue", id != 12}});
  for (int id : {12, 112, 120}) testdata::insertRow(other(), "tf", {{"id", id}, {"fw_code", QStringLiteral("1#101")}});
  const struct {
    const char* handedOver;
    QStringList rows;
  } cases[] = {{"12", {"12"}}, {" 120 ", {"120"}}, {"2", {}}, {"1'2", {}}, {"abc", {}}};
  for (const auto& c : cases) {
    const QString given = QString::fromLatin1(c.handedOver);
    EXPECT_EQ(testdata::column(*dm.connection(), checkin::RecordsSql("", "", "", false, given, ProductKind::Home), "id"),
              c.rows)
        << c.handedOver;
    EXPECT_EQ(testdata::column(*dm.connection(), checkout::RecordsSql(true, given, "", ProductKind::Home), "id"), c.rows)
        << c.handedOver;
    // Also when the window was opened without the ledger's flag, as lodgehome's check-out list is.
    EXPECT_EQ(testdata::column(*dm.connection(), checkout::RecordsSql(false, given, "", ProductKind::Home), "id"),
              c.rows)
        << c.handedOver;
  }
}

// lodgehome's check-out correction keeps the refund as typed (with its capitals) and writes its
// audit row through the post; a record another operator changed meanwhile is not overwritten.
TEST_F(HomeTenancy, CheckoutCorrectionKeepsTheTypedRefund) {
  testdata::insertRow(other(), "tf", {{"id", 31}, {"fw_id", 7}, {"fw_code", QStringLiteral("1#101")}, {"lxr", u("李四")},
                                      {"jzlx", u("月交租")}, {"yj", 1000}, {"tfje", 900}, {"wyj", 0}});
  db::Query records(dm.connection());
  records.open(checkout::RecordsSql(false, QString(), "1#101", ProductKind::Home));
  records.edit();
  records.setValue("wyj", 50);
  records.setValue("tfje", 123.45);
  EXPECT_EQ(checkout::SaveRecord(dm, records), QString());
  EXPECT_EQ(text("select tfje from tf where id=31"), QString("123.45"));
  EXPECT_EQ(text("select dxze from tf where id=31"), u("壹佰贰拾叁元肆角伍分"));
  EXPECT_EQ(text("select dz+'/'+fw_code+'/'+zkhname from log1"), u("修改/1#101/李四"));

  other().execute("update tf set tfje=1 where id=31");
  records.edit();
  records.setValue("tfje", 2);
  EXPECT_EQ(checkout::SaveRecord(dm, records), db::kRowChangedMessage);
  EXPECT_EQ(text("select tfje from tf where id=31"), QString("1"));
}

TEST_F(HomeTenancy, DeletingTheCurrentTenancyReleasesItsParkingSpaces) {
  checkIn();
  db::Query current(dm.connection());
  current.open("select * from client_into where istrue=true");
  dialogs.answerYes();
  QString message;
  ASSERT_TRUE(checkin::DeleteTenancy(dm, current, &message)) << message.toStdString();
  EXPECT_EQ(count("select count(*) from fw_cw where expand10=true"), 1);
  EXPECT_EQ(count("select count(*) from fw_cw where kh_id=21 or fw_id=7"), 0);
  EXPECT_EQ(text("select cw_code+cw_code1 from baseinfo where id=7"), QString());
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("False"));
}

TEST_F(HomeTenancy, ClientsOfACurrentTenancyCannotBeDeleted) {
  EXPECT_FALSE(clients::InCurrentTenancy(*dm.connection(), 22));  // only an ended stay
  checkIn();
  EXPECT_TRUE(clients::InCurrentTenancy(*dm.connection(), 21));  // main tenant
  EXPECT_TRUE(clients::InCurrentTenancy(*dm.connection(), 22));  // co-tenant
  EXPECT_FALSE(clients::InCurrentTenancy(*dm.connection(), 23));
}

TEST_F(HomeTenancy, BookingsTakeRunningNumbersAndAreReportedOnlyWhenStored) {
  BookingEntry e;
  e.booker = u("赵六");
  e.phone = QStringLiteral("13700000000");
  e.deposit = QStringLiteral("abc");
  e.date = QDate(2024, 5, 17);
  e.houseId = QStringLiteral("7");
  e.houseCode = QStringLiteral("1#101");
  // A deposit that is no number stores nothing and leaves the house unmarked.
  EXPECT_FALSE(SaveBooking(dm, e));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=29"), 0);
  EXPECT_EQ(text("select tp from baseinfo where id=7"), u("预定"));
  EXPECT_TRUE(reports.empty());

  e.deposit = QStringLiteral("200");
  ASSERT_TRUE(SaveBooking(dm, e));
  e.booker = u("孙七");
  e.phone.clear();
  ASSERT_TRUE(SaveBooking(dm, e));
  EXPECT_EQ(testdata::column(*dm.connection(), "select expand24 from baseinfo where flag=29 order by id", "expand24"),
            (QStringList{"1", "2"}));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=29 and iif(isnull(dj_h),'',dj_h)<>''"), 0);
  EXPECT_EQ(text("select tp from baseinfo where id=7"), u("定房孙七"));
  // Both bookers are reported; the upload leaves out the one without a phone by itself.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], std::make_tuple(3, u("赵六"), QString(), QString("13700000000")));
}

TEST(HomeCardEntry, ASaveWithoutACardReadIsRefused) {
  struct Case {
    const char* name;
    const char* idNo;
    const char* birth;
    bool refused;
  } cases[] = {
      {"张三", "110101199001011237", "1990-01-01", false},
      {"", "110101199001011237", "1990-01-01", true},
      {"张三", "110101199001011234", "1990-01-01", true},  // wrong check digit
      {"张三", "", "1990-01-01", true},
      {"张三", "../../etc/x", "1990-01-01", true},
      {"张三", "110101199001011237", "", true},
  };
  for (const Case& c : cases) {
    clients::CardEntry e;
    e.name = u(c.name);
    e.idNumber = QString::fromLatin1(c.idNo);
    e.birth = QString::fromLatin1(c.birth);
    EXPECT_EQ(!clients::CardEntryRefusal(e).isEmpty(), c.refused) << c.name << "/" << c.idNo << "/" << c.birth;
  }
}

}  // namespace
