// The less-travelled charges: the late fee of an open bill, extra fees of any item, and the shared
// meters' allocation, each called as its window calls it.
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/billing/readings/shared_meters.h"
#include "common/engine/dm_api.h"
#include "lodgehome/windows/parking_fee.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::lateFee(const Command& c) {
  // The payment window's 单个计算滞纳金 on the bill its list stands on.
  // Now and then the settings window switched the late fee on first where the file charges none.
  if (c.d % 3 == 0 && dm_->appSettings().RentLateFeeRate.trimmed().isEmpty())
    for (DataModule* module : {dm_.get(), dm2_.get()}) {
      Settings& s = module->appSettings();
      s.RentLateFeeRate = QStringLiteral("0.003");
      s.FeeLateFeeRate = QStringLiteral("0.004");
      s.RentLateGraceDays = QStringLiteral("3");
      s.FeeLateGraceDays = QStringLiteral("2");
    }
  // One time in five on a bill whose late fee was computed before: the fee is worked out afresh,
  // never on top of the one it holds. Else every other time on a bill that carries a shared
  // meter's share, when one does; else most times on a bill read more than ten days ago, which is
  // past every grace and bears a fee.
  qlonglong id =
      c.b % 5 == 4 ? pick(QStringLiteral("select id from cb where isover=false and coalesce(znj,0)<>0 order by id"), c.a) : 0;
  if (!id && c.b % 2) id = pick(QStringLiteral("select id from cb where isover=false and (coalesce(ft_sf,0)<>0 or "
                                               "coalesce(ft_df,0)<>0) order by id"),
                                c.a);
  if (!id && c.b % 3) {
    QList<qlonglong> overdue;
    db::Query open(&conn());
    open.open(QStringLiteral("select id,cbdatetime from cb where isover=false order by id"));
    for (open.first(); !open.eof(); open.next())
      if (open.asDate("cbdatetime").isValid() && open.asDate("cbdatetime").daysTo(today_) > 10)
        overdue << open.value(0).toLongLong();
    id = choose(overdue, QStringLiteral("cb"), c.a);
  }
  if (!id) id = pick(QStringLiteral("select id from cb where isover=false order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill"));
  // Mostly the cashier comes to the bill only once both graces have run out: days pass first, so
  // the fee is above 0 where the file charges one (not in the other operator's window).
  if (!runningOther_ && c.d % 4 != 3) {
    const int past = daysPastGrace(id);
    if (past < 1) passDaysTo(today_.addDays(1 - past + (c.d / 4) % 9), c);
  }
  if (std::optional<Outcome> o = computeLateFee(id)) return *o;
  // Now and then 单个计算滞纳金 is clicked again: worked out afresh on the bill that holds the fee,
  // never on top of it.
  if ((c.d >> 6) % 2)
    if (std::optional<Outcome> o = computeLateFee(id)) return *o;
  db::Query bills(&conn());
  bills.open(QStringLiteral("select znj,ysje from cb where id=%1").arg(id));
  return done(QStringLiteral("late fee of bill %1: %2, due %3")
                  .arg(id)
                  .arg(bills.asMoney("znj").toText(), bills.asMoney("ysje").toText()));
}

std::optional<Outcome> World::computeLateFee(qlonglong id) {
  // The window's button asks for the data right before it works anything out.
  if (!dm_->appState().RightDataOperation) return refused(kNoDataRightMessage);
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  beforeSave();
  // Only the stale-row refusal is one the window shows; any other database error is a fault.
  try {
    bill::ComputeLateFee(bills, today_, dm_->appSettings());
  } catch (const db::RowChanged& e) {
    return refused(e.message());
  }
  checkLateFee(id);
  return std::nullopt;
}

int World::daysPastGrace(qlonglong id) {
  const Settings& s = dm_->appSettings();
  const int grace = std::max({0, s.RentLateGraceDays.trimmed().toInt(), s.FeeLateGraceDays.trimmed().toInt()});
  const QDate read = conn().scalar(QStringLiteral("select cbdatetime from cb where id=%1").arg(id)).toDate();
  return read.isValid() ? static_cast<int>(read.daysTo(today_)) - grace : 0;
}

qlonglong World::startExtraFee(int choice, db::Query& row) {
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), choice);
  if (!house) return 0;
  handOver(house);
  extrafee::StartEntry(*dm_, row, Clock::now());
  extrafee::FillHouse(*dm_, row);
  return house;
}

Outcome World::extraFeeItems(const Command& c) {
  db::Query row;
  const qlonglong house = startExtraFee(c.a, row);
  if (!house) return nothing(QStringLiteral("no let house"));
  // One to three items of the program's own, each left in turn; an item may be a refund (negative).
  const QStringList items = extrafee::ItemColumns(program_ == Program::Home ? ProductKind::Home : ProductKind::Desk);
  QStringList what;
  const int n = 1 + c.b % 3;
  for (int k = 0; k < n; ++k) {
    const QString item = items[(c.b / 3 + 5 * k) % items.size()];
    const int units = (c.d >> (4 * k)) % 16;
    const double amount = units == 15 ? -50.0 : 20.0 * (1 + units);
    row.setValue(item, row.asFloat(item) + amount);
    extrafee::ItemChanged(row);
    what << QStringLiteral("%1 %2").arg(item).arg(amount);
  }
  row.setValue("hj", received(extrafee::Owed(row), c.c).toYuan());
  extrafee::ReceivedChanged(row);
  beforeSave();
  const Held held = holdRow(QStringLiteral("bfy"), row);
  const extrafee::SaveResult r = extrafee::Save(*dm_, row);
  checkStoredAsHeld(QStringLiteral("a new extra fee"), held, r.posted, {});
  if (!r.posted) return refused(r.message);
  checkFeeRegisterOrder();
  return done(QStringLiteral("extra fee on house %1: %2, received %3")
                  .arg(house)
                  .arg(what.join(QStringLiteral(", ")), row.asMoney("hj").toText()));
}

Outcome World::sharedMeter(const Command& c) {
  const shared::MeterKind kind = c.b % 2 ? shared::MeterKind::Electricity : shared::MeterKind::Water;
  const QString meter = kind == shared::MeterKind::Water ? QStringLiteral("W%1") : QStringLiteral("E%1");
  QStringList meters = shared::MeterNumbers(conn(), kind);
  checkMeterList(kind == shared::MeterKind::Water, meters);
  // The quick setting puts a building's houses on one meter: the first time, or now and then again.
  // The first time the landlord now and then goes on to allocate the meter just set.
  QString setting;
  if (meters.isEmpty() || c.a % 8 == 0) {
    QString building = c.c % 2 ? QStringLiteral("B") : QStringLiteral("A");
    // Going on to allocate, the building of a house with an open bill.
    const QString billed = conn()
                               .scalar(QStringLiteral("select top 1 b.expand7 from cb a,baseinfo b where a.isover=false and "
                                                      "a.istrue=true and b.id=a.fw_id order by a.id"))
                               .toString();
    const bool goOn = meters.isEmpty() && (c.d >> 15) && !c.twoOperators;
    if (goOn && !billed.isEmpty()) building = billed;
    const QString number = meter.arg(c.c % 2 + 1);
    const char* column = kind == shared::MeterKind::Water ? "ft_sb" : "ft_db";
    const std::map<qlonglong, QString> metersBefore = houseMeters(column);
    const QString r = shared::QuickSet(*dm_, kind, building, number);
    if (!r.isEmpty()) return refused(r);
    checkQuickSet(column, building, number, metersBefore);
    setting = QStringLiteral("building %1 on meter %2").arg(building, number);
    // Not with another operator's command before the save: the setting is a save of its own.
    if (!goOn) return done(setting);
    meters = {number};
    setting += QStringLiteral("; ");
  }
  // The allocation window: a meter, a month (this one or the one before) and the amount.
  QString number = meters[c.a % meters.size()];
  // The month of an open bill of a house on the meter most of the time, else this one or the one before.
  QString month = conn()
                      .scalar(QStringLiteral("select min(thismonth) from cb where isover=false and istrue=true and fw_code in "
                                             "(select code from baseinfo where flag=4 and %1=%2)")
                                  .arg(QLatin1String(kind == shared::MeterKind::Water ? "ft_sb" : "ft_db"), db::quote(number)))
                      .toString();
  if (month.isEmpty() || c.c % 3 == 0) month = today_.addMonths(-(c.c % 2)).toString(QStringLiteral("yyyyMM"));
  // Most often where most open bills share the meter, so that a split weighs them.
  if (c.c % 3 && c.a % 4) pickBusiestMeter(kind == shared::MeterKind::Water, meters, &number, &month);
  const QString amount = QString::number(10 + (c.d % 500) + (c.d % 97) / 100.0, 'f', 2);
  const bool equal = (c.b / 2) % 2;
  const shared::Allocation plan = shared::PlanAllocation(*dm_, kind, number, month, amount, equal);
  if (!plan.ok()) checkAllocationRefusal(kind == shared::MeterKind::Water, number, month, plan.message);
  if (!plan.ok()) checkAllocationReason(kind == shared::MeterKind::Water, number, amount, plan.message);
  // The meter set is kept when its allocation is refused.
  if (!plan.ok() && !setting.isEmpty()) return done(setting + plan.message);
  if (!plan.ok()) return refused(plan.message);
  checkUnplaced(plan, kind == shared::MeterKind::Water, number, month);
  beforeSave();
  try {
    const AllocationBills before = readAllocationBills(kind == shared::MeterKind::Water, number, month);
    const int bills = shared::ApplyAllocation(*dm_, kind, number, month, plan);
    checkAllocation(before, kind == shared::MeterKind::Water, number, month, plan.amount, equal);
    // The cashier then works out the late fee of a bill the share went to: the share stays owed
    // and bears no fee.
    const qlonglong sharedBill = conn()
                                 .scalar(QStringLiteral("select top 1 id from cb where isover=false and thismonth=%1 and "
                                                        "coalesce(%2,0)<>0 order by id")
                                             .arg(db::quote(month), QLatin1String(kind == shared::MeterKind::Water ? "ft_sf" : "ft_df")))
                                 .toLongLong();
    if (sharedBill && !runningOther_)
      if (std::optional<Outcome> o = computeLateFee(sharedBill)) return *o;
    return done(setting + QStringLiteral("meter %1 of %2: %3 over %4 bills%5")
                    .arg(number, month, plan.amount.toText())
                    .arg(bills)
                    .arg(equal ? QStringLiteral(", equally") : QString()));
  } catch (const db::RowChanged& e) {
    // The meter set is kept; its allocation, refused as stale, is checked as any refusal is.
    if (!setting.isEmpty()) checkNotStaleAlone(refused(e.message()), &otherViolations_);
    if (!setting.isEmpty()) return done(setting + e.message());
    return refused(e.message());
  }
}

Outcome World::parkingFee(const Command& c) {
  // lodgehome's parking-fee window: a space from the picker, the amount typed, saved.
  if (program_ != Program::Home) return nothing(QStringLiteral("no parking fees in lodgedesk"));
  const qlonglong space = pick(QStringLiteral("select id from fw_cw order by id"), c.a);
  if (!space) return nothing(QStringLiteral("no parking space"));
  db::Query spaces(&conn());
  spaces.open(QStringLiteral("select code,zkhname from fw_cw where id=%1").arg(space));
  AppState& state = dm_->appState();
  state.CurSpaceId = QString::number(space);
  state.CurSpaceCode = spaces.asString("code");
  state.CurSpaceTenant = spaces.asString("zkhname");
  db::Query rows(&conn());
  rows.open(QStringLiteral("select * from cw_sf where id=0"));
  parkingfee::StartEntry(rows, today_);
  checkParkingEntry(rows, QString(), QString());
  // Now and then an amount is typed before the space is picked: picking it starts the amount afresh.
  if (c.c % 3 == 0) rows.setValue("hj", 20.0);
  if (!parkingfee::TakeSpace(state, rows)) return refused(QStringLiteral("no space taken"));
  checkParkingEntry(rows, spaces.asString("code"), spaces.asString("zkhname"));
  const double amount = 50.0 * (1 + c.b % 6);
  rows.setValue("hj", amount);
  // Now and then a fee received some days before is entered today, its day typed.
  const QDate day = c.d % 3 == 1 ? today_.addDays(-(1 + c.d / 3 % 20)) : today_;
  if (day != today_) rows.setValue("expand9", day);
  beforeSave();
  const Held held = holdRow(QStringLiteral("cw_sf"), rows);
  const QString r = parkingfee::Save(*dm_, rows);
  // The fee names the space's tenant as stored at the save (another operator may let it meanwhile).
  checkStoredAsHeld(QStringLiteral("a new parking fee"), held, r.isEmpty(), {"zkhname"});
  checkParkingFeeSaved(space, day, r);
  checkParkingRegisterOrder();
  if (!r.isEmpty()) return refused(r);
  return done(QStringLiteral("parking fee of space %1: %2").arg(spaces.asString("code")).arg(amount));
}

qlonglong World::openParkingFee(int choice, db::Query& rows) {
  if (program_ != Program::Home) return 0;
  const qlonglong id = pick(QStringLiteral("select id from cw_sf order by id"), choice);
  if (id) rows.open(parkingfee::ReceiptSql(id));
  return id;
}

Outcome World::correctParkingFee(const Command& c) {
  // The window's list stands on a fee; the landlord types a new amount received, now and then a
  // new date (a day or a month back), and saves.
  db::Query rows(&conn());
  const qlonglong id = openParkingFee(c.a, rows);
  if (!id) return nothing(QStringLiteral("no parking fee"));
  if (!reviewLockLets(rows)) return refused(operator_.last);
  rows.edit();
  const Money amount = Money::fromYuan(10 * (c.b % 40));
  rows.setValue("hj", amount.toYuan());
  QString what = QStringLiteral("received %1").arg(amount.toText());
  if (const int back = c.c % 4; back > 0) {
    const QDate day = rows.asDate("expand9").addDays(back == 3 ? -31 : -back);
    rows.setValue("expand9", day);
    what += QStringLiteral(" on ") + day.toString(Qt::ISODate);
  }
  beforeSave();
  const Held held = holdRow(QStringLiteral("cw_sf"), rows);
  const QString r = parkingfee::Save(*dm_, rows);
  checkStoredAsHeld(QStringLiteral("a parking fee's correction"), held, r.isEmpty(), {"dxze"});
  checkParkingRegisterOrder();
  if (!r.isEmpty()) return refused(r);
  return done(QStringLiteral("parking fee %1 corrected: ").arg(id) + what);
}

Outcome World::deleteParkingFee(const Command& c) {
  db::Query rows(&conn());
  const qlonglong id = openParkingFee(c.a, rows);
  if (!id) return nothing(QStringLiteral("no parking fee"));
  QString message;
  beforeSave();
  const Held held = holdRow(QStringLiteral("cw_sf"), rows);
  const bool deleted = parkingfee::Delete(*dm_, rows, &message);
  checkDeletedAlone(QStringLiteral("a parking fee's deletion"), held, deleted);
  if (!deleted) return refused(message);
  return done(QStringLiteral("parking fee %1 deleted").arg(id));
}

}  // namespace sim
