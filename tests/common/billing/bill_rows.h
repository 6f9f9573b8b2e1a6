#pragma once
// The let house of the bill tests, built with the shared test data: house 7 "1#101" and its
// tenant 张三 with their meter rates and check-in readings.
#include <gtest/gtest.h>

#include <memory>

#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace billrows {

using testdata::u;

// The bill rules of an installation with its settings left as they come, of lodgehome when `home`.
inline bill::BillSettings billSettings(bool home = false) {
  return bill::BillSettings::from(Settings(), home ? ProductKind::Home : ProductKind::Desk);
}

inline void update(db::Connection& c, const char* table, qlonglong id, const char* column, const QVariant& value) {
  testdata::updateRow(c, table, id, {{column, value}});
}

// House 7 "1#101", let, rent 1000 paid up to 2024-05-20, balance 0, every meter priced
// (hot 12, cold 3, electricity 0.6, gas 4) with no loss, extra units or minimum.
inline void letHouse(db::Connection& c) {
  testdata::House h;
  h.id = 7;
  h.building = QStringLiteral("1");
  h.room = QStringLiteral("101");
  h.innerCode = QStringLiteral("N-101");
  h.rent = 1000;
  h.rentPaidTo = QDate(2024, 5, 20);
  h.order = 3;
  testdata::addHouse(c, h,
                     {{"expand10", true}, {"expand30", u("一区")}, {"z1", 12}, {"z2", 3}, {"z3", 0.6},
                      {"z4", 4}, {"rssh", 0}, {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0}});
}

// The current tenancy 31 of house 7 for client 21: monthly, settlement day 20, checked in on
// 2024-03-20 with readings hot 5, cold 100, electricity 1000, gas 0.
inline void tenant(db::Connection& c, qlonglong clientId = 21, const char* name = "张三", qlonglong tenancyId = 31) {
  testdata::Client cl;
  cl.name = u(name);
  cl.idNumber = QStringLiteral("110101199001011234");
  testdata::addClient(c, cl, {{"id", clientId}, {"sbsl1", 2}});
  testdata::Tenancy t;
  t.houseId = 7;
  t.houseCode = QStringLiteral("1#101");
  t.clientId = clientId;
  t.tenant = u(name);
  t.settleDay = 20;
  t.rent = 1000;
  t.start = QDate(2024, 3, 20);
  t.docNo = QStringLiteral("Rzd%1").arg(tenancyId, 7, 10, QLatin1Char('0'));
  testdata::addTenancy(c, t,
                       {{"id", tenancyId}, {"hth", "HT-31"}, {"jznum", 2}, {"tq_ts", 5},
                        {"enddate", "2025-03-19"}, {"cs_cb_date", "2024-03-20"}, {"rs", 5.0},
                        {"ls", 100.0}, {"df", 1000.0}, {"mq", 0.0}});
}

inline std::unique_ptr<db::Connection> houseWithTenant() {
  auto c = testdata::freshDb();
  letHouse(*c);
  tenant(*c);
  return c;
}

// An open bill of house 7 for May 2024: rent 1000, due `due`, monthly, settlement day 20, paid up
// to 2024-06-20 with its reading on 2024-05-20; numbered Sfd0000005 when it is the first bill,
// with the next numbers after. `more` is set after the bill was written.
inline qlonglong payableBill(db::Connection& c, double due, testdata::Values more = {}) {
  testdata::Bill b;
  b.houseId = 7;
  b.houseCode = QStringLiteral("1#101");
  b.month = QStringLiteral("202405");
  b.rent = 1000;
  b.total = due;
  b.paid = due;
  b.docNo = QStringLiteral("Sfd%1").arg(5 + c.scalar("select count(*) from cb").toInt(), 7, 10, QLatin1Char('0'));
  const qlonglong id = testdata::addBill(c, b,
                                         {{"jzlx", testdata::u("月交租")}, {"jfdate", 20}, {"zjyxq", "2024-06-20"},
                                          {"zjyxq_sd", "2024-06-20"}, {"cbdatetime", "2024-05-20"}, {"up_yskye", 0},
                                          {"fwzj_new", 0}, {"istrue", true}});
  for (const auto& [column, value] : more) update(c, "cb", id, column, value);
  return id;
}

// "新增抄表" of the monthly reading window on house 7 for the month (yyyymm) and the stay's payment
// type: the new row in `row` with the previous readings of the stay. Empty when started, else why not.
inline QString startReading(TDM& dm, db::Query& row, const QString& month, const QString& cycle = u("月交租")) {
  row.setConnection(dm.connection());
  row.open("select * from cb where id=0");
  row.insert();
  row.setValue("fw_id", 7);
  row.setValue("fw_code", "1#101");
  QString message;
  if (bill::StartMeterReading(*dm.connection(), bill::BillSettings::of(dm), row, "7", month, cycle, &message))
    return QString();
  return message.isEmpty() ? QStringLiteral("not started") : message;
}

// The paid-bill window's correction of the bill's amount paid, saved: lodgedesk recomputes the
// balance from it, lodgehome's operator types the balance as well. "" when saved, else why not.
inline QString correctAmountPaid(TDM& dm, db::Query& bills, double paid, double typedBalance) {
  bills.edit();
  bills.setValue("ssje", paid);
  if (bill::PaidBillRules::forProduct(dm.state.Product).recompute)
    bill::RecomputePaidBill(bills, false);
  else
    bills.setValue("yskye", typedBalance);
  return bill::SavePaidBill(dm, bills);
}

// A data module on the let house, the clock on 2024-05-18, an operator with the right to settle
// charges, and every dialog scripted.
// An operator's data module on the connection, as the bill tests take it.
inline void signIn(TDM& dm, std::unique_ptr<db::Connection> c, const QString& operatorName) {
  dm.AttachConnection(std::move(c));
  dm.state.OperatorName = operatorName;
  dm.state.CurrentFunctionTitle = u("房屋信息");
  dm.state.RightSettleCharges = true;
  dm.settings.MeterNames = {u("热水"), u("冷水"), u("电表"), u("燃气")};
}

class BillingDm : public ::testing::Test {
 public:
  BillingDm() {
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    signIn(dm, testdata::freshDb(), u("王五"));
    letHouse(conn());
    tenant(conn());
  }
  ~BillingDm() override { Clock::reset(); }

  db::Connection& conn() { return *dm.connection(); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
};

// Two operators, 王五 (a) and 赵六 (b), each with the data right on a connection of their own to
// one data file holding the let house and its tenant; today is 2024-05-18. What one window read
// stays as it was while the other operator writes.
class TwoOperators : public ::testing::Test {
 public:
  TwoOperators() {
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    letHouse(data());
    tenant(data());
    signIn(a, file.connect(), u("王五"));
    signIn(b, file.connect(), u("赵六"));
    for (TDM* dm : {&a, &b}) dm->state.RightDataOperation = true;
  }
  ~TwoOperators() override { Clock::reset(); }

  // The connection that built the rows, for reading what the operators left.
  db::Connection& data() { return file.setup(); }
  // Every column of the query's first row as the dataset shows it, joined by "/".
  QString one(const QString& sql) { return testdata::rowText(data(), sql); }
  qlonglong count(const QString& sql) { return data().scalar(sql).toLongLong(); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  testdata::SharedFile file;
  TDM a, b;
};

}  // namespace billrows
