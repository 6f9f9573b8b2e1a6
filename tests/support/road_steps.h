#pragma once
// The clerk's steps of a landlord's year on the engine, as the windows run them, for the road
// tests of both programs: the house window's hand-over, settling a house with its readings, the
// cashier on a bill and the check-out with its final readings.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>

#include "common/engine/dm_api.h"
#include "lodgedesk/billing/checkout.h"
#include "lodgedesk/billing/payment.h"
#include "lodgedesk/billing/settle.h"
#include "lodgedesk/houses/ctr_baseinfo.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/db.h"

inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toText().toStdString(); }
QT_BEGIN_NAMESPACE
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
QT_END_NAMESPACE

namespace roadsteps {

inline Money yuan(double y) { return Money::fromYuan(y); }

// The base-data editor's form as the record controller switches it.
struct EditorForm : BaseEditForm {
  void ToggleEditControls(bool) override {}
  void FocusControl(QObject*) override {}
};

inline QString houseId(DataModule& dm, const QString& code) {
  return dm.connection()->scalar(QStringLiteral("select id from baseinfo where flag=4 and code=") + db::quote(code))
      .toString();
}

// The house window hands the selected house over to the window it opens.
inline void handOver(DataModule& dm, const QString& house) {
  db::Query h(dm.connection());
  h.open(QStringLiteral("select * from baseinfo where flag=4 and code=") + db::quote(house));
  AppState& st = dm.appState();
  st.CurHouseId = h.asString("id");
  st.CurHouseCode = h.asString("code");
  st.CurHouseInnerCode = h.asString("dxze");
  st.CurHouseBranch = h.asString("expand30");
  st.CurHouseBalance = h.asString("yskye");
  st.CurHouseWaterMeter = h.asString("expand6");
  st.CurHouseElecMeter = h.asString("zdb");
  st.CurHouseRentValidUntil = h.asDateTime("zjyxq");
}

// "结算租金水电及收费" on the house: the bill of the month its rent runs to, with the cold-water
// and electricity readings typed into the reading entry.
inline bill::SettleResult settle(DataModule& dm, const QString& house, double coldWater, double electricity) {
  db::Query& bills = *dm.dataset(QStringLiteral("cdsCb"));
  const QString id = houseId(dm, house);
  const bill::SettleStart s = bill::StartSettle(dm, bills, id);
  EXPECT_EQ(s.next, bill::SettleStart::Next::EnterReadings) << s.message.toStdString();
  if (s.next != bill::SettleStart::Next::EnterReadings) return {};
  bills.setValue("ls", coldWater);
  bills.setValue("df", electricity);
  return bill::FinishSettle(dm, bills, id, s.month);
}

// The cashier's dialog on an open bill: the amount typed, paid today (by the way given, if any).
inline bill::PaymentResult pay(DataModule& dm, qlonglong billId, Money paid, const QVariant& payWay = {}) {
  db::Query bills(dm.connection());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(billId));
  const Money due = bills.asMoney("ssje");
  bills.edit();
  bills.setValue("ssje", paid.toYuan());
  bills.setValue("cldate", Clock::today());
  if (payWay.isValid()) bills.setValue("sflx_type", payWay);
  return bill::ConfirmPayment(dm, bills, due);
}

// "退房" on the house: the reading dialog with the final cold-water and electricity readings,
// then the check-out record with the rent still owed typed in, saved. The record stays in
// `record`; the result says whether it was posted.
inline checkout::Result checkOut(DataModule& dm, db::Query& record, const QString& house, const char* coldWater,
                                 const char* electricity, double rentOwed,
                                 const checkout::CheckoutPolicy& policy = checkout::CheckoutPolicy()) {
  handOver(dm, house);
  checkout::ResetReadings(dm.appState());
  const checkout::Proposal p = checkout::ProposeReadings(*dm.connection(), dm.appState().CurHouseId);
  EXPECT_TRUE(p.ok) << p.message.toStdString();
  const std::array<QString, 4> finals{p.previous[0], QString::fromLatin1(coldWater), QString::fromLatin1(electricity),
                                      p.previous[3]};
  const checkout::MeterResult mr = checkout::ConfirmReadings(dm, p, p.previous, finals);
  EXPECT_TRUE(mr.ok) << mr.message.toStdString();
  QString message;
  if (!checkout::StartCheckout(dm, record, &message, policy)) {
    ADD_FAILURE() << message.toStdString();
    return {};
  }
  record.setValue("thfz", rentOwed);
  checkout::RecomputeRefund(record, false, false);
  const checkout::Result r = checkout::FinishCheckout(dm, record, policy);
  EXPECT_EQ(r.status, checkout::Result::Status::Posted) << r.message.toStdString();
  return r;
}

}  // namespace roadsteps
