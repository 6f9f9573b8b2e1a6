#pragma once
// The clerk's steps of a landlord's year on the engine, as the windows run them, for the road
// tests of both programs: the house window's hand-over, settling a house with its readings, the
// cashier on a bill and the check-out with its final readings.
#include <gtest/gtest.h>

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>

#include "common/engine/dm_api.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/clients/client_records.h"
#include "common/houses/ctr_baseinfo.h"
#include "common/houses/house_records.h"
#include "common/houses/u_df.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/db.h"
#include "platform/devices/id_card_reader.h"
#include "platform/devices/simulated_id_card_reader.h"
#include "platform/office/workbook.h"
#include "support/money_print.h"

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
  houses::HandOverHouse(dm.appState(), h);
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

// The tenant's card put on the simulated reader and read by the ID-card window: what it fills in
// (the birth from the ID number). Empty when the card could not be read.
inline clients::CardEntry readCard(devices::SimulatedIdCardReader& reader, const QString& name, const QString& address,
                                   const QString& idNumber) {
  devices::IdCardData card;
  card.name = name;
  card.sex = QStringLiteral("男");
  card.birth = idNumber.mid(6, 8);
  card.address = address;
  card.idNumber = idNumber;
  devices::IdCardData read;
  if (!reader.putCard(card) || !clients::ReadIdCard(devices::idCardReader(), &read)) return {};
  return clients::EntryOfCard(read);
}

// "中途补交费用" on the house: one fee item typed (its column and amount) and the money received.
inline extrafee::SaveResult takeExtraFee(DataModule& dm, const QString& house, const char* item, double amount,
                                         double received) {
  handOver(dm, house);
  db::Query row;
  extrafee::StartEntry(dm, row, Clock::now());
  extrafee::FillHouse(dm, row);
  row.setValue(item, amount);
  extrafee::ItemChanged(row);
  row.setValue("hj", received);
  extrafee::ReceivedChanged(row);
  return extrafee::Save(dm, row);
}

// "定房" on the house: the booker, phone and deposit typed, booked today. True when stored.
inline bool book(DataModule& dm, const QString& booker, const QString& phone, const QString& deposit,
                 const QString& house) {
  handOver(dm, house);
  BookingEntry b;
  b.booker = booker;
  b.phone = phone;
  b.deposit = deposit;
  b.date = Clock::today();
  b.houseId = dm.appState().CurHouseId;
  b.houseCode = house;
  b.houseBranch = dm.appState().CurHouseBranch;
  return SaveBooking(dm, b);
}

// The monthly reading window ("每月抄表"): a new row for the house picked, the month of its
// rent, the readings typed, saved. Returns the bill's id (0 when not saved).
inline qlonglong readSingle(DataModule& dm, const QString& house, int year, int month, double coldWater,
                            double electricity) {
  db::Connection& c = *dm.connection();
  db::Query bills(&c);
  bills.open(QStringLiteral("select * from cb where id=0"));
  bills.insert();  // "增加": today's reading
  bills.setValue("cb_year", QString::number(Clock::today().year()));
  bills.setValue("cb_month", QString::number(Clock::today().month()));
  bills.setValue("cbdatetime", Clock::today());
  handOver(dm, house);  // the house picker
  const AppState& st = dm.appState();
  const QString id = st.CurHouseId;
  bills.setValue("fw_id", id.toLongLong());
  bills.setValue("fwcode", st.CurHouseInnerCode);
  bills.setValue("fw_code", st.CurHouseCode);
  bills.setValue("glc", st.CurHouseBranch);
  bills.setValue("zsb", st.CurHouseWaterMeter);
  bills.setValue("zdb", st.CurHouseElecMeter);
  QString cycle, message;
  dm.PaymentCycleOf(QStringLiteral(" where istrue=true and fw_id=") + id, cycle);
  EXPECT_TRUE(bill::StartMeterReading(c, bill::BillSettings::of(dm), bills, id,
                                      QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0')), cycle,
                                      &message))
      << message.toStdString();
  bills.setValue("ls", coldWater);
  bills.setValue("df", electricity);
  const reading::SaveOutcome o = reading::SaveReading(dm, bills, true, QString::number(year), QString::number(month));
  EXPECT_TRUE(o.posted) << o.message.toStdString();
  return o.posted ? bills.asInt("id") : 0;
}

// "批量抄表" through a workbook: the listed houses exported to `dir`/readings.xlsx, this month's
// cold-water and electricity readings (by house code) typed into the sheet as the landlord does,
// the filled workbook imported. The list must hold `listed` houses.
inline reading::ImportResult readThroughWorkbook(DataModule& dm, const QString& dir, int listed,
                                                 const QMap<QString, std::pair<double, double>>& readings) {
  db::Connection& c = *dm.connection();
  const std::array<QString, 4>& names = dm.appSettings().MeterNames;
  const QString sheet = dir + QStringLiteral("/readings.xlsx");
  QString error;
  reading::ImportResult failed;
  if (!reading::ExportReadingSheet(c, sheet, names, &error)) {
    failed.message = error;
    return failed;
  }
  QList<office::Sheet> sheets;
  if (!office::readWorkbook(sheet, &sheets, &error)) {
    failed.message = error;
    return failed;
  }
  QList<QVariantList> rows = sheets.first().rows;
  const QStringList headers = reading::ReadingSheetHeaders(names);
  const qsizetype codeColumn = headers.indexOf(QStringLiteral("房号"));
  const qsizetype coldColumn = headers.indexOf(names[1] + QStringLiteral("现刻度"));
  const qsizetype elecColumn = headers.indexOf(names[2] + QStringLiteral("现刻度"));
  EXPECT_GE(coldColumn, 0);
  EXPECT_GE(elecColumn, 0);
  EXPECT_EQ(rows.size(), listed + 1);  // the captions and the houses
  if (coldColumn < 0 || elecColumn < 0 || rows.isEmpty()) return failed;
  rows.removeFirst();
  for (QVariantList& row : rows) {
    const auto typed = readings.constFind(row[codeColumn].toString());
    if (typed == readings.constEnd()) continue;
    row[coldColumn] = typed->first;
    row[elecColumn] = typed->second;
  }
  const QString filled = dir + QStringLiteral("/readings-filled.xlsx");
  if (!office::writeXlsx(filled, headers, rows, &error)) {
    failed.message = error;
    return failed;
  }
  return reading::ImportReadingSheet(c, filled);
}

}  // namespace roadsteps
