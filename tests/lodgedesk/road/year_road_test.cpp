// A landlord's first year on a new installation, through the engine's own commands (the ones the
// windows call): settings, a building of ten houses, tenants, check-ins, readings, bills and
// payments, extra fees, a shared meter, a rent increase, a room change, a change of tenant and a
// check-out, then the ledger, the dashboard, the house overview and the monthly report.
// The expected money is worked out here from the business facts of each step (rent x months,
// usage x price, what was paid), never by asking the code under test, and checked to the fen.
#include <gtest/gtest.h>

#include <QMap>
#include <array>
#include <memory>
#include <vector>

#include "common/billing/fees/batch_charge.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/payment/payment.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/shared_meters.h"
#include "common/clients/client_records.h"
#include "common/engine/checkin_slip.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/batch_houses.h"
#include "common/houses/house_upkeep.h"
#include "common/houses/u_df.h"
#include "common/houses/ubaseinfo.h"
#include "common/reports/charge_reports.h"
#include "common/reports/house_overview.h"
#include "common/engine/ledger_fill.h"
#include "common/reports/stat_mx.h"
#include "common/reports/year_dashboard.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/schema.h"
#include "platform/devices/id_card_reader.h"
#include "platform/office/workbook.h"
#include "platform/devices/simulated_id_card_reader.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/road_steps.h"
#include "support/test_data.h"
#include "support/test_support.h"

using testdata::u;


namespace {

using roadsteps::EditorForm;
using roadsteps::yuan;

// One money document of the year as the landlord knows it: its number, house, and the money it
// brought in (refunds negative).
struct Doc {
  QString number;
  QString house;
  Money received;
  QDate day = Clock::today();
};

// A check-in as the landlord registers it and the money he expects of it.
struct CheckinCase {
  QDate day;
  const char* house;
  const char* tenant;
  const char* cycle;
  double dailyRent;  // typed rent of a daily tenancy; 0 keeps the house's
  double received;   // -1: all that is due
  const char* docNo;
  double due;        // rent of the first period + deposit
  QDate paidTo;
  const char* capitals;  // of the amount received
};

class LandlordYear : public ::testing::Test {
 protected:
  LandlordYear() { devices::setIdCardReader(&reader); }
  ~LandlordYear() override {
    devices::setIdCardReader(nullptr);
    Clock::reset();
  }

  static void on(int y, int m, int d) { Clock::setFixed(QDateTime(QDate(y, m, d), QTime(9, 0))); }

  // The program's start as on a landlord's machine: a new installation gets its data file, the
  // field names and the operator logs in.
  void start() {
    dm.reset();
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->ConnectDatabase(QStringLiteral("127.0.0.1"))) << dm->ConnectError().toStdString();
    int id = 0;
    QString name, date;
    dm->CheckLogin(QString::fromUtf8(db::kAdminCode), QString::fromUtf8(db::kAdminPassword), id, name, date);
    ASSERT_FALSE(date.isEmpty());
    dm->state.OperatorName = name;  // as the login window keeps it
    dm->state.CurrentFunctionTitle = u("房屋信息");
  }

  db::Connection& conn() { return *dm->connection(); }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  Money money(const QString& sql) { return Money::fromVariant(conn().scalar(sql)); }
  QString houseId(const QString& code) { return text(QStringLiteral("select id from baseinfo where flag=4 and code='%1'").arg(code)); }
  Money balanceOf(const QString& code) { return money(QStringLiteral("select yskye from baseinfo where flag=4 and code='%1'").arg(code)); }
  QDate paidToOf(const QString& code) {
    return conn().scalar(QStringLiteral("select zjyxq from baseinfo where flag=4 and code='%1'").arg(code)).toDate();
  }

  // Every house's balance and rent-paid-up-to date as the landlord expects them.
  void expectHouses() {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      SCOPED_TRACE(it.key().toStdString());
      EXPECT_EQ(balanceOf(it.key()), it->balance);
      EXPECT_EQ(paidToOf(it.key()), it->paidTo);
    }
  }

  // A new client typed into the ID-card window (or read from the card), saved.
  qlonglong addClient(const clients::CardEntry& entry) {
    db::Query clientsDs;
    QString error;
    const qlonglong id = clients::CreateClientFromCard(*dm, clientsDs, entry, &error);
    EXPECT_GT(id, 0) << error.toStdString();
    return id;
  }

  struct Tenant {
    qlonglong id = 0;
    QString name, phone, idNumber;
  };

  // The check-in window: a new row on the vacant house, the tenant picked, the payment type
  // chosen, the money received typed (received < 0: the whole amount due).
  checkin::SaveResult checkIn(const QString& house, const Tenant& t, const char* cycle, double received = -1,
                              double rent = 0) {
    db::Query row;
    EXPECT_EQ(checkin::NewCheckinRow(*dm, row, houseId(house)), QString());
    row.setValue("kh_id", t.id);
    row.setValue("zkhname", t.name);
    row.setValue("lxdh", t.phone);
    row.setValue("sfzh", t.idNumber);
    if (rent != 0) row.setValue("fwzj", rent);
    row.setValue("jzlx", u(cycle));
    EXPECT_EQ(checkin::CycleChanged(*dm, row), QString());
    checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm->settings));
    if (received >= 0) {
      row.setValue("hj", received);
      checkin::ReceivedChanged(row);
    }
    return checkin::SaveCheckin(*dm, row);
  }

  // "结算租金水电及收费" on the house: the bill of the month its rent runs to, with the cold-water
  // and electricity readings typed into the reading entry.
  bill::SettleResult settle(const QString& house, double coldWater, double electricity) {
    return roadsteps::settle(*dm, house, coldWater, electricity);
  }

  // The monthly reading window ("每月抄表"): a new row for the house picked, the month of its
  // rent, the readings typed, saved. Returns the bill's id (0 when not saved).
  qlonglong readSingle(const QString& house, int year, int month, double coldWater, double electricity) {
    return roadsteps::readSingle(*dm, house, year, month, coldWater, electricity);
  }


  // The cashier's dialog on an open bill: the amount typed, paid today in cash.
  bill::PaymentResult pay(qlonglong billId, Money paid) { return roadsteps::pay(*dm, billId, paid, u("现金")); }


  // The bill's money as the landlord works it out: rent, cold water and electricity at their
  // prices, and the balance brought in.
  struct BillFacts {
    Money rent;
    double coldUsage = 0;
    double elecUsage = 0;
    Money broughtIn;
    Money elecShare;  // the house's share of a shared electricity meter
    Money total() const {
      return rent + Money::fromYuan(coldUsage * 5) + Money::fromYuan(elecUsage * 1) + broughtIn + elecShare;
    }
  };
  void expectBill(qlonglong billId, const BillFacts& f, const char* capitals) {
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(billId));
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_EQ(b.asMoney("fwzj"), f.rent);
    EXPECT_EQ(b.asFloat("lsyl"), f.coldUsage);
    EXPECT_EQ(b.asFloat("ydl"), f.elecUsage);
    EXPECT_EQ(b.asMoney("lsfy"), Money::fromYuan(f.coldUsage * 5));
    EXPECT_EQ(b.asMoney("ydfy"), Money::fromYuan(f.elecUsage * 1));
    EXPECT_EQ(b.asMoney("up_yskye"), f.broughtIn);
    EXPECT_EQ(b.asMoney("ft_df"), f.elecShare);
    EXPECT_EQ(b.asMoney("zj"), f.total());
    EXPECT_EQ(b.asMoney("ysje"), f.total());
    EXPECT_EQ(b.asString("dxze"), u(capitals));
  }
  // A bill paid: its amount paid, balance and capitals, and what it leaves on the house.
  void expectPaid(qlonglong billId, const BillFacts& f, Money paid, const char* capitals) {
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(billId));
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_TRUE(b.asBool("isover"));
    EXPECT_EQ(b.asMoney("ssje"), paid);
    EXPECT_EQ(b.asMoney("yskye"), f.total() - paid);
    EXPECT_EQ(b.asString("dxze"), u(capitals));
  }

  // The house window hands the selected house over to the window it opens.
  void handOver(const QString& house) { roadsteps::handOver(*dm, house); }

  qlonglong billOf(const QString& house, const QString& month) {
    return conn().scalar(QStringLiteral("select id from cb where fw_code='%1' and thismonth='%2'").arg(house, month)).toLongLong();
  }

  // "退房" on the house: the reading dialog with the final cold-water and electricity readings,
  // then the check-out record with the rent still owed typed in, saved. Returns the record's
  // number ("" when it was not saved).
  QString checkOut(const QString& house, const char* coldWater, const char* electricity, double rentOwed) {
    db::Query record;
    return roadsteps::checkOut(*dm, record, house, coldWater, electricity, rentOwed).docNumber;
  }


  // The check-in on its day, its document and what it leaves on the house.
  void checkInAndExpect(const CheckinCase& c) {
    SCOPED_TRACE(std::string("check-in ") + c.house);
    on(c.day.year(), c.day.month(), c.day.day());
    const QString house = QString::fromLatin1(c.house);
    const checkin::SaveResult r = checkIn(house, tenants[u(c.tenant)], c.cycle, c.received, c.dailyRent);
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_EQ(r.docNumber, QString::fromLatin1(c.docNo));
    const Money received = c.received < 0 ? yuan(c.due) : yuan(c.received);
    db::Query t(&conn());
    t.open(QStringLiteral("select * from client_into where dj_h='%1'").arg(r.docNumber));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.asMoney("ysje"), yuan(c.due));
    EXPECT_EQ(t.asMoney("hj"), received);
    EXPECT_EQ(t.asMoney("yskye"), yuan(c.due) - received);
    EXPECT_EQ(t.asMoney("sbyj"), yuan(1000));
    EXPECT_EQ(t.asString("dxze"), u(c.capitals));
    EXPECT_EQ(t.asDate("zjyxq"), c.paidTo);
    expected[house] = {yuan(c.due) - received, c.paidTo};
    docs.push_back({r.docNumber, house, received});
    expectHouses();
  }

  // What the landlord expects of a house.
  struct HouseFacts {
    Money balance;
    QDate paidTo;
  };

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  devices::SimulatedIdCardReader reader;
  std::unique_ptr<TDM> dm;
  QMap<QString, HouseFacts> expected;  // by house code
  std::vector<Doc> docs;               // every money document, in the order made
  QMap<QString, Tenant> tenants;       // by name
};

TEST_F(LandlordYear, FromANewInstallationThroughTheYear) {
  // ---- January 2: the program is installed and started for the first time.
  on(2025, 1, 2);
  {
    SCOPED_TRACE("first start");
    ASSERT_TRUE(IsNewInstallation(AppDir()));
    QString error;
    ASSERT_TRUE(db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"), &error)) << error.toStdString();
    ASSERT_TRUE(InstallDefaultFieldNames(AppDir()));
    start();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(dm->state.OperatorName.isEmpty());
    EXPECT_TRUE(dm->state.RightDataOperation);
  }

  // ---- Settings: the company, settlement from the check-in day, rent increases and shared
  // meters switched on; saving the settings ends the program, which reads them at its next start.
  {
    SCOPED_TRACE("settings");
    db::Query& cs = dm->cdsCs;
    ASSERT_TRUE(cs.isOpen());
    ASSERT_FALSE(cs.asBool("iszc"));  // the settings window comes up at the first login
    cs.edit();
    cs.setValue("comp", u("青禾公寓"));
    cs.setValue("lxdh", QStringLiteral("025-88880000"));
    cs.setValue("mrjz", -1);
    cs.setValue("ismoney", false);
    cs.setValue("iszc", true);
    SaveSettingsRow(cs);
    WriteSettingsFiles(AppDir(), {}, {{QStringLiteral("is_dz"), true}, {QStringLiteral("sd_ft"), true}});
    start();
    if (HasFatalFailure()) return;
    EXPECT_EQ(dm->settings.UseRentIncrease, QString("1"));
    EXPECT_EQ(dm->settings.UseSharedMeters, QString("1"));
    EXPECT_EQ(dm->settings.DefaultSettleDay, QString("-1"));
    EXPECT_EQ(dm->settings.DefaultClientCompany, u("青禾公寓"));
  }

  // ---- The building, its house type and ten houses: rent 1000 a month, deposit 1000, cold
  // water 5 yuan a ton and electricity 1 yuan a unit.
  {
    SCOPED_TRACE("building and houses");
    EditorForm form;
    BaseinfoCommands commands(*dm, form);
    const RecordKind& type = *BaseinfoKindOf(BaseinfoCode::HouseType);
    db::Query& types = *dm->dataset(QLatin1String(type.dataset));
    commands.Add(type, types);
    types.setValue("code", u("单间"));
    ASSERT_TRUE(commands.Save(type, types)) << dialogs.lastMessage().toStdString();
    const RecordKind& building = *BaseinfoKindOf(BaseinfoCode::Building);
    db::Query& buildings = *dm->dataset(QLatin1String(building.dataset));
    commands.Add(building, buildings);
    buildings.setValue("expand4", QStringLiteral("A1"));
    buildings.setValue("expand18", u("房屋出租"));
    buildings.setValue("tp1", u("住宅"));
    buildings.setValue("code", u("幸福路1号"));
    ASSERT_TRUE(commands.Save(building, buildings)) << dialogs.lastMessage().toStdString();

    houses::BatchHouseInput in;
    in.building = QStringLiteral("A1");
    in.rooms = QStringLiteral("101,102,103,104,105,106,107,108,109,110");
    in.houseType = text("select id from baseinfo where flag=13") + u("$单间");
    // The window's boxes all start at "0"; the landlord types rent, deposit and two prices.
    in.numbers = {{"expand5", u("房屋租金"), "1000"}, {"yj1", u("房屋押金"), "1000"}, {"z1", u("热水单价"), "0"},
                  {"z2", u("冷水单价"), "5"},       {"z3", u("电单价"), "1"},       {"z4", u("煤气单价"), "0"}};
    const houses::BatchHouseResult r = houses::CreateHouses(*dm, in);
    ASSERT_EQ(r.refusal, QString());
    ASSERT_EQ(r.created.size(), 10);
    for (const QString& code : r.created) expected[code] = {Money(), QDate()};
    EXPECT_EQ(text("select count(*) from baseinfo where flag=4 and expand10=false"), QString("10"));
  }

  // ---- Clients: 张三 from his ID card, the others typed into the ID-card window.
  {
    SCOPED_TRACE("clients");
    clients::CardEntry entry =
        roadsteps::readCard(reader, u("张三"), u("江苏省南京市玄武区中山路1号"), QStringLiteral("320102198801011234"));
    ASSERT_EQ(entry.name, u("张三"));
    EXPECT_EQ(entry.birth, QString("1988-01-01"));
    EXPECT_EQ(entry.nativePlace, u("江苏"));
    entry.phone = QStringLiteral("13900000001");
    const qlonglong zhang = addClient(entry);
    EXPECT_EQ(text(QStringLiteral("select expand2 from baseinfo where id=%1").arg(zhang)), QString("320102198801011234"));
    tenants[u("张三")] = {zhang, u("张三"), entry.phone, entry.idNumber};

    const char* people[][3] = {{"李四", "13900000002", "320102198502021236"},
                               {"王芳", "13900000003", "320102199003031232"},
                               {"赵六", "13900000004", "320102199204041230"},
                               {"钱七", "13900000005", "320102199305051238"},
                               {"孙八", "13900000006", "320102199406061234"}};
    for (const auto& p : people) {
      clients::CardEntry e;
      e.name = u(p[0]);
      e.phone = QString::fromLatin1(p[1]);
      e.idNumber = QString::fromLatin1(p[2]);
      tenants[e.name] = {addClient(e), e.name, e.phone, e.idNumber};
    }
    EXPECT_EQ(text("select count(*) from baseinfo where flag=2"), QString("6"));
  }

  // ---- Check-ins of January: each takes the first period's rent and the deposit (1000).
  for (const CheckinCase& c : {CheckinCase{{2025, 1, 1}, "A1#101", "张三", "月交租", 0, -1, "Rzd0000001", 1000 + 1000, {2025, 1, 31}, "贰仟元整"},
                               CheckinCase{{2025, 1, 1}, "A1#102", "李四", "季度交租", 0, -1, "Rzd0000002", 3 * 1000 + 1000, {2025, 3, 31}, "肆仟元整"},
                               CheckinCase{{2025, 1, 10}, "A1#103", "王芳", "半年交租", 0, -1, "Rzd0000003", 6 * 1000 + 1000, {2025, 7, 9}, "柒仟元整"}}) {
    checkInAndExpect(c);
    if (HasFatalFailure()) return;
  }

  // ---- January 31: 张三's month runs out. His first bill charges February's rent and January's
  // water (8 t) and electricity (120 units), and he pays it in full.
  on(2025, 1, 31);
  {
    SCOPED_TRACE("January bill of A1#101, paid in full");
    const bill::SettleResult r = settle("A1#101", 8, 120);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    EXPECT_EQ(r.docNumber, QString("Sfd0000001"));
    const BillFacts f{yuan(1000), 8, 120, Money()};
    EXPECT_EQ(r.due, f.total());
    expectBill(r.billId, f, "壹仟壹佰陆拾元整");
    const bill::PaymentResult p = pay(r.billId, f.total());
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expectPaid(r.billId, f, f.total(), "壹仟壹佰陆拾元整");
    // The paid bill as it is printed for him: the money, its capitals and the two periods.
    db::Query print(&conn());
    print.open(bill::PaidBillPrintSql(r.billId, dm->state.OperatorName, Clock::now()));
    ASSERT_EQ(print.recordCount(), 1);
    EXPECT_EQ(print.asMoney("ssje"), f.total());
    EXPECT_EQ(print.asString("dxze"), u("壹仟壹佰陆拾元整"));
    EXPECT_EQ(print.asString("myrq"), u("2025-02-01至2025-02-28"));
    EXPECT_EQ(print.asString("cbrq"), u("2025-01-02至2025-01-31"));  // from the day after the check-in reading
    expected["A1#101"] = {Money(), QDate(2025, 2, 28)};
    docs.push_back({r.docNumber, "A1#101", f.total()});
    expectHouses();
  }

  // ---- February 1: 赵六 moves in but pays only 1500 of his 2000.
  checkInAndExpect({{2025, 2, 1}, "A1#104", "赵六", "月交租", 0, 1500, "Rzd0000004", 1000 + 1000, {2025, 2, 28}, "壹仟伍佰元整"});
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("check-in receipt and deposit note");
    // The receipt shows what he paid beyond the deposit, the deposit note the deposit.
    CheckinSlip slip;
    ASSERT_TRUE(LoadCheckinSlip(conn(), houseId("A1#104").toLongLong(), true, slip));
    ASSERT_EQ(slip.rows.rowCount(), 1);
    EXPECT_EQ(Money::fromVariant(slip.rows.value(0, slip.rows.fieldIndex("dxze1"))), yuan(1500 - 1000));
    EXPECT_EQ(slip.inWords, yuan(1500 - 1000));
    EXPECT_EQ(slip.rows.value(0, slip.rows.fieldIndex("name")).toString(), u("赵六"));
    ASSERT_TRUE(LoadCheckinSlip(conn(), houseId("A1#104").toLongLong(), false, slip));
    EXPECT_EQ(Money::fromVariant(slip.rows.value(0, slip.rows.fieldIndex("sbyj"))), yuan(1000));
    EXPECT_EQ(slip.inWords, yuan(1000));
  }

  // ---- February 28: 张三 pays only 1000 of his bill; 赵六, who still owes 500 from his
  // check-in, pays 2000, more than his bill, and has credit.
  on(2025, 2, 28);
  {
    SCOPED_TRACE("February bills: in part and in advance");
    bill::SettleResult r = settle("A1#101", 15, 250);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    BillFacts f{yuan(1000), 7, 130, Money()};
    expectBill(r.billId, f, "壹仟壹佰陆拾伍元整");
    bill::PaymentResult p = pay(r.billId, yuan(1000));
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expectPaid(r.billId, f, yuan(1000), "壹仟元整");
    expected["A1#101"] = {yuan(165), QDate(2025, 3, 31)};
    docs.push_back({r.docNumber, "A1#101", yuan(1000)});

    r = settle("A1#104", 6, 90);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    f = {yuan(1000), 6, 90, yuan(500)};
    expectBill(r.billId, f, "壹仟陆佰贰拾元整");
    p = pay(r.billId, yuan(2000));
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expectPaid(r.billId, f, yuan(2000), "贰仟元整");
    expected["A1#104"] = {yuan(-380), QDate(2025, 3, 31)};
    docs.push_back({r.docNumber, "A1#104", yuan(2000)});
    expectHouses();
  }

  // ---- March 1: 钱七 moves in.
  checkInAndExpect({{2025, 3, 1}, "A1#105", "钱七", "月交租", 0, -1, "Rzd0000005", 1000 + 1000, {2025, 3, 31}, "贰仟元整"});
  if (HasFatalFailure()) return;

  // ---- March 5: the dashboard shows who owes and who is ahead.
  on(2025, 3, 5);
  {
    SCOPED_TRACE("dashboard in March");
    dash::Options o;
    o.year = QStringLiteral("2025");
    dash::BuildYearDashboard(conn(), o);
    const dash::Counters n = dash::CountLines(conn(), Clock::today(), 60);
    EXPECT_EQ(n.vacant, 5);
    EXPECT_EQ(n.overdue, 1);  // 张三 still owes 165
    EXPECT_EQ(n.dueNow, 0);   // reminders start five days before the rent runs out
    auto line = [&](const char* house, const char* column) {
      return money(QStringLiteral("select %1 from start_month_yw where fw_code='%2'").arg(QLatin1String(column), QLatin1String(house)));
    };
    EXPECT_EQ(line("A1#101", "dqqf"), yuan(165));
    EXPECT_EQ(line("A1#101", "byws"), yuan(1000));  // March's month runs out: April's rent
    EXPECT_EQ(line("A1#102", "byws"), yuan(3000));  // the next quarter
    EXPECT_EQ(line("A1#103", "dqys"), yuan(3000));  // April to June paid ahead
    EXPECT_EQ(line("A1#104", "yskye"), yuan(-380));
    EXPECT_EQ(line("A1#104", "byws"), yuan(1000));
    // Rent collected under each contract: the first period and the bills' rent, less what is owed.
    EXPECT_EQ(line("A1#101", "hj"), yuan(1000 + 2 * 1000 - 165));
    EXPECT_EQ(line("A1#104", "hj"), yuan(1000 + 1000 + 380));
  }

  // ---- March 31: four rents run out this month. The landlord lists them for reading, exports
  // the sheet, writes the readings into the workbook and imports it: one bill per house.
  on(2025, 3, 31);
  struct BatchCase {
    const char* house;
    double cold, elec;  // this month's readings
    BillFacts facts;
    const char* capitals;
    QDate paidTo;       // the bill's rent-paid-up-to date
  };
  const BatchCase march[] = {
      {"A1#101", 22, 380, {yuan(1000), 7, 130, yuan(165)}, "壹仟叁佰叁拾元整", {2025, 4, 30}},
      {"A1#102", 20, 300, {yuan(3000), 20, 300, Money()}, "叁仟肆佰元整", {2025, 6, 30}},
      {"A1#104", 12, 200, {yuan(1000), 6, 110, yuan(-380)}, "柒佰陆拾元整", {2025, 4, 30}},
      {"A1#105", 5, 80, {yuan(1000), 5, 80, Money()}, "壹仟壹佰零伍元整", {2025, 4, 30}},
  };
  {
    SCOPED_TRACE("March readings through a workbook");
    EXPECT_EQ(reading::FillReadingList(conn(), QStringLiteral("202503"), false), 4);
    QMap<QString, std::pair<double, double>> typed;
    for (const BatchCase& c : march) typed[QLatin1String(c.house)] = {c.cold, c.elec};
    const reading::ImportResult imported = roadsteps::readThroughWorkbook(*dm, install.path(), 4, typed);
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    EXPECT_EQ(imported.rows, 4);
    const reading::BatchResult made = reading::MakeBatchBills(*dm, install.file(QStringLiteral("cb_error.txt")));
    EXPECT_EQ(made.errors, QStringList());
    EXPECT_EQ(made.made, 4);
    for (const BatchCase& c : march) {
      SCOPED_TRACE(c.house);
      const qlonglong id = conn().scalar(QStringLiteral("select id from cb where fw_code='%1' and thismonth='202503'")
                                             .arg(QLatin1String(c.house))).toLongLong();
      ASSERT_GT(id, 0);
      expectBill(id, c.facts, c.capitals);
      EXPECT_EQ(conn().scalar(QStringLiteral("select zjyxq from cb where id=%1").arg(id)).toDate(), c.paidTo);
    }
    expectHouses();  // nothing moves before the money is taken
  }

  // ---- April 3: all four pay their March bills in full.
  on(2025, 4, 3);
  {
    SCOPED_TRACE("March bills paid");
    for (const BatchCase& c : march) {
      SCOPED_TRACE(c.house);
      db::Query b(&conn());
      b.open(QStringLiteral("select id,dj_h from cb where fw_code='%1' and thismonth='202503'").arg(QLatin1String(c.house)));
      const bill::PaymentResult p = pay(b.asInt("id"), c.facts.total());
      ASSERT_TRUE(p.paid) << p.message.toStdString();
      expectPaid(b.asInt("id"), c.facts, c.facts.total(), c.capitals);
      expected[QLatin1String(c.house)] = {Money(), c.paidTo};
      docs.push_back({b.asString("dj_h"), QLatin1String(c.house), c.facts.total()});
    }
    expectHouses();
  }

  // ---- April 5: 孙八 rents A1#107 by the day, at 100 a day.
  checkInAndExpect({{2025, 4, 5}, "A1#107", "孙八", "按天交租", 100, -1, "Rzd0000006", 100 + 1000, {2025, 4, 5}, "壹仟壹佰元整"});
  if (HasFatalFailure()) return;

  // ---- April 8: 李四 has a lock changed for 150 (other fee) and pays 100 of it now.
  on(2025, 4, 8);
  {
    SCOPED_TRACE("extra fee, paid in part");
    const extrafee::SaveResult r = roadsteps::takeExtraFee(*dm, "A1#102", "swf", 150, 100);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    EXPECT_EQ(r.docNumber, QString("Bfd0000001"));
    db::Query fee(&conn());
    fee.open(QStringLiteral("select * from bfy where dj_h='%1'").arg(r.docNumber));
    EXPECT_EQ(fee.asMoney("up_yskye"), Money());
    EXPECT_EQ(fee.asMoney("hj"), yuan(100));
    EXPECT_EQ(fee.asMoney("yskye"), yuan(50));
    EXPECT_EQ(fee.asString("dxze"), u("壹佰元整"));
    EXPECT_EQ(fee.asString("khname"), u("李四"));
    expected["A1#102"].balance = yuan(50);
    docs.push_back({r.docNumber, "A1#102", yuan(100)});
    expectHouses();
  }

  // ---- April 8: 孙八 leaves after four days (5th to 8th). He paid one day; three days' rent
  // (300) are owed, his water (2 t) and electricity (20 units) come off the deposit of 1000.
  {
    SCOPED_TRACE("check-out of the daily tenant with a refund");
    const QString number = checkOut("A1#107", "2", "20", 300);
    ASSERT_EQ(number, QString("Tfd0000001"));
    db::Query tf(&conn());
    tf.open(QStringLiteral("select * from tf where dj_h='%1'").arg(number));
    EXPECT_EQ(tf.asMoney("yj"), yuan(1000));
    EXPECT_EQ(tf.asMoney("lsfy"), yuan(2 * 5));
    EXPECT_EQ(tf.asMoney("ydfy"), yuan(20 * 1));
    EXPECT_EQ(tf.asMoney("thfz"), yuan(300));
    const Money refund = yuan(1000 - 300 - 10 - 20);
    EXPECT_EQ(tf.asMoney("tfje"), refund);
    EXPECT_EQ(tf.asString("dxze"), u("陆佰柒拾元整"));
    EXPECT_EQ(text("select expand10 from baseinfo where flag=4 and code='A1#107'"), QString("False"));
    EXPECT_EQ(text("select istrue from client_into where fw_code='A1#107'"), QString("False"));
    expected["A1#107"] = {Money(), QDate()};  // a vacant house has no rent date
    docs.push_back({number, "A1#107", -refund});
    expectHouses();
  }

  // ---- April: one electricity meter "DB-1" feeds the stair lights of 101, 104 and 105; its bill
  // of 300 for April is shared equally over the three houses' April bills.
  on(2025, 4, 30);
  const struct AprilCase {
    const char* house;
    double cold, elec;
    BillFacts facts;
    const char* capitals;
  } april[] = {
      {"A1#101", 30, 500, {yuan(1000), 8, 120, Money(), yuan(100)}, "壹仟贰佰陆拾元整"},
      {"A1#104", 18, 300, {yuan(1000), 6, 100, Money(), yuan(100)}, "壹仟贰佰叁拾元整"},
      {"A1#105", 10, 150, {yuan(1000), 5, 70, Money(), yuan(100)}, "壹仟壹佰玖拾伍元整"},
  };
  {
    SCOPED_TRACE("April bills with a shared meter");
    for (const AprilCase& c : april) {
      db::Query h(&conn());
      h.open(QStringLiteral("select * from baseinfo where flag=4 and code='%1'").arg(QLatin1String(c.house)));
      h.edit();
      h.setValue("ft_db", QStringLiteral("DB-1"));
      ASSERT_EQ(shared::SaveMeterNumber(*dm, h), QString());
      const bill::SettleResult r = settle(QLatin1String(c.house), c.cold, c.elec);
      ASSERT_TRUE(r.posted) << c.house << r.message.toStdString();
    }
    const shared::Allocation plan =
        shared::PlanAllocation(*dm, shared::MeterKind::Electricity, QStringLiteral("DB-1"), QStringLiteral("202504"),
                               QStringLiteral("300"), true);
    ASSERT_TRUE(plan.ok()) << plan.message.toStdString();
    EXPECT_EQ(plan.houses, 3);
    EXPECT_EQ(plan.unplaced, Money());
    EXPECT_EQ(shared::ApplyAllocation(*dm, shared::MeterKind::Electricity, QStringLiteral("DB-1"),
                                      QStringLiteral("202504"), plan),
              3);
    for (const AprilCase& c : april) {
      SCOPED_TRACE(c.house);
      expectBill(billOf(QLatin1String(c.house), "202504"), c.facts, c.capitals);
    }
  }
  on(2025, 5, 2);
  {
    SCOPED_TRACE("April bills paid");
    for (const AprilCase& c : april) {
      SCOPED_TRACE(c.house);
      const qlonglong id = billOf(QLatin1String(c.house), "202504");
      const bill::PaymentResult p = pay(id, c.facts.total());
      ASSERT_TRUE(p.paid) << p.message.toStdString();
      expectPaid(id, c.facts, c.facts.total(), c.capitals);
      expected[QLatin1String(c.house)] = {Money(), QDate(2025, 5, 31)};
      docs.push_back({text(QStringLiteral("select dj_h from cb where id=%1").arg(id)), QLatin1String(c.house),
                      c.facts.total()});
    }
    expectHouses();
  }

  // ---- May 5: 张三's rent goes up to 1200 from June 1.
  on(2025, 5, 5);
  {
    SCOPED_TRACE("rent increase");
    db::Query h(&conn());
    h.open(QStringLiteral("select * from baseinfo where flag=4 and code='A1#101'"));
    h.edit();
    h.setValue("is_dz1", true);
    h.setValue("dzrq1", QDate(2025, 6, 1));
    h.setValue("dzzj1", 1200);
    EXPECT_EQ(houses::CheckRentStepSpacing(h), QString());
    dm->PostWithLog(h, h.asString("code"), QString());
  }

  // ---- May 15: 赵六 hands A1#104 over to 周九, who takes on the stay as it is.
  on(2025, 5, 15);
  {
    SCOPED_TRACE("change of tenant");
    db::Query client(&conn());
    client.open(QStringLiteral("select * from baseinfo where flag=2 and id=0"));
    client.insert();
    client.setValue("name", u("周九"));
    client.setValue("expand4", QStringLiteral("13900000007"));
    client.setValue("expand2", QStringLiteral("320102199507071230"));
    const tenancy::Outcome r = tenancy::ChangeTenant(*dm, client, houseId("A1#104"), QStringLiteral("A1#104"));
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(text("select zkhname from client_into where istrue=true and fw_code='A1#104'"), u("周九"));
    expectHouses();
  }

  // ---- May 20: 钱七 moves from A1#105 to A1#106; his stay, deposit and paid-up date go with him.
  on(2025, 5, 20);
  {
    SCOPED_TRACE("room change");
    const tenancy::Outcome r = tenancy::MoveTenancy(*dm, {houseId("A1#105"), houseId("A1#106"), {}, u("换到106")});
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(text("select expand10 from baseinfo where flag=4 and code='A1#105'"), QString("False"));
    EXPECT_EQ(text("select zkhname from client_into where istrue=true and fw_code='A1#106'"), u("钱七"));
    EXPECT_EQ(money(QStringLiteral("select sbyj from client_into where istrue=true and fw_code='A1#106'")), yuan(1000));
    expected["A1#106"] = {Money(), QDate(2025, 5, 31)};
    expected["A1#105"] = {Money(), QDate()};
    EXPECT_EQ(text(QStringLiteral("select zdb from baseinfo where id=%1").arg(tenants[u("钱七")].id)), QString("A1#106"));
    // The deposit goes back on the old house's check-out record and is taken on the new stay.
    EXPECT_EQ(money(QStringLiteral("select tfje from tf where dj_h='%1'").arg(r.checkoutNumber)), yuan(1000));
    EXPECT_EQ(money(QStringLiteral("select hj from client_into where dj_h='%1'").arg(r.checkinNumber)), yuan(1000));
    EXPECT_EQ(text(QStringLiteral("select dxze from tf where dj_h='%1'").arg(r.checkoutNumber)), u("壹仟元整"));
    EXPECT_EQ(text(QStringLiteral("select dxze from client_into where dj_h='%1'").arg(r.checkinNumber)), u("壹仟元整"));
    docs.push_back({r.checkoutNumber, "A1#105", yuan(-1000)});
    docs.push_back({r.checkinNumber, "A1#106", yuan(1000)});
    expectHouses();
  }

  // ---- The second half of the year. Besides the month-end bills of the monthly tenants:
  // 王芳's half year runs out on July 9 (the next half year's rent and her first readings);
  // 李四's quarters run out on June 30 (his bill brings in the 50 left of the extra fee) and on
  // September 30; on November 20 吴十 books A1#108 from January and pays a deposit of 500.
  auto halfYear = [&] {
    on(2025, 7, 9);
    SCOPED_TRACE("half-yearly bill");
    const bill::SettleResult r = settle("A1#103", 30, 600);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    const BillFacts f{yuan(6000), 30, 600};
    expectBill(r.billId, f, "陆仟柒佰伍拾元整");
    const bill::PaymentResult p = pay(r.billId, f.total());
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expected["A1#103"] = {Money(), QDate(2026, 1, 9)};
    docs.push_back({r.docNumber, "A1#103", f.total()});
    expectHouses();
  };
  const struct QuarterCase {
    QDate day;
    double cold, elec;
    BillFacts facts;
    const char* capitals;
    QDate paidTo;
  } quarters[] = {
      {{2025, 6, 30}, 35, 520, {yuan(3000), 15, 220, yuan(50)}, "叁仟叁佰肆拾伍元整", {2025, 9, 30}},
      {{2025, 9, 30}, 50, 700, {yuan(3000), 15, 180}, "叁仟贰佰伍拾伍元整", {2025, 12, 31}},
  };
  auto quarter = [&](const QuarterCase& c) {
    SCOPED_TRACE("quarterly bill " + c.day.toString(Qt::ISODate).toStdString());
    on(c.day.year(), c.day.month(), c.day.day());
    // June from the house window, September through the monthly reading window.
    qlonglong billId = 0;
    if (c.day.month() == 6) {
      const bill::SettleResult r = settle("A1#102", c.cold, c.elec);
      ASSERT_TRUE(r.posted) << r.message.toStdString();
      billId = r.billId;
    } else {
      billId = readSingle("A1#102", c.day.year(), c.day.month(), c.cold, c.elec);
      ASSERT_GT(billId, 0);
    }
    expectBill(billId, c.facts, c.capitals);
    EXPECT_EQ(conn().scalar(QStringLiteral("select zjyxq from cb where id=%1").arg(billId)).toDate(), c.paidTo);
    const bill::PaymentResult p = pay(billId, c.facts.total());
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expected["A1#102"] = {Money(), c.paidTo};
    docs.push_back({text(QStringLiteral("select dj_h from cb where id=%1").arg(billId)), "A1#102", c.facts.total()});
    expectHouses();
  };
  auto booking = [&] {
    on(2025, 11, 20);
    SCOPED_TRACE("booking with a deposit");
    ASSERT_TRUE(roadsteps::book(*dm, u("吴十"), QStringLiteral("13900000010"), QStringLiteral("500"), "A1#108"))
        << dialogs.lastMessage().toStdString();
    db::Query row(&conn());
    row.open(QStringLiteral("select * from baseinfo where flag=29"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.asMoney("expand12"), yuan(500));
    EXPECT_EQ(row.asString("dxze"), u("伍佰元整"));
    EXPECT_TRUE(text("select tp from baseinfo where flag=4 and code='A1#108'").startsWith(u("定房")));
    docs.push_back({row.asString("dj_h"), "A1#108", yuan(500)});
    expectHouses();  // a booking moves no balance
  };

  // ---- May to November: at each month's end the three monthly tenants read 5 t of water and
  // 100 units and pay the bill in full; 张三's rent is 1200 from June.
  {
    struct Meter {
      double cold, elec;
    };
    QMap<QString, Meter> meters{{"A1#101", {30, 500}}, {"A1#104", {18, 300}}, {"A1#106", {0, 0}}};
    for (int month = 5; month <= 11; ++month) {
      if (month == 7) halfYear();
      if (month == 11) booking();
      if (HasFatalFailure()) return;
      const QDate day = QDate(2025, month, 1).addMonths(1).addDays(-1);
      on(day.year(), day.month(), day.day());
      // May's bills, the first at 张三's new rent, are taken together by batch charging, the
      // others one by one.
      const bool batchCharge = month == 5;
      struct Made {
        QString house;
        bill::SettleResult bill;
        BillFacts facts;
      };
      std::vector<Made> made;
      for (auto it = meters.begin(); it != meters.end(); ++it) {
        const QString house = it.key();
        SCOPED_TRACE((house + QStringLiteral(" bill of %1").arg(month)).toStdString());
        it->cold += 5;
        it->elec += 100;
        const bill::SettleResult r = settle(house, it->cold, it->elec);
        ASSERT_TRUE(r.posted) << r.message.toStdString();
        const BillFacts f{house == QLatin1String("A1#101") ? yuan(1200) : yuan(1000), 5, 100};
        EXPECT_EQ(r.due, f.total());
        if (!batchCharge) {
          const bill::PaymentResult p = pay(r.billId, f.total());
          ASSERT_TRUE(p.paid) << p.message.toStdString();
        }
        made.push_back({house, r, f});
      }
      if (batchCharge) {
        QList<qlonglong> ids;
        for (const Made& m : made) ids << m.bill.billId;
        const batch::ChargeResult charged = batch::ChargeBills(*dm, ids);
        EXPECT_EQ(charged.charged, 3) << charged.summary().toStdString();
        EXPECT_TRUE(charged.failures.isEmpty());
      }
      for (const Made& m : made) {
        SCOPED_TRACE((m.house + QStringLiteral(" paid in %1").arg(month)).toStdString());
        expectPaid(m.bill.billId, m.facts, m.facts.total(),
                   m.house == QLatin1String("A1#101") ? "壹仟叁佰贰拾伍元整" : "壹仟壹佰贰拾伍元整");
        expected[m.house] = {Money(), QDate(2025, month, 1).addMonths(2).addDays(-1)};
        docs.push_back({m.bill.docNumber, m.house, m.facts.total()});
      }
      // Paying the first bill at the new rent made it the house's monthly rent.
      EXPECT_EQ(money("select expand5 from baseinfo where flag=4 and code='A1#101'"), yuan(1200));
      expectHouses();
      if (month == 6) quarter(quarters[0]);
      if (month == 9) quarter(quarters[1]);
      if (HasFatalFailure()) return;
    }
  }

  // ---- December 31: 李四 leaves at the end of his paid quarter. His last 10 t of water and
  // 120 units come off his deposit of 1000.
  on(2025, 12, 31);
  {
    SCOPED_TRACE("check-out with a refund");
    EXPECT_EQ(checkout::ProposeReadings(conn(), houseId("A1#102")).previous,
              (std::array<QString, 4>{"0", "50", "700", "0"}));  // the last bill's readings
    const QString number = checkOut("A1#102", "60", "820", 0);
    ASSERT_FALSE(number.isEmpty());
    db::Query tf(&conn());
    tf.open(QStringLiteral("select * from tf where dj_h='%1'").arg(number));
    EXPECT_EQ(tf.asMoney("lsfy"), yuan(10 * 5));
    EXPECT_EQ(tf.asMoney("ydfy"), yuan(120 * 1));
    const Money refund = yuan(1000 - 50 - 120);
    EXPECT_EQ(tf.asMoney("tfje"), refund);
    EXPECT_EQ(tf.asString("dxze"), u("捌佰叁拾元整"));
    expected["A1#102"] = {Money(), QDate()};
    EXPECT_EQ(text(QStringLiteral("select istrue from baseinfo where id=%1").arg(tenants[u("李四")].id)), QString("False"));
    docs.push_back({number, "A1#102", -refund});
    expectHouses();
  }

  // ---- The ledger of the year, by payment date: one line per document with the money it
  // brought in.
  {
    SCOPED_TRACE("ledger");
    ledger::LedgerFilter f;
    f.start = QDate(2025, 1, 1);
    f.end = QDate(2025, 12, 31);
    ledger::FillLedgerByDocDate(conn(), QStringLiteral("20250101"), QStringLiteral("20251231"), QString());
    db::Query list(&conn());
    list.open(ledger::LedgerListSql(f));
    QMap<QString, std::pair<QString, Money>> lines;  // by document number: house, received
    for (list.first(); !list.eof(); list.next())
      lines.insert(list.asString("dh"), {list.asString("fw_code"), list.asMoney("ssje")});
    EXPECT_EQ(lines.size(), qsizetype(docs.size()));
    Money total, documents;
    for (const Doc& d : docs) {
      SCOPED_TRACE(d.number.toStdString());
      ASSERT_TRUE(lines.contains(d.number));
      EXPECT_EQ(lines[d.number].first, d.house);
      EXPECT_EQ(lines[d.number].second, d.received);
      documents += d.received;
    }
    for (const auto& line : lines) total += line.second;
    EXPECT_EQ(total, documents);
    // Received over the year: check-ins (the room change's deposit going back and forth), bills,
    // the extra fee and the booking deposit, less two refunds.
    EXPECT_EQ(total, yuan(2000 + 4000 + 7000 + 1500 + 2000 + 1100 + 1000 - 1000 + 500 +
                          (1160 + 1000 + 1330 + 1260 + 6 * 1325 + 1325) + (2000 + 760 + 1230 + 7 * 1125) +
                          (3400 + 3345 + 3255) + (1105 + 1195) + 7 * 1125 + 6750 + 100 - 670 - 830));
  }

  // ---- The monthly report: each house's money by the month it was received.
  {
    SCOPED_TRACE("monthly report");
    EXPECT_EQ(reports::BuildMonthlyReport(conn(), QStringLiteral("2025")), QStringList());
    QMap<QString, std::array<Money, 12>> byHouse;
    for (const Doc& d : docs) byHouse[d.house][d.day.month() - 1] += d.received;
    db::Query report(&conn());
    report.open(reports::MonthlyReportSql(QString()));
    int houses = 0;
    for (report.first(); !report.eof(); report.next()) {
      const QString house = report.asString("fw_code");
      SCOPED_TRACE(house.toStdString());
      Money year;
      for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(report.asMoney(QStringLiteral("month%1").arg(m + 1)), byHouse.value(house)[m]) << "month " << m + 1;
        year += byHouse.value(house)[m];
      }
      EXPECT_EQ(report.asMoney("hj"), year);
      ++houses;
    }
    EXPECT_EQ(houses, byHouse.size());
  }

  // ---- The year dashboard on December 31.
  {
    SCOPED_TRACE("dashboard");
    dash::Options o;
    o.year = QStringLiteral("2025");
    dash::BuildYearDashboard(conn(), o);
    const dash::Counters n = dash::CountLines(conn(), Clock::today(), 60);
    EXPECT_EQ(n.vacant, 6);
    EXPECT_EQ(n.booked, 1);
    EXPECT_EQ(money("select dj from start_month_yw where fw_code='A1#108'"), yuan(500));
    EXPECT_EQ(n.overdue, 0);
    EXPECT_EQ(n.dueNow, 3);          // 101, 104 and 106 are paid up to today
    EXPECT_EQ(n.contractEnding, 4);  // every contract ends within 60 days
    struct Line {
      const char* house;
      const char* tenant;
      Money collected;  // the contract's rent collected: at check-in and on paid bills
      const char* months;  // code of each month
      Money dueNow;        // the next period's rent when it falls due this month
      Money receivedNow;
    } expectedLines[] = {
        {"A1#101", "张三", yuan(1000 + 4 * 1000 + 7 * 1200), "211111111111", yuan(1200), Money()},
        {"A1#103", "王芳", yuan(6000 + 6000), "222222111111", Money(), yuan(6000)},
        {"A1#104", "周九", yuan(1000 + 10 * 1000), "321111111111", yuan(1000), Money()},
        {"A1#106", "钱七", yuan(7 * 1000), "333331111111", yuan(1000), Money()},
    };
    for (const Line& l : expectedLines) {
      SCOPED_TRACE(l.house);
      db::Query line(&conn());
      line.open(QStringLiteral("select * from start_month_yw where fw_code='%1'").arg(QLatin1String(l.house)));
      ASSERT_EQ(line.recordCount(), 1);
      EXPECT_EQ(line.asString("khname"), u(l.tenant));
      EXPECT_EQ(line.asMoney("hj"), l.collected);
      QString months;
      for (int m = 1; m <= 12; ++m) months += line.asString(QStringLiteral("month%1").arg(m));
      EXPECT_EQ(months, QString::fromLatin1(l.months));
      EXPECT_EQ(line.asMoney("byws"), l.dueNow);
      EXPECT_EQ(line.asMoney("dqqf"), Money());
      EXPECT_EQ(line.asMoney("dqys"), Money());
      EXPECT_EQ(line.asMoney("bysf"), l.receivedNow);
    }
    // The line the dashboard refreshes after an operation on a house is the line a rebuild makes.
    auto lines = [&] {
      db::Query q(&conn());
      q.open(QStringLiteral("select * from start_month_yw order by fw_code"));
      QStringList all;
      for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i) values << db::displayText(q.value(i));
        all << values.join(QLatin1Char('|'));
      }
      return all;
    };
    const QStringList built = lines();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) EXPECT_TRUE(dash::RefreshHouseRow(conn(), it.key(), o));
    EXPECT_EQ(lines(), built);
  }

  // ---- The house overview of December, by due date: what each let house owes for the coming
  // period, and the money of the houses left in December.
  {
    SCOPED_TRACE("house overview");
    overview::Options o;
    o.year = 2025;
    o.month = 12;
    o.today = Clock::today();
    overview::BuildHouseOverview(conn(), o);
    db::Query q(&conn());
    q.open(overview::OverviewListSql());
    QMap<QString, Money> due, received;
    for (q.first(); !q.eof(); q.next()) {
      due[q.asString("fw_code")] += q.asMoney("byws");
      received[q.asString("fw_code")] += q.asMoney("bysf");
    }
    EXPECT_EQ(due.value("A1#101"), yuan(1200));
    EXPECT_EQ(due.value("A1#104"), yuan(1000));
    EXPECT_EQ(due.value("A1#106"), yuan(1000));
    // 李四's last quarter, paid up to December, and his refund.
    EXPECT_EQ(received.value("A1#102"), yuan(3255 - 830));
    Money owed;
    for (const Money& m : due) owed += m;
    EXPECT_EQ(owed, yuan(1200 + 1000 + 1000));

    // By rent collected: the November bills paid the rent up to December.
    o.byRentCollected = true;
    overview::BuildHouseOverview(conn(), o);
    received.clear();
    q.open(overview::OverviewListSql());
    for (q.first(); !q.eof(); q.next()) received[q.asString("fw_code")] += q.asMoney("bysf");
    EXPECT_EQ(received.value("A1#101"), yuan(1325));
    EXPECT_EQ(received.value("A1#104"), yuan(1125));
    EXPECT_EQ(received.value("A1#106"), yuan(1125));
    EXPECT_EQ(received.value("A1#102"), yuan(3255 - 830));
    EXPECT_EQ(money("select dj from start_month_yw where fw_code='A1#108'"), yuan(500));  // the booking deposit held
  }
  // ---- May in the house overview, both ways: by due date the bills of May (and, for the house
  // left in May, its last bill and the deposit returned), by rent collected the bills that paid
  // the rent up to May.
  {
    SCOPED_TRACE("house overview of May");
    QMap<QString, QString> state;
    auto build = [&](bool collected) {
      overview::Options o;
      o.year = 2025;
      o.month = 5;
      o.byRentCollected = collected;
      o.today = Clock::today();
      overview::BuildHouseOverview(conn(), o);
      QMap<QString, Money> received;
      db::Query q(&conn());
      q.open(overview::OverviewListSql());
      for (q.first(); !q.eof(); q.next()) {
        received[q.asString("fw_code")] += q.asMoney("bysf");
        state[q.asString("fw_code")] = q.asString("nbbm");
      }
      return received;
    };
    QMap<QString, Money> got = build(false);
    EXPECT_EQ(got.value("A1#101"), yuan(1325));
    EXPECT_EQ(got.value("A1#104"), yuan(1125));
    EXPECT_EQ(got.value("A1#106"), yuan(1125));
    EXPECT_EQ(got.value("A1#106(入)"), yuan(1000));   // the deposit taken on the new stay
    EXPECT_EQ(state.value("A1#106(入)"), u("已收"));
    EXPECT_EQ(state.value("A1#101"), u("已收"));
    EXPECT_EQ(got.value("A1#105"), yuan(1195 - 1000));  // its April bill, less the deposit returned
    got = build(true);
    EXPECT_EQ(got.value("A1#101"), yuan(1260));
    EXPECT_EQ(got.value("A1#104"), yuan(1230));
  }

  // ---- The ledger by due date holds the same documents and the same money: everything of the
  // year also fell due in it. The daily report sums the same.
  {
    SCOPED_TRACE("ledger by due date and daily report");
    ledger::LedgerFilter f;
    f.start = QDate(2025, 1, 1);
    f.end = QDate(2025, 12, 31);
    ledger::FillLedgerByPeriodDate(conn(), QStringLiteral("20250101"), QStringLiteral("20251231"), QString());
    Money documents;
    for (const Doc& d : docs) documents += d.received;
    EXPECT_EQ(conn().scalar("select count(*) from dzday").toLongLong(), qlonglong(docs.size()));
    EXPECT_EQ(money("select sum(ssje) from dzday"), documents);
    db::Query daily(&conn());
    daily.open(reports::DailyReportSql());
    Money days;
    for (daily.first(); !daily.eof(); daily.next()) days += daily.asMoney("ssje");
    EXPECT_EQ(days, documents);
  }
}

}  // namespace
