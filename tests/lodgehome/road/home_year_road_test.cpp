// A lodgehome landlord's first year on a new installation, through the engine's own commands (the
// ones the windows call) and against our online-service server: settings, a building of ten
// houses with their listing, parking spaces, clients looked up in the landlords' blacklist,
// check-ins of several cycles with a parking space, readings single and through a workbook,
// bills paid in full, in part, in advance and by batch charging, a late fee, an extra fee and a
// parking fee, a booking and its offset, check-outs, the vacant houses published, then the
// ledger, the daily and monthly reports, the received/unreceived statistics and the monthly roll.
// The expected money is worked out here from the business facts of each step (rent x months,
// usage x price, what was paid), never by asking the code under test, and checked to the fen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QThread>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "common/engine/settings.h"
#include "cs_library/csFileBase.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/clients/client_records.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/batch_houses.h"
#include "common/houses/ctr_baseinfo.h"
#include "common/houses/house_records.h"
#include "common/houses/u_df.h"
#include "common/houses/ubaseinfo.h"
#include "common/reports/charge_reports.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/stats/home_ledger.h"
#include "lodgehome/stats/home_stats.h"
#include "lodgehome/online/online_session.h"
#include "lodgehome/windows/parking_fee.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/schema.h"
#include "platform/devices/id_card_reader.h"
#include "platform/devices/simulated_id_card_reader.h"
#include "platform/remote/online_server.h"
#include "platform/ui/scripted_dialogs.h"
#include "lodgehome/online/online_fixture.h"
#include "support/road_steps.h"
#include "support/test_data.h"
#include "support/test_support.h"

using testdata::u;


namespace {

using roadsteps::EditorForm;
using roadsteps::yuan;
QString month(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); }

// One money document of the year as the landlord knows it: the ledger's kind and number (the
// record's id; a booking's running number), its house, the money it brought in (refunds
// negative), its day and the month the statistics count it in (a bill: the month it was read
// for).
struct Doc {
  QString kind;
  QString number;
  QString house;
  Money received;
  QDate day;
  QString statMonth;
};

// What the landlord expects of a house.
struct HouseFacts {
  Money balance;
  QDate paidTo;
};

// A bill as the landlord works it out: the period's rent, cold water at 5 and electricity at 1
// a unit, the balance brought in and a late fee.
struct BillFacts {
  Money rent;
  double coldUsage = 0;
  double elecUsage = 0;
  Money broughtIn;
  Money lateFee;
  Money total() const {
    return rent + Money::fromYuan(coldUsage * 5) + Money::fromYuan(elecUsage * 1) + broughtIn + lateFee;
  }
};

class HomeLandlordYear : public ::testing::Test {
 protected:
  HomeLandlordYear() { devices::setIdCardReader(&reader); }
  ~HomeLandlordYear() override {
    if (session) session->Close();
    devices::setIdCardReader(nullptr);
    Clock::reset();
  }

  static void on(int y, int m, int d) { Clock::setFixed(QDateTime(QDate(y, m, d), QTime(9, 0))); }

  // The program's start as on the landlord's machine: the data module connects to the data
  // file, the administrator logs in with the service account, and the online session is hooked
  // to the data module as the main window does it.
  void start() {
    if (session) session->Close();
    dm.reset();
    session.reset();
    dm = std::make_unique<THomeDM>();
    dm->state.Product = ProductKind::Home;
    ASSERT_TRUE(dm->ConnectDatabase(QStringLiteral("127.0.0.1"))) << dm->connectError().toStdString();
    int id = 0;
    QString name, date;
    dm->CheckLogin(QString::fromUtf8(db::kAdminCode), QString::fromUtf8(db::kAdminPassword), LoginRole::Administrator,
                   id, name, date);
    ASSERT_FALSE(date.isEmpty());
    dm->state.OperatorName = name;
    dm->state.CurrentFunctionTitle = u("房屋信息");
    session = std::make_unique<OnlineSession>(AppDir());
    LoginToService(*dm, *session, QStringLiteral("landlord1"), QStringLiteral("pw1"));
    AttachOnlineSession(*dm, session.get());
  }

  db::Connection& conn() { return *dm->connection(); }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  Money money(const QString& sql) { return Money::fromVariant(conn().scalar(sql)); }
  qlonglong count(const QString& sql) { return conn().scalar(sql).toLongLong(); }
  QString houseId(const QString& code) {
    return text(QStringLiteral("select id from baseinfo where flag=4 and code='%1'").arg(code));
  }

  // Every house's balance and paid-until date as the landlord expects them.
  void expectHouses() {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      SCOPED_TRACE(it.key().toStdString());
      db::Query h(&conn());
      h.open(QStringLiteral("select yskye,zjyxq from baseinfo where flag=4 and code='%1'").arg(it.key()));
      ASSERT_EQ(h.recordCount(), 1);
      EXPECT_EQ(h.asMoney("yskye"), it->balance);
      EXPECT_EQ(h.asDate("zjyxq"), it->paidTo);
    }
  }

  // Waits (the worker thread uploads) until the server holds n uploads.
  QList<remote::OnlineServer::Upload> uploadsWhen(int n) {
    QElapsedTimer t;
    t.start();
    while (server.uploads().size() < n && t.elapsed() < 10000) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    return server.uploads();
  }
  void expectUpload(int n, int kind, const char* name, const QString& idNo, const QString& phone) {
    const QList<remote::OnlineServer::Upload> all = uploadsWhen(n);
    ASSERT_EQ(all.size(), n);
    const remote::OnlineServer::Upload& up = all.last();
    EXPECT_EQ(up.kind, kind);
    EXPECT_EQ(up.name, u(name));
    EXPECT_EQ(up.idNo, idNo);
    EXPECT_EQ(up.phone, phone);
    EXPECT_EQ(up.account, QStringLiteral("zt-001"));  // the installation's account
  }

  // The house window hands the selected house over to the window it opens.
  void handOver(const QString& house) { roadsteps::handOver(*dm, house); }


  struct Tenant {
    qlonglong id = 0;
    QString name, phone, idNumber;
  };

  // A client typed into (or read by) the ID-card window and saved, after the window's blacklist
  // look-up; 0 when the look-up stopped the save.
  qlonglong addClient(const clients::CardEntry& entry) {
    if (!dm->AllowsClientRegistration(entry.name, entry.idNumber)) return 0;
    db::Query clientsDs;
    QString error;
    const qlonglong id = clients::CreateClientFromCard(*dm, clientsDs, entry, &error);
    EXPECT_GT(id, 0) << error.toStdString();
    if (id > 0) tenants[entry.name] = {id, entry.name, entry.phone, entry.idNumber};
    return id;
  }

  QStringList questions() const {
    QStringList out;
    for (const ui::ShownDialog& d : dialogs.shown())
      if (d.kind == ui::ShownDialog::Question) out << d.text;
    return out;
  }

  checkin::CheckinPolicy home() const { return checkin::CheckinPolicy::forProduct(ProductKind::Home); }

  // The check-in window on a vacant house: the tenant picked, the cycle chosen, a parking space
  // set on the tenancy, the money received typed (received < 0: all that is due).
  struct CheckinCase {
    QDate day;
    const char* house;
    const char* tenant;
    const char* cycle;
    double dailyRent;  // 0 keeps the house's rent
    double received;   // -1: all that is due
    double due;        // first period's rent + deposit 1000
    QDate paidTo;
    const char* capitals;  // of the amount received
    const char* space;     // a parking space's code, or nullptr
  };
  void checkInAndExpect(const CheckinCase& c) {
    SCOPED_TRACE(std::string("check-in ") + c.house);
    on(c.day.year(), c.day.month(), c.day.day());
    const QString house = QString::fromLatin1(c.house);
    handOver(house);
    const Tenant t = tenants.value(u(c.tenant));
    ASSERT_GT(t.id, 0);
    db::Query row;
    ASSERT_EQ(checkin::NewCheckinRow(*dm, row, houseId(house), home()), QString());
    row.setValue("kh_id", t.id);
    row.setValue("zkhname", t.name);
    row.setValue("lxdh", t.phone);
    row.setValue("sfzh", t.idNumber);
    if (c.dailyRent != 0) row.setValue("fwzj", c.dailyRent);
    row.setValue("jzlx", u(c.cycle));
    ASSERT_EQ(checkin::CycleChanged(*dm, row, home()), QString());
    checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm->settings));
    if (c.space) {
      row.setValue("cw_id", spaceId(c.space));
      row.setValue("cw_code", QString::fromLatin1(c.space));
    }
    if (c.received >= 0) {
      row.setValue("hj", c.received);
      checkin::ReceivedChanged(row);
    }
    const checkin::SaveResult r = checkin::SaveCheckin(*dm, row, home());
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    const QString id = row.asString("id");
    const Money received = c.received < 0 ? yuan(c.due) : yuan(c.received);
    db::Query ci(&conn());
    ci.open(QStringLiteral("select * from client_into where id=%1").arg(id));
    ASSERT_EQ(ci.recordCount(), 1);
    EXPECT_TRUE(ci.asBool("istrue"));
    EXPECT_EQ(ci.asMoney("ysje"), yuan(c.due));
    EXPECT_EQ(ci.asMoney("hj"), received);
    EXPECT_EQ(ci.asMoney("yskye"), yuan(c.due) - received);
    EXPECT_EQ(ci.asMoney("sbyj"), yuan(1000));
    EXPECT_EQ(ci.asString("dxze"), u(c.capitals));
    EXPECT_EQ(ci.asDate("zjyxq_zx"), c.paidTo);
    EXPECT_EQ(text(QStringLiteral("select expand10 from baseinfo where flag=4 and code='%1'").arg(house)), QString("True"));
    if (c.space) {
      EXPECT_EQ(text(QStringLiteral("select fw_code from fw_cw where code='%1' and expand10=true").arg(QLatin1String(c.space))),
                house);
      EXPECT_EQ(text(QStringLiteral("select cw_code from baseinfo where flag=4 and code='%1'").arg(house)),
                QString::fromLatin1(c.space));
    }
    expected[house] = {yuan(c.due) - received, c.paidTo};
    docs.push_back({u("入住"), id, house, received, c.day, month(c.day)});
    expectHouses();
  }
  QString spaceId(const char* code) {
    return text(QStringLiteral("select id from fw_cw where code='%1'").arg(QLatin1String(code)));
  }

  // "结算租金水电及收费" on the house: the bill of the month its rent runs to, with the cold-water
  // and electricity readings typed into the reading entry.
  bill::SettleResult settle(const QString& house, double coldWater, double electricity) {
    return roadsteps::settle(*dm, house, coldWater, electricity);
  }


  // The cashier's dialog on an open bill: the amount typed, paid today.
  bill::PaymentResult pay(qlonglong billId, Money paid) { return roadsteps::pay(*dm, billId, paid); }


  void expectBill(qlonglong billId, const BillFacts& f, const char* capitals, const QString& billMonth) {
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(billId));
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_EQ(b.asString("thismonth"), billMonth);
    EXPECT_EQ(b.asMoney("fwzj"), f.rent);
    EXPECT_EQ(b.asFloat("lsyl"), f.coldUsage);
    EXPECT_EQ(b.asFloat("ydl"), f.elecUsage);
    EXPECT_EQ(b.asMoney("lsfy"), Money::fromYuan(f.coldUsage * 5));
    EXPECT_EQ(b.asMoney("ydfy"), Money::fromYuan(f.elecUsage * 1));
    EXPECT_EQ(b.asMoney("up_yskye"), f.broughtIn);
    EXPECT_EQ(b.asMoney("znj"), f.lateFee);
    EXPECT_EQ(b.asMoney("ysje"), f.total());
    EXPECT_EQ(b.asString("dxze"), u(capitals));
    EXPECT_TRUE(b.asString("dj_h").isEmpty());  // lodgehome keeps no document numbers
  }
  void expectPaid(qlonglong billId, const BillFacts& f, Money paid, const char* capitals) {
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(billId));
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_TRUE(b.asBool("isover"));
    EXPECT_EQ(b.asMoney("ssje"), paid);
    EXPECT_EQ(b.asMoney("yskye"), f.total() - paid);
    EXPECT_EQ(b.asString("dxze"), u(capitals));
  }

  // A month's bill of a house settled, checked, paid with `paid` (or all that is due) and checked
  // again; the house then owes the rest and is paid up to `paidTo`.
  // By default the house window settles it; `byReadingWindow` reads it in the monthly reading
  // window instead, for the month the rent runs to.
  qlonglong billAndPay(const QString& house, double cold, double elec, const BillFacts& f, const char* capitals,
                       Money paid, const char* paidCapitals, const QDate& paidTo, bool byReadingWindow = false) {
    SCOPED_TRACE((house + QStringLiteral(" bill of ") + Clock::today().toString(Qt::ISODate)).toStdString());
    bill::SettleResult r;
    if (byReadingWindow) {
      const QDate runsTo = conn().scalar(QStringLiteral("select zjyxq from baseinfo where flag=4 and code='%1'").arg(house)).toDate();
      r.billId = roadsteps::readSingle(*dm, house, runsTo.year(), runsTo.month(), cold, elec);
      r.posted = r.billId > 0;
    } else {
      r = settle(house, cold, elec);
    }
    EXPECT_TRUE(r.posted) << r.message.toStdString();
    if (!r.posted) return 0;
    const QString billMonth = text(QStringLiteral("select thismonth from cb where id=%1").arg(r.billId));
    expectBill(r.billId, f, capitals, billMonth);
    const bill::PaymentResult p = pay(r.billId, paid);
    EXPECT_TRUE(p.paid) << p.message.toStdString();
    expectPaid(r.billId, f, paid, paidCapitals);
    expected[house] = {expected[house].balance + f.total() - f.broughtIn - paid, paidTo};
    docs.push_back({u("收租水电"), QString::number(r.billId), house, paid, Clock::today(), billMonth});
    expectHouses();
    return r.billId;
  }

  // "退房" on the house: the reading dialog with the final readings, then the check-out record
  // with the rent still owed, saved. Returns the record's id ("" when it was not saved).
  QString checkOut(const QString& house, const char* coldWater, const char* electricity, double rentOwed) {
    db::Query record;
    const checkout::Result r = roadsteps::checkOut(*dm, record, house, coldWater, electricity, rentOwed,
                                                   checkout::CheckoutPolicy::forProduct(ProductKind::Home));
    return r.status == checkout::Result::Status::Posted ? record.asString("id") : QString();
  }


  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  devices::SimulatedIdCardReader reader;
  remote::OnlineServer server;
  std::unique_ptr<THomeDM> dm;
  std::unique_ptr<OnlineSession> session;
  QMap<QString, HouseFacts> expected;  // by house code
  std::vector<Doc> docs;               // every money document, in the order made
  QMap<QString, Tenant> tenants;       // by name
};

TEST_F(HomeLandlordYear, FromANewInstallationThroughTheYear) {
  // ---- The online service: the landlord's account, and two people other landlords listed.
  {
    server.addAccount(onlinetest::demoAccount());
    server.addBlacklisted(u("李四"), QStringLiteral("320102198502021236"), u("拖欠房租三个月"));
    server.addBlacklisted(u("王五"), QStringLiteral("320102199003031232"), u("损坏家具"));
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
  }

  // ---- January 2: the program is installed and started for the first time, pointed at the
  // service.
  on(2025, 1, 2);
  {
    SCOPED_TRACE("first start");
    QString error;
    const auto data = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"), &error);
    ASSERT_TRUE(data) << error.toStdString();
    ASSERT_TRUE(db::writeStarterData(data->handle(), &error)) << error.toStdString();
    ASSERT_TRUE(InstallDefaultFieldNames(AppDir()));
    TclassFileBase files;
    for (const auto& [key, value] : {std::pair<const char*, QString>{"server1", server.address()},
                                     {"dk", QString::number(server.port())},
                                     {"zjc", remote::OnlineServer::serverName()},
                                     {"ztname", QStringLiteral("zt-001")}})
      ASSERT_TRUE(files.WriteIniString(AppDir() + QStringLiteral("login.ini"), QStringLiteral("login1"),
                                       QLatin1String(key), value));
    start();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(dm->state.RightDataOperation);
    EXPECT_EQ(session->state().AllianceEnabled, QString("1"));
    EXPECT_EQ(dm->state.ServiceCity, u("深圳"));
  }

  // ---- Settings: the company, settlement from the check-in day, two decimals, and a late fee
  // of 1% of the rent a day from the day the meters were read; saving ends the program, which
  // reads them at its next start.
  {
    SCOPED_TRACE("settings");
    db::Query& cs = dm->cdsCs;
    ASSERT_TRUE(cs.isOpen());
    cs.edit();
    cs.setValue("comp", u("安居公寓"));
    cs.setValue("lxdh", QStringLiteral("0755-88880000"));
    cs.setValue("mrjz", -1);
    cs.setValue("ismoney", false);
    cs.setValue("znl", 0.01);
    cs.setValue("fday", 0);
    cs.setValue("khbh", 0);
    cs.setValue("start_n", 0);
    cs.setValue("iszc", true);
    SaveSettingsRow(cs, ProductKind::Home);
    start();
    if (HasFatalFailure()) return;
    EXPECT_EQ(dm->settings.DefaultSettleDay, QString("-1"));
    EXPECT_EQ(dm->settings.RentLateFeeRate.toDouble(), 0.01);
    EXPECT_FALSE(dm->settings.RoundToYuan);
  }

  // ---- The building, and ten houses of the office 一区 with their listing: rent 1000 a month,
  // deposit 1000, cold water 5 a ton, electricity 1 a unit.
  const QString houseType = text(u("select id from baseinfo where flag=13 and code='单间'"));
  {
    SCOPED_TRACE("building and houses");
    ASSERT_FALSE(houseType.isEmpty()) << "the starter house types";
    EditorForm form;
    BaseinfoCommands commands(*dm, form);
    const RecordKind& building = *BaseinfoKindOf(81, ProductKind::Home);
    db::Query& buildings = *dm->dataset(QLatin1String(building.dataset));
    commands.Add(building, buildings);
    buildings.setValue("expand4", QStringLiteral("A1"));
    buildings.setValue("expand18", u("房屋出租"));
    buildings.setValue("tp1", u("住宅"));
    buildings.setValue("code", u("福田路1号"));
    ASSERT_TRUE(commands.Save(building, buildings)) << dialogs.lastMessage().toStdString();

    houses::BatchHouseInput in;
    in.building = QStringLiteral("A1");
    in.rooms = QStringLiteral("101,102,103,104,105,106,107,108,109,110");
    in.houseType = houseType + u("$单间");
    in.numbers = {{"expand5", u("房屋租金"), "1000"}, {"yj1", u("房屋押金"), "1000"}, {"z1", u("热水单价"), "0"},
                  {"z2", u("冷水单价"), "5"},       {"z3", u("电单价"), "1"},       {"z4", u("煤气单价"), "0"}};
    in.office = u("一区");
    in.listing = {{"list", u("整租")}, {"qy", u("福田区")},      {"zxqk", u("简装")},       {"fwly", u("诚信企业")},
                  {"lxr", u("张经理")}, {"dh", "0755-1234567"}, {"qymc1", u("禾川物业")}};
    const houses::BatchHouseResult r = houses::CreateHouses(*dm, in);
    ASSERT_EQ(r.refusal, QString());
    ASSERT_EQ(r.created.size(), 10);
    for (const QString& code : r.created) expected[code] = {Money(), QDate()};
    EXPECT_EQ(count(u("select count(*) from baseinfo where flag=4 and expand10=false and expand30='一区'")), 10);
    EXPECT_EQ(text("select dxze from baseinfo where flag=4 and code='A1#105'"), QString("A1105"));

    // Six of them get a listing title and a description in the house window, to be published.
    for (int room = 105; room <= 110; ++room) {
      const QString code = QStringLiteral("A1#%1").arg(room);
      db::Query h(&conn());
      h.open(QStringLiteral("select * from baseinfo where flag=4 and code='%1'").arg(code));
      const houses::EditMemory memory{code, h.asString("dxze"), h.asString("title")};
      GetCtrBaseinfo().BaseEdit(*dm, h, nullptr, form, true);  // "编辑"
      h.setValue("title", u("福田路精装单间%1").arg(room));
      h.setValue("body", u("近地铁，拎包入住"));
      ASSERT_TRUE(houses::SaveHouse(*dm, h, form, memory, u("单间"), true)) << dialogs.lastMessage().toStdString();
    }
    EXPECT_EQ(count("select count(*) from baseinfo where flag=4 and title<>''"), 6);
  }

  // ---- Four parking spaces of the building. No window of the program enters them: they are
  // written as the data file keeps them.
  for (int n = 1; n <= 4; ++n)
    testdata::insertRow(conn(), "fw_cw",
                        {{"expand7", "A1"}, {"code", QStringLiteral("A1#P%1").arg(n)}, {"expand10", false}});

  // ---- Clients: 张三 from his ID card; 李四 and 王五 are on the landlords' blacklist: the
  // landlord refuses 李四 and takes 王五 all the same; the others typed.
  {
    SCOPED_TRACE("clients");
    clients::CardEntry entry =
        roadsteps::readCard(reader, u("张三"), u("广东省深圳市福田区福华路1号"), QStringLiteral("320102198801011234"));
    ASSERT_EQ(entry.name, u("张三"));
    EXPECT_EQ(entry.nativePlace, u("广东"));
    entry.phone = QStringLiteral("13900000001");
    EXPECT_GT(addClient(entry), 0);
    EXPECT_TRUE(questions().isEmpty());  // not listed: no question

    auto typed = [](const char* name, const char* phone, const char* idNo) {
      clients::CardEntry e;
      e.name = u(name);
      e.phone = QString::fromLatin1(phone);
      e.idNumber = QString::fromLatin1(idNo);
      return e;
    };
    dialogs.answerNo();
    EXPECT_EQ(addClient(typed("李四", "13900000002", "320102198502021236")), 0);
    ASSERT_EQ(questions().size(), 1);
    EXPECT_TRUE(questions().last().contains(u("拖欠房租三个月"))) << questions().last().toStdString();
    dialogs.answerYes();
    EXPECT_GT(addClient(typed("王五", "13900000003", "320102199003031232")), 0);
    ASSERT_EQ(questions().size(), 2);
    EXPECT_TRUE(questions().last().contains(u("损坏家具")));
    for (const auto& p : {typed("赵六", "13900000004", "320102199204041230"),
                          typed("钱七", "13900000005", "320102199305051238"),
                          typed("吴十", "13900000006", "320102199406061234")})
      EXPECT_GT(addClient(p), 0);
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(count(u("select count(*) from baseinfo where flag=2 and name='李四'")), 0);
    EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), 5);
    EXPECT_TRUE(server.uploads().isEmpty());  // a client alone is not reported
  }

  // ---- Check-ins of January on the 1st (settlement at month end): the first period's rent and
  // the deposit of 1000. 张三 takes a parking space; 赵六 pays 6500 of his 7000.
  int uploads = 0;
  const CheckinCase january[] = {
      {{2025, 1, 1}, "A1#101", "张三", "月交租", 0, -1, 1000 + 1000, {2025, 1, 31}, "贰仟元整", "A1#P1"},
      {{2025, 1, 1}, "A1#102", "王五", "季度交租", 0, -1, 3 * 1000 + 1000, {2025, 3, 31}, "肆仟元整", nullptr},
      {{2025, 1, 1}, "A1#103", "赵六", "半年交租", 0, 6500, 6 * 1000 + 1000, {2025, 6, 30}, "陆仟伍佰元整", nullptr},
  };
  for (const CheckinCase& c : january) {
    checkInAndExpect(c);
    if (HasFatalFailure()) return;
    const Tenant& t = tenants[u(c.tenant)];
    expectUpload(++uploads, 1, c.tenant, t.idNumber, t.phone);
  }

  // ---- January 31: 张三's month runs out: February's rent, 8 t of water and 120 units.
  on(2025, 1, 31);
  billAndPay("A1#101", 8, 120, {yuan(1000), 8, 120}, "壹仟壹佰陆拾元整", yuan(1160), "壹仟壹佰陆拾元整", {2025, 2, 28});
  if (HasFatalFailure()) return;

  // ---- February 1: 钱七 rents A1#104 by the day at 100 and leaves on the 4th: one day paid,
  // three owed; 2 t of water and 20 units come off the deposit.
  checkInAndExpect({{2025, 2, 1}, "A1#104", "钱七", "按天交租", 100, -1, 100 + 1000, {2025, 2, 1}, "壹仟壹佰元整", nullptr});
  if (HasFatalFailure()) return;
  expectUpload(++uploads, 1, "钱七", tenants[u("钱七")].idNumber, tenants[u("钱七")].phone);
  on(2025, 2, 4);
  {
    SCOPED_TRACE("check-out of the daily tenant");
    const QString id = checkOut("A1#104", "2", "20", 300);
    ASSERT_FALSE(id.isEmpty());
    db::Query tf(&conn());
    tf.open(QStringLiteral("select * from tf where id=%1").arg(id));
    EXPECT_EQ(tf.asMoney("yj"), yuan(1000));
    EXPECT_EQ(tf.asMoney("lsfy"), yuan(2 * 5));
    EXPECT_EQ(tf.asMoney("ydfy"), yuan(20 * 1));
    const Money refund = yuan(1000 - 300 - 10 - 20);
    EXPECT_EQ(tf.asMoney("tfje"), refund);
    EXPECT_EQ(tf.asString("dxze"), u("陆佰柒拾元整"));
    EXPECT_EQ(text("select expand10 from baseinfo where flag=4 and code='A1#104'"), QString("False"));
    expected["A1#104"].paidTo = QDate();  // a vacant house has no rent date; it keeps its balance
    docs.push_back({u("退房"), id, "A1#104", -refund, Clock::today(), month(Clock::today())});
    expectHouses();
    expectUpload(++uploads, 2, "钱七", tenants[u("钱七")].idNumber, tenants[u("钱七")].phone);
  }

  // ---- February 28: 张三 pays only 1000 of 1165. March 31: his bill brings in the 165 and he
  // pays 1400, 70 in advance; 王五's quarter runs out and he pays it in full.
  on(2025, 2, 28);
  billAndPay("A1#101", 15, 250, {yuan(1000), 7, 130}, "壹仟壹佰陆拾伍元整", yuan(1000), "壹仟元整", {2025, 3, 31});
  if (HasFatalFailure()) return;
  // ---- March 31: the rents of A1#101 and A1#102 run out. The landlord lists them for reading,
  // exports the sheet, types the readings into the workbook and imports it: one bill each. 张三
  // pays 1400 at the cashier, 70 in advance; 王五's bill is taken by batch charging.
  on(2025, 3, 31);
  {
    SCOPED_TRACE("March readings through a workbook, paid at the cashier and by batch charging");
    const struct {
      const char* house;
      double cold, elec;
      BillFacts facts;
      const char* capitals;
    } march[] = {
        {"A1#101", 22, 380, {yuan(1000), 7, 130, yuan(165)}, "壹仟叁佰叁拾元整"},
        {"A1#102", 20, 300, {yuan(3000), 20, 300}, "叁仟肆佰元整"},
    };
    EXPECT_EQ(reading::FillReadingList(conn(), QStringLiteral("202503"), false), 2);  // not A1#103, paid to June
    QMap<QString, std::pair<double, double>> typed;
    for (const auto& c : march) typed[QLatin1String(c.house)] = {c.cold, c.elec};
    const reading::ImportResult imported = roadsteps::readThroughWorkbook(*dm, install.path(), 2, typed);
    ASSERT_TRUE(imported.ok) << imported.message.toStdString();
    const reading::BatchResult made = reading::MakeBatchBills(*dm, install.file(QStringLiteral("cb_error.txt")));
    EXPECT_EQ(made.errors, QStringList());
    EXPECT_EQ(made.made, 2);
    QMap<QString, qlonglong> ids;
    for (const auto& c : march) {
      SCOPED_TRACE(c.house);
      ids[QLatin1String(c.house)] =
          count(QStringLiteral("select id from cb where fw_code='%1' and thismonth='202503'").arg(QLatin1String(c.house)));
      ASSERT_GT(ids[QLatin1String(c.house)], 0);
      expectBill(ids[QLatin1String(c.house)], c.facts, c.capitals, "202503");
    }
    expectHouses();  // nothing moves before the money is taken

    const bill::PaymentResult p = pay(ids["A1#101"], yuan(1400));
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expectPaid(ids["A1#101"], march[0].facts, yuan(1400), "壹仟肆佰元整");
    expected["A1#101"] = {yuan(-70), {2025, 4, 30}};
    docs.push_back({u("收租水电"), QString::number(ids["A1#101"]), "A1#101", yuan(1400), Clock::today(), "202503"});

    const batch::ChargeResult charged = batch::ChargeBills(*dm, {ids["A1#102"]});
    EXPECT_EQ(charged.charged, 1) << charged.summary().toStdString();
    expectPaid(ids["A1#102"], march[1].facts, yuan(3400), march[1].capitals);
    expected["A1#102"] = {Money(), {2025, 6, 30}};
    docs.push_back({u("收租水电"), QString::number(ids["A1#102"]), "A1#102", yuan(3400), Clock::today(), "202503"});
    expectHouses();
  }

  // ---- April 8: 王五 has a lock changed for 150 (other fee) and pays 100 of it now.
  on(2025, 4, 8);
  {
    SCOPED_TRACE("extra fee, paid in part");
    const extrafee::SaveResult r = roadsteps::takeExtraFee(*dm, "A1#102", "swf", 150, 100);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    db::Query fee(&conn());
    fee.open(QStringLiteral("select * from bfy"));
    ASSERT_EQ(fee.recordCount(), 1);
    EXPECT_EQ(fee.asString("code"), QString("A1#102"));
    EXPECT_EQ(fee.asString("glc"), u("一区"));
    EXPECT_EQ(fee.asMoney("up_yskye"), Money());
    EXPECT_EQ(fee.asMoney("hj"), yuan(100));
    EXPECT_EQ(fee.asMoney("yskye"), yuan(50));
    EXPECT_EQ(fee.asString("dxze"), u("壹佰元整"));
    EXPECT_EQ(fee.asString("khname"), u("王五"));
    expected["A1#102"].balance = yuan(50);
    docs.push_back({u("中途补费"), fee.asString("id"), "A1#102", yuan(100), Clock::today(), month(Clock::today())});
    expectHouses();
  }

  // ---- April 30: 张三's April bill, paid on May 10, ten days after the reading: a late fee of
  // 1% of the rent a day.
  on(2025, 4, 30);
  {
    SCOPED_TRACE("late fee");
    const bill::SettleResult r = settle("A1#101", 30, 500);
    ASSERT_TRUE(r.posted) << r.message.toStdString();
    BillFacts f{yuan(1000), 8, 120, yuan(-70)};
    expectBill(r.billId, f, "壹仟零玖拾元整", "202504");
    on(2025, 5, 10);
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(r.billId));
    bill::ComputeLateFee(b, Clock::today(), dm->settings);  // "单个计算滞纳金"
    f.lateFee = yuan(1000 * 10 * 0.01);
    expectBill(r.billId, f, "壹仟壹佰玖拾元整", "202504");
    const bill::PaymentResult p = pay(r.billId, f.total());
    ASSERT_TRUE(p.paid) << p.message.toStdString();
    expectPaid(r.billId, f, f.total(), "壹仟壹佰玖拾元整");
    expected["A1#101"] = {Money(), QDate(2025, 5, 31)};
    docs.push_back({u("收租水电"), QString::number(r.billId), "A1#101", f.total(), Clock::today(), "202504"});
    expectHouses();
  }

  // ---- May 20: 张三 pays 300 for his parking space in the parking-fee records; the space is
  // taken from the picker as the window's "选" does.
  on(2025, 5, 20);
  {
    SCOPED_TRACE("parking fee");
    db::Query rows(&conn());
    rows.open(parkingfee::ListSql(Clock::today(), Clock::today(), QString(), QString()));
    EXPECT_EQ(rows.recordCount(), 0);
    parkingfee::StartEntry(rows, Clock::today());
    db::Query space(&conn());
    space.open("select * from fw_cw where code='A1#P1'");
    dm->state.CurSpaceId = space.asString("id");
    dm->state.CurSpaceCode = space.asString("code");
    dm->state.CurSpaceTenant = space.asString("zkhname");
    ASSERT_TRUE(parkingfee::TakeSpace(dm->state, rows));
    rows.setValue("hj", 300);
    rows.setValue("memo", u("5月至7月车位费"));
    ASSERT_EQ(parkingfee::Save(*dm, rows), QString());
    db::Query fee(&conn());
    fee.open("select * from cw_sf");
    ASSERT_EQ(fee.recordCount(), 1);
    EXPECT_EQ(fee.asString("cw_code"), QString("A1#P1"));
    EXPECT_EQ(fee.asString("zkhname"), u("张三"));
    EXPECT_EQ(fee.asMoney("hj"), yuan(300));
    EXPECT_EQ(fee.asString("dxze"), u("叁佰元整"));
    // The house's money is not touched; the statistics of a month leave parking fees out.
    docs.push_back({u("车位费"), fee.asString("id"), "A1#P1", yuan(300), Clock::today(), QString()});
    expectHouses();
  }

  // ---- May to November: 张三 reads 5 t and 100 units at each month's end and pays in full;
  // 王五 and 赵六 pay their periods when they run out (王五's June bill brings in the 50 left of
  // the extra fee, 赵六's the 500 he owed); 王五's September quarter is read in the monthly
  // reading window.
  {
    double cold = 30, elec = 500;
    for (int m = 5; m <= 11; ++m) {
      const QDate end = QDate(2025, m, 1).addMonths(1).addDays(-1);
      on(end.year(), end.month(), end.day());
      cold += 5;
      elec += 100;
      billAndPay("A1#101", cold, elec, {yuan(1000), 5, 100}, "壹仟壹佰贰拾伍元整", yuan(1125), "壹仟壹佰贰拾伍元整",
                 QDate(2025, m, 1).addMonths(2).addDays(-1));
      if (m == 6) {
        billAndPay("A1#102", 35, 520, {yuan(3000), 15, 220, yuan(50)}, "叁仟叁佰肆拾伍元整", yuan(3345),
                   "叁仟叁佰肆拾伍元整", {2025, 9, 30});
        billAndPay("A1#103", 30, 600, {yuan(6000), 30, 600, yuan(500)}, "柒仟贰佰伍拾元整", yuan(7250),
                   "柒仟贰佰伍拾元整", {2025, 12, 31});
      }
      if (m == 9)  // through the monthly reading window
        billAndPay("A1#102", 50, 700, {yuan(3000), 15, 180}, "叁仟贰佰伍拾伍元整", yuan(3255), "叁仟贰佰伍拾伍元整",
                   {2025, 12, 31}, true);
      if (HasFatalFailure()) return;
    }
  }

  // ---- November 20: 吴十 books A1#108 with a deposit of 500.
  on(2025, 11, 20);
  {
    SCOPED_TRACE("booking");
    ASSERT_TRUE(roadsteps::book(*dm, u("吴十"), QStringLiteral("13900000006"), QStringLiteral("500"), "A1#108"))
        << dialogs.lastMessage().toStdString();
    db::Query row(&conn());
    row.open(QStringLiteral("select * from baseinfo where flag=29"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.asMoney("expand12"), yuan(500));
    EXPECT_EQ(row.asString("expand24"), QString("1"));
    EXPECT_EQ(text("select tp from baseinfo where flag=4 and code='A1#108'"), u("定房吴十13900000006"));
    docs.push_back({u("定金"), "1", "A1#108", yuan(500), Clock::today(), month(Clock::today())});
    expectHouses();
    expectUpload(++uploads, 3, "吴十", QString(), QStringLiteral("13900000006"));
  }

  // ---- December 1: 吴十 moves in; the booking deposit is offset on the booking page.
  on(2025, 12, 1);
  checkInAndExpect({{2025, 12, 1}, "A1#108", "吴十", "月交租", 0, -1, 1000 + 1000, {2025, 12, 31}, "贰仟元整", "A1#P2"});
  if (HasFatalFailure()) return;
  expectUpload(++uploads, 1, "吴十", tenants[u("吴十")].idNumber, tenants[u("吴十")].phone);
  EXPECT_EQ(text("select tp from baseinfo where flag=4 and code='A1#108'"), QString());
  {
    SCOPED_TRACE("deposit offset");
    const RecordKind& kind = *BaseinfoKindOf(4, ProductKind::Home);
    db::Query own(&conn());
    own.setSql(QString::fromUtf8(kind.query));
    db::Query& bookings = kind.dataset ? *dm->dataset(QLatin1String(kind.dataset)) : own;
    bookings.close();
    bookings.open();
    ASSERT_EQ(bookings.recordCount(), 1);
    dialogs.answerYes();
    ASSERT_TRUE(OffsetDeposit(*dm, bookings)) << dialogs.lastMessage().toStdString();
    db::Query offset(&conn());
    offset.open("select * from baseinfo where flag=29 and expand12<0");
    ASSERT_EQ(offset.recordCount(), 1);
    EXPECT_EQ(offset.asMoney("expand12"), yuan(-500));
    EXPECT_EQ(offset.asString("expand24"), QString("2"));
    EXPECT_EQ(offset.asString("dxze"), u("负伍佰元整"));
    EXPECT_EQ(offset.asString("code"), QString("A1#108"));
    docs.push_back({u("定金"), "2", "A1#108", yuan(-500), Clock::today(), month(Clock::today())});
  }

  // ---- December 31: 张三 leaves at the end of his paid month; his last 5 t and 100 units come
  // off his deposit and his parking space is free again. 王五's and 赵六's periods run out and
  // are read but not yet paid.
  on(2025, 12, 31);
  {
    SCOPED_TRACE("check-out with a refund and the parking space released");
    const QString id = checkOut("A1#101", "70", "1300", 0);
    ASSERT_FALSE(id.isEmpty());
    db::Query tf(&conn());
    tf.open(QStringLiteral("select * from tf where id=%1").arg(id));
    EXPECT_EQ(tf.asMoney("lsfy"), yuan(5 * 5));
    EXPECT_EQ(tf.asMoney("ydfy"), yuan(100 * 1));
    const Money refund = yuan(1000 - 25 - 100);
    EXPECT_EQ(tf.asMoney("tfje"), refund);
    EXPECT_EQ(tf.asString("dxze"), u("捌佰柒拾伍元整"));
    EXPECT_EQ(tf.asString("cw_code"), QString("A1#P1"));
    EXPECT_EQ(text("select expand10 from fw_cw where code='A1#P1'"), QString("False"));
    EXPECT_EQ(text("select iif(isnull(kh_id),0,kh_id) from fw_cw where code='A1#P1'"), QString("0"));
    EXPECT_EQ(text("select cw_code from baseinfo where flag=4 and code='A1#101'"), QString());
    EXPECT_EQ(text("select expand10 from fw_cw where code='A1#P2'"), QString("True"));
    EXPECT_EQ(count("select count(*) from client_into where istrue=true and fw_code='A1#101'"), 0);
    expected["A1#101"].paidTo = QDate();
    docs.push_back({u("退房"), id, "A1#101", -refund, Clock::today(), month(Clock::today())});
    expectHouses();
    expectUpload(++uploads, 2, "张三", tenants[u("张三")].idNumber, tenants[u("张三")].phone);
  }
  std::vector<std::pair<QString, Money>> open;  // the December bills not yet paid
  {
    SCOPED_TRACE("December bills left open");
    for (const auto& [house, cold, elec, facts] :
         {std::tuple<const char*, double, double, BillFacts>{"A1#102", 60, 800, {yuan(3000), 10, 100}},
          {"A1#103", 45, 800, {yuan(6000), 15, 200}}}) {
      const bill::SettleResult r = settle(QLatin1String(house), cold, elec);
      ASSERT_TRUE(r.posted) << r.message.toStdString();
      EXPECT_EQ(r.due, facts.total());
      open.push_back({QLatin1String(house), facts.total()});
    }
    expectHouses();  // nothing moves before the money is taken
  }

  // ---- The vacant houses with a title are published: the timer's job hands them to the
  // service until none is left for today; the let house A1#108 is not sent.
  {
    SCOPED_TRACE("vacant houses published");
    QElapsedTimer t;
    t.start();
    while (session->TimerTick(conn()) && t.elapsed() < 10000) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    QStringList titles;
    for (const remote::OnlineServer::Listing& l : server.listings()) titles << l.fields.value(0).section(QLatin1Char(':'), 0, 0);
    titles.sort();
    const QStringList published{u("福田路精装单间105"), u("福田路精装单间106"), u("福田路精装单间107"),
                                u("福田路精装单间109"), u("福田路精装单间110")};
    EXPECT_EQ(titles, published);
    EXPECT_EQ(count("select count(*) from fbls"), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where flag=4 and www_date>=#%1#")
                         .arg(Clock::today().toString(Qt::ISODate))),
              5);
    EXPECT_TRUE(text("select iif(isnull(www_date),'',www_date) from baseinfo where flag=4 and code='A1#108'").isEmpty());
  }

  // ---- The ledger of the year by payment date: one line per document with its money.
  QMap<QString, Money> byKindAndNumber;
  Money yearTotal;
  for (const Doc& d : docs) {
    byKindAndNumber[d.kind + QLatin1Char('/') + d.number] += d.received;
    yearTotal += d.received;
  }
  {
    SCOPED_TRACE("ledger");
    ASSERT_NO_THROW(homeledger::FillLedgerByDocDate(conn(), "20250101", "20251231"));
    db::Query list(&conn());
    list.open("select * from dzday");
    QMap<QString, Money> lines;
    QMap<QString, QString> houses;
    for (list.first(); !list.eof(); list.next()) {
      const QString key = list.asString("czy") + QLatin1Char('/') + list.asString("dh");
      lines[key] += list.asMoney("ssje");
      houses[key] = list.asString("fw_code");
    }
    EXPECT_EQ(lines.keys(), byKindAndNumber.keys());
    for (const Doc& d : docs) {
      const QString key = d.kind + QLatin1Char('/') + d.number;
      SCOPED_TRACE(key.toStdString());
      EXPECT_EQ(lines.value(key), byKindAndNumber.value(key));
      EXPECT_EQ(houses.value(key), d.house);
    }
    // The year's money: check-ins, bills, the extra fee, the parking fee and the booking, less
    // two refunds; the deposit taken and offset in December nets out.
    EXPECT_EQ(yearTotal, yuan(2000 + 4000 + 6500 + 1100 + 2000 + (1160 + 1000 + 1400 + 1190 + 7 * 1125) +
                              (3400 + 3345 + 3255) + 7250 + 100 + 300 + 500 - 500 - 670 - 875));

    // The daily report sums the same per day.
    QMap<QString, Money> expectedDays, days;
    for (const Doc& d : docs) expectedDays[d.day.toString(QStringLiteral("yyyyMMdd"))] += d.received;
    db::Query daily(&conn());
    daily.open(reports::DailyReportSql());
    for (daily.first(); !daily.eof(); daily.next()) days[daily.asString("thismonth")] += daily.asMoney("ssje");
    EXPECT_EQ(days, expectedDays);

    // Chosen by the day the money fell due, the year holds the same documents on the same days;
    // April 30 alone holds the bill read that day and paid on May 10, dated by its payment.
    ASSERT_NO_THROW(homeledger::FillLedgerByPeriodDate(conn(), "20250101", "20251231"));
    days.clear();
    daily.open(reports::DailyReportSql());
    for (daily.first(); !daily.eof(); daily.next()) days[daily.asString("thismonth")] += daily.asMoney("ssje");
    EXPECT_EQ(days, expectedDays);
    EXPECT_EQ(count("select count(*) from dzday"), qlonglong(docs.size()));
    ASSERT_NO_THROW(homeledger::FillLedgerByPeriodDate(conn(), "20250430", "20250430"));
    list.open("select * from dzday");
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_TRUE(list.asString("czy").startsWith(u("收租水电★正常结算时间"))) << list.asString("czy").toStdString();
    EXPECT_EQ(list.asMoney("ssje"), yuan(1190));
    EXPECT_EQ(list.asString("thismonth"), QString("20250510"));
    ASSERT_NO_THROW(homeledger::FillLedgerByDocDate(conn(), "20250430", "20250430"));
    EXPECT_EQ(count("select count(*) from dzday"), 0);
  }

  // ---- The monthly report: each house's money by the month it was received.
  {
    SCOPED_TRACE("monthly report");
    EXPECT_EQ(reports::BuildMonthlyReport(conn(), QStringLiteral("2025"), {}, true), QStringList());
    QMap<QString, std::array<Money, 12>> byHouse;
    for (const Doc& d : docs) byHouse[d.house][d.day.month() - 1] += d.received;
    db::Query report(&conn());
    report.open(reports::MonthlyReportSql(QString()));
    QStringList seen;
    for (report.first(); !report.eof(); report.next()) {
      const QString house = report.asString("fw_code");
      SCOPED_TRACE(house.toStdString());
      seen << house;
      Money year;
      for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(report.asMoney(QStringLiteral("month%1").arg(m + 1)), byHouse.value(house)[m]) << "month " << m + 1;
        year += byHouse.value(house)[m];
      }
      EXPECT_EQ(report.asMoney("hj"), year);
    }
    EXPECT_EQ(seen, QStringList(byHouse.keys()));
  }

  // ---- Received and unreceived in each month: what came in (bills by the month they were read
  // for) and the bills still open.
  {
    SCOPED_TRACE("received and unreceived");
    for (int m = 1; m <= 12; ++m) {
      const QString p = home::MonthText(2025, m);
      SCOPED_TRACE(p.toStdString());
      QMap<QString, Money> expectedHouses;
      for (const Doc& d : docs)
        if (d.statMonth == p) expectedHouses[d.house] += d.received;
      ASSERT_TRUE(home::BuildReceivedMonth(conn(), p).ok());
      QMap<QString, Money> got;
      db::Query q(&conn());
      q.open(home::LedgerListSql());
      for (q.first(); !q.eof(); q.next()) got[q.asString("fw_code")] += q.asMoney("ssje");
      EXPECT_EQ(got, expectedHouses);

      // The detail page holds the same money line by line.
      ASSERT_TRUE(home::BuildReceivedDetail(conn(), p).ok());
      Money detail, sum;
      q.open(home::LedgerListSql());
      for (q.first(); !q.eof(); q.next()) detail += q.asMoney("ssje");
      for (const Money& v : expectedHouses) sum += v;
      EXPECT_EQ(detail, sum);
    }
    QMap<QString, Money> unreceived;
    db::Query q(&conn());
    q.open(home::UnreceivedMonthSql("202512"));
    for (q.first(); !q.eof(); q.next()) unreceived[q.asString("fw_code")] += q.asMoney("je");
    QMap<QString, Money> stillOpen;
    for (const auto& [house, due] : open) stillOpen[house] = due;
    EXPECT_EQ(unreceived, stillOpen);
    ASSERT_TRUE(home::BuildUnreceivedDetail(conn(), "202512").ok());
    EXPECT_EQ(money("select sum(ysje) from dzday"), open[0].second + open[1].second);
    q.open(home::UnreceivedMonthSql("202511"));
    EXPECT_EQ(q.recordCount(), 0);
  }

  // ---- The monthly roll of December: every house once; the read bills with their readings,
  // the new tenancy and the refund of the check-out.
  {
    SCOPED_TRACE("monthly roll");
    const home::RollResult roll = home::BuildMonthlyRoll(conn(), "202512");
    ASSERT_TRUE(roll.ok()) << roll.failed.toStdString();
    db::Query q(&conn());
    q.open(home::MonthlyRollSql());
    QMap<QString, int> lines;
    for (q.first(); !q.eof(); q.next()) {
      const QString house = q.asString("fw_code");
      ++lines[house];
      SCOPED_TRACE(house.toStdString());
      EXPECT_EQ(q.asString("glc"), u("一区"));
      if (house == QLatin1String("A1#102")) {
        EXPECT_EQ(q.asMoney("ysje"), yuan(3000 + 50 + 100));
        EXPECT_EQ(q.asMoney("ssje"), Money());
        EXPECT_EQ(q.asFloat("ls1"), 50.0);
        EXPECT_EQ(q.asFloat("ls2"), 60.0);
        EXPECT_EQ(q.asFloat("dbyl"), 100.0);
      }
      if (house == QLatin1String("A1#108")) EXPECT_EQ(q.asMoney("xzje"), yuan(2000));
      if (house == QLatin1String("A1#101")) EXPECT_EQ(q.asMoney("tfje"), yuan(875));
    }
    EXPECT_EQ(lines.size(), 10);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
  }
}

}  // namespace
