#include "common/billing/payment/settle.h"

#include <algorithm>
#include <array>

#include "common/billing/bills/bill_corrections.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
#include "common/engine/snapshot.h"
#include "platform/core/clock.h"
#include "platform/db/date_text.h"
#include "platform/db/db.h"

namespace bill {

namespace {

const QString kEmptyBills = QStringLiteral("select * from cb where id=-1");

// Where a rent period after `paidTo` starts: the day after (lodgehome: for month-end settlement
// only, its other periods start on the settlement day itself).
QDate RentPeriodStart(const QDate& paidTo, bool home, int settleDay) {
  return !home || settleDay == 0 ? paidTo.addDays(1) : paidTo;
}

// The month's bill of the house's current stay, open or paid: a former stay's bill of the same
// month (its stay ended by a check-out or a room change) is not this stay's.
bool billExists(db::Connection& c, const QString& month, const QString& houseId, const db::Query& tenancy) {
  if (!tenancy.isOpen() || tenancy.isEmpty()) return false;
  return StayHasBillOfMonth(c, houseId, tenancy.asString(QStringLiteral("hth")),
                            tenancy.asString(QStringLiteral("zkhname")), month);
}

QDate dayOf(const QDate& d, int days) { return d.isValid() ? d.addDays(days) : d; }

QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// While one lives, the dataset's posts leave the row as written instead of reading it back.
class PostWithoutReadBack {
 public:
  explicit PostWithoutReadBack(db::Query& q) : q_(q) { q_.setReadBackOnPost(false); }
  ~PostWithoutReadBack() { q_.setReadBackOnPost(true); }
  PostWithoutReadBack(const PostWithoutReadBack&) = delete;
  PostWithoutReadBack& operator=(const PostWithoutReadBack&) = delete;

 private:
  db::Query& q_;
};

}  // namespace

QDate BillRentValidUntil(ValidityRule rule, const QDate& houseDate, const QDate& nextDue, const QString& month) {
  const auto later = [](const QDate& a, const QDate& b) { return a.isValid() && (!b.isValid() || a > b) ? a : b; };
  if (rule == ValidityRule::LaterOfBoth) return later(nextDue, houseDate);
  const QString houseMonth = db::datetext::yearMonthText(houseDate);
  if (houseMonth > month) return houseDate;
  // A cycle without a next due date ("按天交租") keeps the house's date: a bill never goes
  // without its paid-up-to date.
  if (!nextDue.isValid()) return houseDate;
  if (houseMonth < month || rule == ValidityRule::BatchReading) return nextDue;
  return later(nextDue, houseDate);
}

QDate ReadingDateOfMonth(const QString& month, int settleDay) {
  int year = 0, monthNumber = 0;
  SplitMonth(month, year, monthNumber);
  const QDate first(year, monthNumber, 1);
  if (!first.isValid()) return {};
  const int last = first.daysInMonth();
  return QDate(year, monthNumber, settleDay <= 0 ? last : std::min(settleDay, last));
}

QString FirstMonthReadFrom(const QDate& earliest, int settleDay) {
  if (!earliest.isValid()) return {};
  const QString month = earliest.toString(QStringLiteral("yyyyMM"));
  if (ReadingDateOfMonth(month, settleDay) >= earliest) return month;
  return earliest.addMonths(1).toString(QStringLiteral("yyyyMM"));
}

QString ReadableMonthOf(db::Connection& c, const QString& houseId, const QString& proposed) {
  if (!db::isNumber(houseId.trimmed())) return proposed;
  db::Query stay(&c);
  stay.open(QStringLiteral("select id,startdate,jfdate from client_into where istrue=true and fw_id=") + houseId.trimmed());
  if (stay.isEmpty()) return proposed;
  const int settleDay = static_cast<int>(stay.asInt(QStringLiteral("jfdate")));
  QString month = std::max(proposed, FirstMonthReadFrom(stay.asDate(QStringLiteral("startdate")), settleDay));
  // The stay's last reading: a bill of the house that counts to it.
  db::Query bills(&c);
  bills.open(QStringLiteral("select top 1 cbdatetime from cb where istrue=true and fw_id=") + houseId.trimmed() +
             QStringLiteral(" order by cbdatetime desc"));
  const QDate last = bills.isEmpty() ? QDate() : bills.asDate(QStringLiteral("cbdatetime"));
  // A month is read once: the next reading falls after the last one.
  if (last.isValid()) month = std::max(month, FirstMonthReadFrom(last.addDays(1), settleDay));
  return month;
}

void SetBillPeriods(db::Query& row, int reminderDays, const QDate& houseRentValidUntil, const QString& month,
                    const QString& operatorName, ValidityRule rule, bool home) {
  int year = 0, monthNumber = 0;
  SplitMonth(month, year, monthNumber);
  const int monthLength = QDate(year, monthNumber, 1).daysInMonth();
  row.setValue(QStringLiteral("iscb"), true);
  row.setValue(QStringLiteral("istrue"), true);

  const bool inserting = row.state() == db::Query::State::Insert;
  const QDate previousReading = row.asDate(QStringLiteral("up_cbdatetime"));
  const int settleDay = static_cast<int>(row.asInt(QStringLiteral("jfdate")));
  // The batch road makes new rows only; the others tell a first save by the reading operator.
  const bool firstReading =
      rule == ValidityRule::BatchReading || row.asString(QStringLiteral("oprman_cb")).isEmpty();
  // lodgedesk starts a new bill's periods the day after the previous ones ended; lodgehome moves
  // the rent period's start only for month-end settlement (from the last day to the first).
  if (inserting && !home) {
    row.setValue(QStringLiteral("cb_update"), dateValue(dayOf(row.asDate(QStringLiteral("cb_update")), 1)));
    row.setValue(QStringLiteral("up_cbdatetime"), dateValue(dayOf(row.asDate(QStringLiteral("up_cbdatetime")), 1)));
  } else if (home && settleDay == 0 && firstReading) {
    row.setValue(QStringLiteral("cb_update"), dateValue(dayOf(row.asDate(QStringLiteral("cb_update")), 1)));
  }
  int day = settleDay;
  if (settleDay == 0 && firstReading) {
    const QDate next = row.asDate(QStringLiteral("cb_thisdate"));
    if (next.isValid())
      row.setValue(QStringLiteral("cb_thisdate"), QDate(next.year(), next.month(), next.daysInMonth()));
    day = monthLength;
  }
  if (settleDay == 1 && firstReading && rule != ValidityRule::BatchReading)
    row.setValue(QStringLiteral("cb_thisdate"), dateValue(dayOf(row.asDate(QStringLiteral("cb_thisdate")), -1)));
  if (day != 0) row.setValue(QStringLiteral("jfdate1"), day);

  // A settlement day beyond the month's length reads on its last day.
  const int readingDay = std::clamp(static_cast<int>(row.asInt(QStringLiteral("jfdate1"))), 1, monthLength);
  const QDate readingDate(year, monthNumber, readingDay);
  // A new reading cannot lie before the stay began or before the reading it follows: its periods
  // would run backwards.
  if (inserting) {
    const QDate start = row.asDate(QStringLiteral("zfdate"));
    const QString day = db::datetext::dateText(readingDate);
    // The refusal names the first month that can be read.
    auto firstMonth = [&](const QDate& earliest) {
      const QString m = FirstMonthReadFrom(earliest, settleDay);
      return m.left(4) + QLatin1Char('-') + m.mid(4, 2);
    };
    if (start.isValid() && readingDate < start)
      throw Refusal(QStringLiteral("抄表日期%1早于入住开始日期%2，请选择%3或以后的抄表月份!")
                        .arg(day, start.toString(QStringLiteral("yyyy-MM-dd")), firstMonth(start)));
    if (previousReading.isValid() && readingDate < previousReading)
      throw Refusal(QStringLiteral("抄表日期%1早于上次抄表日期%2，请选择%3或以后的抄表月份!")
                        .arg(day, previousReading.toString(QStringLiteral("yyyy-MM-dd")), firstMonth(previousReading.addDays(1))));
  }
  row.setValue(QStringLiteral("jfdate1"), readingDay);
  row.setValue(QStringLiteral("cbdatetime"), readingDate);
  row.setValue(QStringLiteral("thismonth"), month);
  row.setValue(QStringLiteral("oprman_cb"), operatorName);
  if (row.isNull(QStringLiteral("cldate"))) row.setValue(QStringLiteral("cldate"), Clock::today());

  const QString cycle = row.asString(QStringLiteral("jzlx"));
  const QString settleText = QString::number(settleDay);
  const QDate next = NextRentValidityDate(cycle, settleText, readingDate);
  QDate paidTo = BillRentValidUntil(rule, houseRentValidUntil, next, month);
  // lodgehome's bill that charges a period's rent while the house (or an earlier open bill) is paid
  // beyond its month buys the whole period after that date: a period from the reading day would
  // end short of it, or a settlement day moved since by a day past it, and charge a period's rent
  // for a day.
  if (home && !row.asMoney(QStringLiteral("fwzj")).isZero() && !IsUnsetRentDate(houseRentValidUntil) &&
      paidTo.isValid()) {
    const QDate after = NextRentValidityDate(cycle, settleText, houseRentValidUntil);
    if (after.isValid() && paidTo < after) {
      paidTo = after;
      row.setValue(QStringLiteral("cb_update"), dateValue(RentPeriodStart(houseRentValidUntil, home, settleDay)));
      row.setValue(QStringLiteral("cb_thisdate"), dateValue(paidTo));
    }
  }
  if (!paidTo.isValid())
    throw Refusal(QStringLiteral("房屋的租金有效期没有设置，账单没有租金有效期，不能保存！请先设置房屋的租金有效期。"));
  row.setValue(QStringLiteral("zjyxq"), paidTo);
  // The notice asks for the bill by the next settlement day less the reminder days, whatever
  // period the bill pays for: its charges count from the reading. lodgehome keeps no charge
  // validity on its bills.
  const QDate settle = rent::DueDateFromText(rent::NextSettleDate(cycle, settleText, readingDate));
  if (!home) row.setValue(QStringLiteral("zjyxq_sd"), dateValue(settle));
  row.setValue(QStringLiteral("zjyxq_ys"), dateValue(dayOf(settle, -reminderDays)));
}

void RedoTotalWithStepRent(Tclass_ctr_CB& ctr, db::Query& row, const QString& houseId, const QString& month,
                           const HouseAndTenancy& loaded) {
  const BillSettings& bs = ctr.settings();
  const QString cycle = row.asString(QStringLiteral("jzlx"));
  // The bill's rent runs from where the house is paid up to (its earlier open bills counted) to the
  // bill's paid-up-to date.
  const QDate from = ctr.PaidUntil;
  const QDate to = row.asDate(QStringLiteral("zjyxq"));
  const bool periodic = rent::PaymentTypeMonths(cycle) > 0;
  // A house whose date was never set has no month its rent falls due in: such a bill would move
  // the date a period on for no rent.
  if (periodic && IsUnsetRentDate(from) && !ctr.RentDue)
    throw Refusal(UnsetRentDateMessage(row.asString(QStringLiteral("fw_code"))));
  const Money monthly = row.asMoney(QStringLiteral("fwzj_new"));
  if (cycle == rent::DailyPaymentType()) {
    ChargeDaysMoved(row, bs, from, to);
    return;
  }
  if (bs.useRentIncrease) {
    const Money rent = ctr.RentForMonthStepped(loaded, row, houseId, month, cycle);
    row.setValue(QStringLiteral("fwzj"), rent.toYuan());
  }
  // Daily rent has no period of months, and a house whose date was never set no start: both keep
  // their rent.
  const bool byMonths = periodic && !IsUnsetRentDate(from) && to.isValid();
  // Rent paid beyond the bill's month: the bill does not move the date on, so it charges no rent.
  // lodgehome charges rent by its own rule: in the paid-up-to month, or on every bill.
  const bool rentForNothing = !bs.home && byMonths && to <= from && !row.asMoney(QStringLiteral("fwzj")).isZero();
  if (rentForNothing) row.setValue(QStringLiteral("fwzj"), 0.0);
  // A bill moves the date only over rent it charges: months beyond the period its rent covers (a
  // month left without a bill, a reading after the paid-up-to month) are charged too, every month
  // at the rent in force on its first day with its fees, and its rent period starts where the
  // house was paid to. A period shorter than the cycle (an earlier open bill charged its first
  // months) charges only the months it moves over.
  const int moved = byMonths ? rent::MonthsMoved(from, to) : 0;
  const int uncovered = moved - (ctr.RentDue ? CycleMonthsOf(cycle, bs) : 0);
  const bool byMonthsMoved = moved > 0 && uncovered != 0;
  if (byMonthsMoved) {
    std::optional<rent::IncreaseSchedule> steps;
    if (bs.useRentIncrease) steps = rent::LoadIncreaseSchedule(*row.connection(), houseId);
    const MonthsRent charged = RentOfMonthsMoved(steps ? &*steps : nullptr, monthly, from, to,
                                                 rent::SettleDayNumber(row.asString(QStringLiteral("jfdate"))));
    row.setValue(QStringLiteral("fwzj"), charged.rent.toYuan());
    // A step in force by the period's end is the house's rent after it, charged or not yet.
    if (charged.stepped || charged.renewalRent != monthly)
      row.setValue(QStringLiteral("fwzj_new"), charged.renewalRent.toYuan());
    if (charged.split) rent::WriteSplitRecord(row, *charged.split);
    row.setValue(QStringLiteral("cb_update"),
                 RentPeriodStart(from, bs.home, static_cast<int>(row.asInt(QStringLiteral("jfdate")))));
    ctr.FeesOverMonths(loaded, row, month, moved);
  }
  if (bs.useRentIncrease || rentForNothing || byMonthsMoved) {
    const Money total = BillTotal(ChargesOfRow(row), bs.roundToYuan);
    row.setValue(QStringLiteral("zj"), total.toYuan());
    row.setValue(QStringLiteral("ysje"), total.toYuan());
    row.setValue(QStringLiteral("ssje"), total.toYuan());
  }
  // The capitals follow the final total.
  row.setValue(QStringLiteral("dxze"),
               bill::Capitals(row.asMoney(QStringLiteral("ssje"))));
}

QString UnsetRentDateMessage(const QString& houseCode) {
  return houseCode +
         QStringLiteral("房号的租金有效期没有设置，不能确定结算月份！请先用“房屋信息强行变更”设置租金有效期。");
}

void ChargeDaysMoved(db::Query& row, const BillSettings& bs, const QDate& from, const QDate& to) {
  const Money daily = row.asMoney(QStringLiteral("fwzj_new"));
  const qint64 days = !IsUnsetRentDate(from) && to.isValid() && to > from ? from.daysTo(to) : 0;
  row.setValue(QStringLiteral("fwzj"), (daily * static_cast<std::int64_t>(days)).toYuan());
  if (bs.home || !bs.feesMonthly) {
    for (const char* fee : {"dsf", "swf", "dsf1", "swf1", "field1", "field2", "field3", "field4", "field5", "field6"})
      row.setValue(QLatin1String(fee), 0.0);
  }
  const Money total = BillTotal(ChargesOfRow(row), bs.roundToYuan);
  for (const char* column : {"zj", "ysje", "ssje"}) row.setValue(QLatin1String(column), total.toYuan());
  row.setValue(QStringLiteral("dxze"), bill::Capitals(total));
}

bool IsUnsetRentDate(const QDate& date) { return !date.isValid() || date == QDate(2000, 1, 1); }

bool StartMeterReading(HouseAndTenancy& h, db::Connection& connection, const BillSettings& settings,
                       db::Query& row, const QString& houseId, const QString& month, const QString& cycle,
                       QString* message) {
  const db::Query& tenancy = h.tenancy;
  if (!tenancy.isOpen() || tenancy.isEmpty()) {
    if (message) *message = QStringLiteral("该房间还未出租,不能进行抄表处理!");
    return false;
  }
  row.setValue(QStringLiteral("kh_id"), tenancy.value(QStringLiteral("kh_id")));
  row.setValue(QStringLiteral("jfdate"), tenancy.value(QStringLiteral("jfdate")));
  row.setValue(QStringLiteral("zfdate"), tenancy.value(QStringLiteral("startdate")));
  row.setValue(QStringLiteral("jzlx"), cycle);
  try {
    if (!h.house.isOpen()) LoadHouse(houseId, h.house);
    Tclass_ctr_CB(connection, settings)
        .PrepareReading(h, row, month, houseId, tenancy.asString(QStringLiteral("zkhname")), cycle,
                        tenancy.asString(QStringLiteral("jfdate")));
  } catch (const Refusal& e) {
    if (message) *message = e.message();
    return false;
  }
  return true;
}

bool StartMeterReading(db::Connection& connection, const BillSettings& settings, db::Query& row,
                       const QString& houseId, const QString& month, const QString& cycle, QString* message) {
  HouseAndTenancy h(connection);
  if (db::isNumber(houseId.trimmed()))
    OpenCurrentTenancy(h.tenancy, houseId);
  return StartMeterReading(h, connection, settings, row, houseId, month, cycle, message);
}

SettleStart StartSettle(DataModule& dm, db::Query& bills, const QString& houseId) {
  SettleStart s;
  const Clock::Held moment;
  AppState& state = dm.appState();
  if (!state.RightSettleCharges) {
    s.message = QStringLiteral("你没有每月抄表权力，不能进行操作！");
    return s;
  }
  db::Connection& c = *dm.connection();
  // The house, its tenancy and its last bill as one state of the file; nothing is written here.
  const db::ReadSnapshot snapshot(c);
  // Taken before anything is read: whatever is written afterwards makes the second half read again.
  const db::ChangeMark mark = db::CurrentChangeMark(c);
  // The house as the bill reads it, so that the readings below need not read it again.
  auto read = std::make_shared<HouseAndTenancy>(c);
  HouseAndTenancy& h = *read;
  const db::Query& house = h.house;
  if (db::isNumber(houseId.trimmed())) OpenHouse(h.house, houseId);
  if (!house.isOpen() || house.isEmpty()) {
    s.message = QStringLiteral("找不到编号为%1的房屋!").arg(houseId);
    return s;
  }
  s.houseCode = house.asString(QStringLiteral("code"));
  if (!house.asBool(QStringLiteral("expand10"))) {
    s.message = s.houseCode + QStringLiteral("房号还没出租，不能结算租金水电费用，请核对！");
    return s;
  }
  const QDate paidTo = house.asDate(QStringLiteral("zjyxq"));
  if (IsUnsetRentDate(paidTo)) {
    s.message = UnsetRentDateMessage(s.houseCode);
    return s;
  }
  state.CurrentFunctionCode = 28;
  s.month = db::datetext::yearMonthText(paidTo);

  bills.setConnection(&c);
  bills.open(kEmptyBills);
  OpenCurrentTenancy(h.tenancy, houseId);
  if (billExists(c, s.month, houseId, h.tenancy)) {
    s.next = SettleStart::Next::ExistingBill;
    return s;
  }
  bills.insert();
  bills.setValue(QStringLiteral("cb_year"), s.month.left(4));
  bills.setValue(QStringLiteral("cb_month"), s.month.right(2));
  bills.setValue(QStringLiteral("cbdatetime"), Clock::today());
  bills.setValue(QStringLiteral("fw_id"), house.value(QStringLiteral("id")));
  bills.setValue(QStringLiteral("fwcode"), house.asString(QStringLiteral("dxze")));
  bills.setValue(QStringLiteral("fw_code"), s.houseCode);
  bills.setValue(QStringLiteral("glc"), house.asString(QStringLiteral("expand30")));

  const QString cycle = h.tenancy.isEmpty() ? QString() : h.tenancy.asString(QStringLiteral("jzlx"));
  if (!StartMeterReading(h, c, BillSettings::of(dm), bills, houseId, s.month, cycle, &s.message)) {
    CancelSettle(bills);
    return s;
  }
  s.next = SettleStart::Next::EnterReadings;
  s.read = std::move(read);
  s.mark = mark;
  return s;
}

SettleResult FinishSettle(DataModule& dm, db::Query& bills, const QString& houseId,
                          const QString& month, const SettleStart* start) {
  SettleResult r;
  const Clock::Held moment;  // the bill, its audit row and its dates read the local time once
  db::Connection& c = *dm.connection();
  const BillSettings bs = BillSettings::of(dm);
  const QString houseCode = bills.asString(QStringLiteral("fw_code"));
  try {
    db::Transaction transaction(c);
    // What the first half read still holds when nothing was written since: no bill of the month
    // then, and the same house and tenancy.
    const bool unchanged = start && start->read && start->month == month &&
                           start->read->house.asString(QStringLiteral("id")) == houseId.trimmed() &&
                           start->mark == db::CurrentChangeMark(c);
    // Read once: nothing between here and the post writes to the house or the tenancy.
    HouseAndTenancy reread(c);
    if (!unchanged) {
      LoadHouseAndTenancy(houseId, reread);
      if (billExists(c, month, houseId.trimmed(), reread.tenancy)) {
        r.existingBill = true;
        CancelSettle(bills);
        return r;
      }
    }
    const int id = dm.NextId(QStringLiteral("cb"));
    bills.setValue(QStringLiteral("id"), id);
    QString number;
    if (!bs.home) {  // lodgehome finds its bills by id and keeps no document numbers
      dm.NextDocNumber(7, number);
      bills.setValue(QStringLiteral("dj_h"), number);
    }

    Tclass_ctr_CB ctr(c, bs);
    if (!unchanged) {
      // A later month read meanwhile went on from the readings before this one: this month can
      // no longer sit between them.
      const QString later = LaterStayBillMonth(c, houseId.trimmed(), month);
      if (!later.isEmpty())
        throw Refusal(QStringLiteral("该房号%1月份的账单已由其他操作员抄表，本月的刻度无法接续，请刷新后再试!").arg(later));
      // A reading saved meanwhile is where this one goes on from: the previous readings, dates and
      // balance are taken again, the readings typed are kept.
      std::array<QVariant, 4> typed;
      for (int m = 0; m < 4; ++m) typed[m] = bills.value(QLatin1String(MeterColumnsOf(m).reading));
      if (!StartMeterReading(reread, c, bs, bills, houseId, month,
                             reread.tenancy.asString(QStringLiteral("jzlx")), &r.message))
        throw Refusal(r.message);
      for (int m = 0; m < 4; ++m) bills.setValue(QLatin1String(MeterColumnsOf(m).reading), typed[m]);
    }
    const HouseAndTenancy& h = unchanged ? *start->read : reread;
    if (!ctr.ComputeBill(h, bills, month, &r.message)) {
      // The row stays in the dataset so that the clerk can correct the readings.
      r.readingRefused = true;
      return r;
    }
    SetBillPeriods(bills, static_cast<int>(h.tenancy.asInt(QStringLiteral("tq_ts"))), ctr.PaidUntil, month,
                   dm.appState().OperatorName,
                   ValidityRule::LaterOfBoth, bs.home);
    RedoTotalWithStepRent(ctr, bills, houseId, month, h);
    r.due = bills.asMoney(QStringLiteral("ysje"));

    {
      // The window drops the row once posted: no need to read it back. The bill and its audit
      // row are written in this command's transaction, which a failure of either rolls back.
      const PostWithoutReadBack quick(bills);
      const QString action =
          bills.state() == db::Query::State::Insert ? QStringLiteral("新增") : QStringLiteral("修改");
      bills.post();
      WriteAuditRow(dm, dm.appState().CurrentFunctionTitle, action, houseCode, bills.asString(QStringLiteral("lxr")));
    }
    if (!bs.home && !snapshot::UpdateReminderDate(c, houseCode, bs.utilitiesMonthly))
      throw db::Error(QStringLiteral("房屋的提醒日期不能更新"), QString());
    transaction.commit();
    r.posted = true;
    r.billId = id;
    r.docNumber = number;
  } catch (const Refusal& e) {
    r.message = e.message();
  } catch (const db::Error& e) {
    r.message = QStringLiteral("账单没有保存：") + e.message();
  }
  if (!r.posted && !r.readingRefused) {
    // The transaction rolled back; the dataset must not keep a row the file does not have.
    CancelSettle(bills);
  }
  return r;
}

void CancelSettle(db::Query& bills) {
  try {
    if (bills.state() == db::Query::State::Insert || bills.state() == db::Query::State::Edit) bills.cancel();
    bills.open(kEmptyBills);
  } catch (const db::Error&) {
    bills.close();
  }
}

}  // namespace bill
