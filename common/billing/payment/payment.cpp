#include "common/billing/payment/payment.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/billing/bills/audit_rows.h"
#include "common/billing/bills/bill_corrections.h"
#include "common/billing/bills/bill_compute.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/payment/settle.h"
#include "common/engine/rent_increase.h"
#include "common/engine/dm_api.h"
#include "common/engine/listutil.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"

namespace bill {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QVariant dateText(const QDate& d) { return d.isValid() ? QVariant(d.toString(kDateFormat)) : QVariant(); }

void setMoney(db::Query& row, const QString& field, Money m) { row.setValue(field, m.toYuan()); }


// zj, ysje and ssje of a recomputed open bill.
void setTotals(db::Query& row, Money total) {
  setMoney(row, QStringLiteral("zj"), total);
  setMoney(row, QStringLiteral("ysje"), total);
  setMoney(row, QStringLiteral("ssje"), total);
}

Charges chargesWithoutShares(const db::Query& row) {
  Charges c = ChargesOfRow(row);
  c.sharedWaterShare = Money();
  c.sharedElecShare = Money();
  return c;
}

QString containsFilter(const QString& houseText, const QString& innerText) {
  return QStringLiteral(" and iif(isnull(fw_code),'',fw_code) like ") + db::quote(QLatin1Char('%') + houseText + QLatin1Char('%')) +
         QStringLiteral(" and iif(isnull(fwcode),'',fwcode) like ") + db::quote(QLatin1Char('%') + innerText + QLatin1Char('%'));
}

// A grace setting as whole days: empty, non-numeric or negative text gives no grace.
int graceDays(const QString& text) { return std::max(0, text.trimmed().toInt()); }

// A daily rate setting: empty, non-numeric, negative or non-finite text gives no fee.
double dailyRate(const QString& text) {
  const double rate = text.trimmed().toDouble();
  return std::isfinite(rate) && rate > 0 ? rate : 0.0;
}

// The open bill on the current row is still open and as the window read it.
void requireOpenAsRead(db::Query& bills) {
  bills.requireUnchanged();
  if (bills.asBool(QStringLiteral("isover"))) throw db::RowChanged(bills.sql());
}

// Runs a command on the bill window's row: "" when done, else why nothing was written (changed by
// another operator meanwhile, or the file's error after `failed`).
template <typename Work>
QString doneOrWhy(const QString& failed, Work&& work) {
  try {
    return work();
  } catch (const db::RowChanged& e) {
    return e.message();
  } catch (const db::Error& e) {
    return failed + e.message();
  }
}

// Why a bill of the stay cannot go while a later bill of the stay reads on from its readings and
// dates; empty when none does.
// Why a bill's new paid-up-to date cannot stand: a later bill of the stay goes on from its date.
QString laterBillTypeRefusal(const QString& later) {
  return QStringLiteral("该房号%1月份还有账单，它的租金期从本账单的租金有效期接续，不能再修改本账单的交租方式！")
      .arg(later);
}

QString laterBillRefusal(db::Connection& c, const db::Query& bills) {
  if (!bills.asBool(QStringLiteral("istrue"))) return QString();
  const QString later =
      LaterStayBillMonth(c, bills.value(QStringLiteral("fw_id")), bills.asString(QStringLiteral("thismonth")));
  if (later.isEmpty()) return QString();
  return QStringLiteral("该房号%1月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！").arg(later);
}

}  // namespace

QString LaterBillRefusal(db::Connection& c, const db::Query& bill) { return laterBillRefusal(c, bill); }

QString PaidUntilAssignment(const QString& column, int parameter) {
  // Dates are stored as sortable text: the later text is the later day.
  return QStringLiteral("%1=CASE WHEN ?%2 IS NULL OR ?%2<=coalesce(%1,'') THEN %1 ELSE ?%2 END")
      .arg(column)
      .arg(parameter);
}

QDate PaidUntilOfPayment(const db::Query& bill) {
  return bill.asMoney(QStringLiteral("fwzj")).isZero() ? QDate() : bill.asDate(QStringLiteral("zjyxq"));
}

bool LaterStayBillPaid(db::Connection& c, const QVariant& houseId, const QString& month) {
  return c
      .scalarNative(QStringLiteral("SELECT 1 FROM cb WHERE fw_id=?1 AND istrue=1 AND isover=1 AND fwzj>0 AND thismonth>?2 LIMIT 1"),
                    {houseId, month.trimmed()})
      .isValid();
}

int SettleDayAfterPayment(int billSettleDay, const QDate& paidTo) {
  if (!paidTo.isValid()) return -1;
  const int day = paidTo.day();
  if (day >= 29) return 0;
  return billSettleDay != 0 ? day : -1;
}

PaymentResult ConfirmPayment(DataModule& dm, db::Query& bills, Money due) {
  PaymentResult r;
  const AppState& state = dm.appState();
  if (!state.RightDataOperation) {
    r.message = kNoDataRightMessage;
    return r;
  }
  if (!bills.isOpen() || bills.isEmpty()) {
    r.message = QStringLiteral("没有可收费的抄表记录!");
    return r;
  }
  if (bills.state() == db::Query::State::Browse) bills.edit();
  const bool home = state.Product == ProductKind::Home;

  // The balance follows the amount shown when the cashier confirms.
  const Money paid = bills.asMoney(QStringLiteral("ssje"));
  r.balance = BalanceAfterPayment(due, paid);
  setMoney(bills, QStringLiteral("ssje"), paid);
  setMoney(bills, QStringLiteral("yskye"), r.balance);
  bills.setValue(QStringLiteral("oprman_sf"), state.OperatorName);
  bills.setValue(QStringLiteral("isover"), true);
  bills.setValue(QStringLiteral("dxze"), bill::Capitals(paid));

  const QVariant billId = bills.value(QStringLiteral("id"));
  const qlonglong houseId = bills.value(QStringLiteral("fw_id")).toLongLong();
  const QString houseCode = bills.asString(QStringLiteral("fw_code"));
  const QString tenant = bills.asString(QStringLiteral("lxr"));
  const QDate housePaidTo = PaidUntilOfPayment(bills);
  const Money change = r.balance - bills.asMoney(QStringLiteral("up_yskye"));
  try {
    db::Connection& c = *dm.connection();
    db::Transaction transaction(c);
    // Decided on the bill as it is now: another cashier, a batch charge or a correction may have
    // changed it since the window read it. Closing it only while open makes the payment once.
    bills.requireUnchanged();
    // The bills made from now on bring this one's balance in (close_seq).
    const QVariant closeSeq = BillSequence(c);
    c.executeNative(QStringLiteral("UPDATE cb SET isover=1, close_seq=?2 WHERE id=?1 AND isover=0"), {billId, closeSeq});
    if (c.changes() != 1) throw db::RowChanged();
    // The balance moves by this bill's change, so whatever else moved it meanwhile stays.
    c.executeNative(QStringLiteral("UPDATE baseinfo SET ") + PaidUntilAssignment(QStringLiteral("zjyxq"), 1) +
                        QStringLiteral(", ") + PaidUntilAssignment(QStringLiteral("zjyxq_sd"), 2) +
                        QStringLiteral(", yskye=round(coalesce(yskye,0)+?3,2) WHERE flag=4 AND id=?4"),
                    {dateText(housePaidTo), dateText(bills.asDate(QStringLiteral("zjyxq_sd"))), change.toYuan(), houseId});
    if (c.changes() != 1)
      throw db::Error(QStringLiteral("找不到账单的房屋（编号%1）").arg(houseId), QString());
    if (bills.fieldIndex(QStringLiteral("close_seq")) >= 0) bills.setValue(QStringLiteral("close_seq"), closeSeq);
    if (home) {
      // lodgehome finds bills by id: the payment's own audit row, then the bill's.
      WriteAuditRow(c, QStringLiteral("租户交钱"), QStringLiteral("收费"), QString(), QString(), state.OperatorName);
      dm.PostWithLog(bills, houseCode, tenant);
    } else {
      dm.PostDocument(bills, 7, houseCode, tenant);
    }
    // The terms the bill renews reach the house and the stay unless a later bill of the stay is
    // paid already: that one's are the newer and stand.
    ApplyStayTerms(c, houseId, state.Product);
    transaction.commit();
    r.paid = true;
    r.billId = billId.toLongLong();
  } catch (const db::RowChanged& e) {
    r.message = e.message();
  } catch (const db::Error& e) {
    r.message = QStringLiteral("收费没有保存：") + e.message();
  }
  return r;
}

QString OpenBillsSql(const QString& houseText, const QString& innerText) {
  return QStringLiteral("select * from cb where isover=false and istrue=true") + containsFilter(houseText, innerText) +
         QStringLiteral(" order by bm_id");
}

QString AllOpenBillsSql() { return QStringLiteral("select * from cb where isover=false and istrue=true order by bm_id"); }

QString OpenBillsOfCardSql(const QString& innerCode) {
  return QStringLiteral("select * from cb where isover=false and iif(isnull(fwcode),'',fwcode)=") + db::quote(innerCode) +
         QStringLiteral(" and istrue=true");
}

QString OpenBillSumsByClientSql() {
  QString sums;
  for (const char* f : {"fwzj", "dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6", "rsfy",
                        "lsfy", "ydfy", "mqfy", "ft_sf", "ft_df", "znj", "up_yskye"})
    sums += QStringLiteral(",sum(%1) as %1").arg(QLatin1String(f));
  return QStringLiteral("select thismonth,lxr,sum(ysje) as ysje") + sums +
         QStringLiteral(" from cb where isover=false and istrue=true group by thismonth,lxr order by thismonth,lxr");
}

QString SaveOpenBill(DataModule& dm, db::Query& bills) {
  if (!dm.appState().RightDataOperation) return kNoDataRightMessage;
  return doneOrWhy(QStringLiteral("保存失败："), [&] {
    bills.setValue(QStringLiteral("ssje"), bills.value(QStringLiteral("ysje")));
    bills.setValue(QStringLiteral("dxze"), bill::Capitals(bills.asMoney(QStringLiteral("ysje"))));
    db::Connection& c = *dm.connection();
    db::Transaction transaction(c);
    requireOpenAsRead(bills);
    // The window decided the new terms on the bills it had read: a later bill of the stay made
    // since goes on from the end of the stored rent period, which then stays. A bill without rent
    // ends no rent period: giving it rent (or taking its rent away) with its date kept moves where
    // the later bill's rent begins as much as a new date does.
    db::Query stored(&c);
    stored.open(QStringLiteral("select zjyxq,fwzj from cb where id=?"), {bills.value(QStringLiteral("id"))});
    const auto rentEnd = [](const db::Query& row) {
      return row.asMoney(QStringLiteral("fwzj")) > Money() ? row.asDate(QStringLiteral("zjyxq")) : QDate();
    };
    if (bills.asBool(QStringLiteral("istrue")) && !stored.isEmpty() && rentEnd(bills) != rentEnd(stored)) {
      const QString later =
          LaterStayBillMonth(c, bills.value(QStringLiteral("fw_id")), bills.asString(QStringLiteral("thismonth")));
      if (!later.isEmpty()) return laterBillTypeRefusal(later);
    }
    dm.PostWithLog(bills, bills.asString(QStringLiteral("fw_code")), bills.asString(QStringLiteral("lxr")));
    transaction.commit();
    return QString();
  });
}

namespace {

QDate RentStartOfOpenBill(db::Connection& c, const HouseAndTenancy& h, const db::Query& row);
QDate StayRentEnd(db::Connection& c, const QString& bills, const QVariantList& values);

// A bill of the current stay re-filed under another month by its period correction: the house's
// bills stay one a month, in the order of their periods. A later month would leave the bill's own
// month free to be read again, and the new bill would charge the rent and readings this one
// charges; an earlier month may not reach a month another bill of the house is filed under.
QString periodMonthRefusal(db::Connection& c, const db::Query& stored, const QString& month) {
  const QString was = stored.asString(QStringLiteral("thismonth")).trimmed();
  if (month > was)
    return QStringLiteral("本账单是%1月份的账单，移到%2月份后%1月份可以再抄表，会重复收取本账单的租金和水电，不能移到以后的月份！")
        .arg(was, month);
  if (month == was) return QString();
  const QVariant between = c.scalarNative(
      QStringLiteral("SELECT thismonth FROM cb WHERE fw_id=?1 AND istrue=1 AND id<>?2 AND thismonth>=?3 AND "
                     "thismonth<?4 ORDER BY thismonth DESC LIMIT 1"),
      {stored.value(QStringLiteral("fw_id")), stored.value(QStringLiteral("id")), month, was});
  if (between.isNull()) return QString();
  return QStringLiteral("该房号%1月份还有账单，本账单不能移到%2月份！").arg(between.toString(), month);
}

// The month of a bill that goes on from the stored bill's dates: a later month of its stay, or,
// for a bill of a stay that moved on by room changes, any bill of the stays it moved into. Empty
// when none does.
QString laterBillOfStayChain(db::Connection& c, const db::Query& stored) {
  if (stored.asBool(QStringLiteral("istrue")))
    return LaterStayBillMonth(c, stored.value(QStringLiteral("fw_id")), stored.asString(QStringLiteral("thismonth")));
  const QList<StayLink> stays = StayOnward(c, ClosedBill(stored));
  if (stays.size() < 2) return QString();
  QVariantList values, onwardValues;
  const QString own = StayChainBills(stays.mid(0, 1), values);
  values << stored.value(QStringLiteral("thismonth")) << stored.value(QStringLiteral("id"));
  const QString onward = StayChainBills(stays.mid(1), onwardValues);
  values += onwardValues;
  db::Query later(&c);
  later.open(QStringLiteral("select top 1 thismonth from cb where ((") + own +
                 QStringLiteral(") and thismonth>? and id<>?) or (") + onward + QStringLiteral(") order by thismonth"),
             values);
  return later.isEmpty() ? QString() : later.asString(QStringLiteral("thismonth"));
}

}  // namespace

QString SavePeriodCorrection(DataModule& dm, db::Query& row) {
  if (const QString refusal = ApplyPeriodCorrection(row); !refusal.isEmpty()) return refusal;
  const bool paid = row.asBool(QStringLiteral("isover"));
  return doneOrWhy(QStringLiteral("保存失败："), [&] {
    db::Connection& c = *dm.connection();
    db::Transaction transaction(c);
    // The bill as the window read it: still open or paid as it was, unchanged by another operator.
    if (paid)
      row.requireUnchanged();
    else
      requireOpenAsRead(row);
    db::Query stored(&c);
    stored.open(QStringLiteral("select * from cb where id=?"), {row.value(QStringLiteral("id"))});
    if (stored.isEmpty()) throw db::RowChanged(row.sql());
    if (stored.asBool(QStringLiteral("istrue")))
      if (const QString refused = periodMonthRefusal(c, stored, row.asString(QStringLiteral("thismonth")));
          !refused.isEmpty())
        return refused;
    // A later bill of the stay, in its house or one it moved to, charges its rent on from the
    // stored date: that date stays.
    if (row.asDate(QStringLiteral("zjyxq")) != stored.asDate(QStringLiteral("zjyxq"))) {
      const QString later = laterBillOfStayChain(c, stored);
      if (!later.isEmpty())
        return QStringLiteral("该房号%1月份还有账单，它的租金期从本账单的租金有效期接续，不能再修改本账单的收租时间段！")
            .arg(later);
    }
    // A bill that charges rent buys days after where its stay was paid to before it: an open bill
    // after the house's date, a paid one after the end of the check-in's or the stay's earlier
    // bills' rent. A rent end not after that date would charge its rent for no day.
    const QDate end = row.asDate(QStringLiteral("zjyxq"));
    if (stored.asBool(QStringLiteral("istrue")) && stored.asMoney(QStringLiteral("fwzj")) > Money() &&
        end != stored.asDate(QStringLiteral("zjyxq"))) {
      QDate from;
      if (paid) {
        from = StayRentEnd(c, QStringLiteral("id<>?3 AND (thismonth<?2 OR (thismonth=?2 AND id<?3))"),
                           {stored.value(QStringLiteral("fw_id")), stored.asString(QStringLiteral("thismonth")).trimmed(),
                            stored.value(QStringLiteral("id"))});
        if (IsUnsetRentDate(from)) from = QDate();
      } else {
        HouseAndTenancy h(c);
        bool loaded = true;
        try {
          LoadHouseAndTenancy(stored.asString(QStringLiteral("fw_id")), h);
        } catch (const Refusal&) {
          loaded = false;
        }
        if (loaded) from = RentStartOfOpenBill(c, h, stored);
      }
      if (from.isValid() && end <= from)
        return QStringLiteral("本账单的租金从%1以后收取，收租结束日期必须晚于%1！").arg(from.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // A paid bill is saved as the paid-bill window saves it: its stay and house take their dates
    // from it again.
    QString saved;
    if (paid)
      saved = SavePaidBill(dm, row);
    else
      PostBillWithAudit(dm, row);
    if (saved.isEmpty()) transaction.commit();
    return saved;
  });
}

QString DeleteOpenBill(DataModule& dm, db::Query& bills) {
  if (!dm.appState().RightDataOperation) return kNoDataRightMessage;
  if (!bills.isOpen() || bills.isEmpty()) return QString();
  return doneOrWhy(QStringLiteral("删除失败："), [&] {
    db::Connection& c = *dm.connection();
    db::Transaction transaction(c);
    requireOpenAsRead(bills);
    // A later bill of the stay reads on from this one's readings and dates: it goes first.
    if (const QString refused = laterBillRefusal(c, bills); !refused.isEmpty()) return refused;
    dm.DeleteWithLog(bills, bills.asString(QStringLiteral("fw_code")), QString());
    transaction.commit();
    return QString();
  });
}

void RecomputeOpenBill(db::Query& row, bool roundToYuan) {
  setTotals(row, BillTotal(ChargesOfRow(row), roundToYuan));
}

int TypeChangeMonths(const QString& cycle, bool home) {
  return home ? HomeCycleMonths(cycle) : rent::PaymentTypeMonths(cycle);
}

namespace {

// The end of the last rent period the house's current stay charged: its check-in's, or that of its
// bills with rent matching `bills` (a condition on cb with ?1 the house and further values bound).
// The house's few bills are read by its index: with isover in `bills` SQLite would otherwise walk
// every paid bill of the file.
QDate StayRentEnd(db::Connection& c, const QString& bills, const QVariantList& values) {
  const QVariant end = c.scalarNative(
      QStringLiteral("SELECT max(d) FROM (SELECT zjyxq_zx AS d FROM client_into WHERE istrue=1 AND fw_id=?1 "
                     "UNION ALL SELECT zjyxq FROM cb INDEXED BY cb_fw_id_month WHERE fw_id=?1 AND istrue=1 AND "
                     "fwzj>0 AND ") +
          bills + QLatin1Char(')'),
      values);
  return QDate::fromString(end.toString().left(10), Qt::ISODate);
}

// Where the open bill's rent begins: the house's date with the stay's earlier open bills counted;
// invalid when the house's date was never set.
QDate RentStartOfOpenBill(db::Connection& c, const HouseAndTenancy& h, const db::Query& row) {
  const QString month = row.asString(QStringLiteral("thismonth"));
  QDate from = PaidUntilBeforeBill(h, row, month);
  if (IsUnsetRentDate(from)) return QDate();
  // A later bill paid first has moved the house past this bill's months: its rent begins where the
  // check-in's and the stay's earlier bills' rent ended.
  if (row.asBool(QStringLiteral("istrue")) && LaterStayBillPaid(c, row.value(QStringLiteral("fw_id")), month)) {
    const QDate end = StayRentEnd(c, QStringLiteral("id<>?3 AND (thismonth<?2 OR (thismonth=?2 AND id<?3))"),
                                  {row.value(QStringLiteral("fw_id")), month.trimmed(), row.value(QStringLiteral("id"))});
    if (end.isValid() && end < from) from = end;
  }
  return from;
}

}  // namespace

QString ChangePaymentType(db::Query& row, const BillSettings& settings) {
  const bool home = settings.home;
  const QString cycle = row.asString(QStringLiteral("jzlx"));
  const Money monthly = row.asMoney(QStringLiteral("fwzj_new"));
  const QDate reading = row.asDate(QStringLiteral("cbdatetime"));
  // The house and stay of the bill; not loaded when they cannot be read (no house or stay).
  db::Connection* c = row.connection();
  std::optional<HouseAndTenancy> h;
  if (c) {
    h.emplace(*c);
    try {
      LoadHouseAndTenancy(row.asString(QStringLiteral("fw_id")), *h);
    } catch (const Refusal&) {
      h.reset();
    }
  }
  if (cycle == rent::DailyPaymentType()) {
    // The days from where the house is paid to (the reading date when that cannot be read) up to
    // the bill's paid-up-to date; a date before it charges nothing.
    const QDate paidTo = row.asDate(QStringLiteral("zjyxq"));
    const QDate from = h ? RentStartOfOpenBill(*c, *h, row) : reading;
    if (paidTo.isValid()) ChargeDaysMoved(row, settings, from, paidTo);
    setTotals(row, BillTotal(ChargesOfRow(row), settings.roundToYuan));
    return QString();
  }
  // lodgehome's window charges only its own types; a type of the engine it does not offer (set by a
  // forced change or an import) still moves the date by the engine's rule, and its rent stays.
  const int months = TypeChangeMonths(cycle, home);
  if (months > 0 || rent::PaymentTypeMonths(cycle) > 0) {
    // lodgehome's own rent rule steps a whole period for every settlement day but "0"; lodgedesk's
    // keeps the same-month rule of "月交租". The engine writes the day unpadded ("2013-12-5"): read
    // it with the engine's own reader.
    const QString settleDay = row.asString(QStringLiteral("jfdate"));
    QDate to = rent::DueDateFromText(home ? rent::HomeNextRentDueDate(cycle, settleDay, reading)
                                          : rent::NextRentDueDate(cycle, settleDay, reading));
    QDate from;
    bool kept = false;  // a later bill goes on from the bill's stored date
    if (c && to.isValid()) {
      if (h) from = RentStartOfOpenBill(*c, *h, row);
      // A later bill of the stay goes on from this bill's date: the date stays, a new rent is
      // charged over it, and a change of type that would move it is refused.
      const QString later = row.asBool(QStringLiteral("istrue"))
                                ? LaterStayBillMonth(*c, row.value(QStringLiteral("fw_id")), row.asString(QStringLiteral("thismonth")))
                                : QString();
      if (!later.isEmpty()) {
        db::Query stored(c);
        stored.open(QStringLiteral("select jzlx,zjyxq from cb where id=?"), {row.value(QStringLiteral("id"))});
        const QDate date = stored.isEmpty() ? row.asDate(QStringLiteral("zjyxq")) : stored.asDate(QStringLiteral("zjyxq"));
        if (to != date && !stored.isEmpty() && stored.asString(QStringLiteral("jzlx")) != cycle)
          return laterBillTypeRefusal(later);
        to = date;
        kept = true;
      }
    }
    // A date before where the rent begins charges nothing and moves up to it, but not under a later
    // bill: there it stays as it is.
    if (from.isValid() && to < from && !kept) to = from;
    if (months > 0) {
      // The rent of exactly the months the paid-up-to date moves over from where the bill's rent
      // begins; a date already beyond the new one stays. Without the house's date: the rent of
      // every period the paid-up-to date steps.
      const int charged = from.isValid() ? rent::MonthsMoved(from, to) : months;
      setMoney(row, QStringLiteral("fwzj"), monthly * charged);
      // The fees go with the months of rent charged (fees charged with every bill keep what the
      // bill has).
      if (h) Tclass_ctr_CB(*c, settings).FeesOverMonths(*h, row, row.asString(QStringLiteral("thismonth")), charged);
    }
    if (to.isValid()) row.setValue(QStringLiteral("zjyxq"), to);
  }
  // The shares of shared meters are part of what the tenant owes whatever his payment type.
  setTotals(row, BillTotal(ChargesOfRow(row), settings.roundToYuan));
  return QString();
}

LateFee LateFeeOf(const db::Query& row, const QDate& today, const Settings& settings) {
  LateFee f;
  const QDate reading = row.asDate(QStringLiteral("cbdatetime"));
  const int days = reading.isValid() ? static_cast<int>(reading.daysTo(today)) : 0;
  const int rentGrace = graceDays(settings.RentLateGraceDays);
  const int feeGrace = graceDays(settings.FeeLateGraceDays);
  f.overdueDays = days - rentGrace;

  Charges c = chargesWithoutShares(row);
  c.lateFee = Money();
  const Money sum = BillTotal(c, false);
  const Money rent = c.rent;
  // Each part counts the days past its own grace from the reading and is never below 0, so a
  // credit on the other charges does not lower the fee on the rent. Rounded to the fen once.
  const auto part = [days](Money base, int grace, double rate) {
    return std::max(0.0, base.toYuan() * std::max(0, days - grace) * rate);
  };
  f.fee = Money::fromYuan(part(rent, rentGrace, dailyRate(settings.RentLateFeeRate)) +
                          part(sum - rent, feeGrace, dailyRate(settings.FeeLateFeeRate)));
  // No late fee on the shares of shared meters, but they stay owed.
  const Charges all = ChargesOfRow(row);
  f.due = (sum + all.sharedWaterShare + all.sharedElecShare + f.fee).round(settings.RoundToYuan);
  return f;
}

void ComputeLateFee(db::Query& row, const QDate& today, const Settings& settings) {
  if (!row.isOpen() || row.isEmpty()) return;
  // Decided on the bill as it is now: another cashier may have paid or corrected it since the
  // window read it, and a paid bill keeps its amounts.
  db::Transaction transaction(*row.connection());
  requireOpenAsRead(row);
  const LateFee f = LateFeeOf(row, today, settings);
  if (row.state() == db::Query::State::Browse) row.edit();
  row.setValue(QStringLiteral("qfday"), f.overdueDays);
  setMoney(row, QStringLiteral("znj"), f.fee);
  // The total follows the amount due, so that a later edit of the bill starts from it.
  setMoney(row, QStringLiteral("zj"), f.due);
  setMoney(row, QStringLiteral("ysje"), f.due);
  setMoney(row, QStringLiteral("ssje"), f.due);
  row.setValue(QStringLiteral("dxze"), bill::Capitals(f.due));
  row.post();
  transaction.commit();
}

QString SelectedFeesInCapitals(const db::Query& row, const QString& selection) {
  static const char* const kItems[][2] = {{"1", "fwzj"},   {"2", "dsf"},    {"3", "swf"},    {"4", "field1"},
                                          {"5", "field2"}, {"6", "field3"}, {"7", "field4"}, {"8", "field5"},
                                          {"9", "field6"}, {"a", "rsfy"},   {"b", "lsfy"},   {"c", "ydfy"},
                                          {"d", "mqfy"}};
  Money sum;
  for (const auto& item : kItems)
    if (selection.contains(QLatin1String(item[0]))) sum += row.asMoney(QLatin1String(item[1]));
  QString text = listutil::AmountToCapitals(sum);
  for (const QChar unit : QStringLiteral("拾亿仟佰万元角分整")) text.replace(unit, QStringLiteral("  "));
  return text;
}

QString ReadingLockMessage(const db::Query& row, const QString& operatorName) {
  const QString holder = row.asString(QStringLiteral("cb_jsr")).trimmed();
  if (!holder.isEmpty() && holder != operatorName) return QStringLiteral("该数据已经加锁，你没有权力操作数据!");
  return QString();
}

QString PaidBillsSql(const QString& houseText, const QString& innerText, const QString& month) {
  // "isover<>false" rather than "=true": the month picks the rows, not an index over the paid
  // flag (in the order of the payment day) that nearly every bill shares.
  return QStringLiteral("select * from cb where isover<>false") + containsFilter(houseText, innerText) +
         QStringLiteral(" and thismonth=") + (db::isNumber(month) ? month : QStringLiteral("0")) +
         QStringLiteral(" order by cldate desc");
}

QString PaidBillOfDocSql(const QString& docNo) {
  return QStringLiteral("select * from cb where dj_h=") + db::quote(docNo);
}

PaidBillRules PaidBillRules::forProduct(ProductKind product) {
  if (product == ProductKind::Home) return {true, false, false, false, false, false, false};
  return {};
}

QString PaidBillOfNumberSql(const QString& number, ProductKind product) {
  if (!PaidBillRules::forProduct(product).byId) return PaidBillOfDocSql(number);
  const QString id = number.trimmed();
  return QStringLiteral("select * from cb where id=") + (db::isNumber(id) ? id : QStringLiteral("0"));
}

void RecomputePaidBill(db::Query& row, bool roundToYuan) {
  const Money total = BillTotal(ChargesOfRow(row), roundToYuan);
  setMoney(row, QStringLiteral("zj"), total);
  setMoney(row, QStringLiteral("ysje"), total);
  setMoney(row, QStringLiteral("yskye"), total - row.asMoney(QStringLiteral("ssje")));
}

// A paid bill as a closed document of its stay.
ClosedDocument ClosedBill(const db::Query& b) {
  const QVariant closeSeq = b.fieldIndex(QStringLiteral("close_seq")) >= 0 ? b.value(QStringLiteral("close_seq")) : QVariant();
  return {b.value(QStringLiteral("fw_id")), b.asString(QStringLiteral("hth")), b.asString(QStringLiteral("lxr")),
          b.asBool(QStringLiteral("istrue")), closeSeq, b.asDate(QStringLiteral("zfdate")), OfDeletedStay(b)};
}

namespace {

// What the bill moved its stay's balance by: what it charged less what it received. The balance it
// brought in was no charge of its own.
Money balanceMoved(const db::Query& b) {
  return b.asMoney(QStringLiteral("yskye")) - b.asMoney(QStringLiteral("up_yskye"));
}

}  // namespace

QString SavePaidBill(DataModule& dm, db::Query& bills) {
  if (!dm.appState().RightDataOperation) return kNoDataRightMessage;
  bills.setValue(QStringLiteral("dxze"), bill::Capitals(bills.asMoney(QStringLiteral("ssje"))));
  return doneOrWhy(QStringLiteral("保存失败："), [&] {
    db::Connection& c = *dm.connection();
    db::Transaction transaction(c);
    // A correction of the bill as the window read it: another operator's payment or correction
    // is not undone, and the balance moves from what is stored.
    bills.requireUnchanged();
    const QVariant id = bills.value(QStringLiteral("id"));
    db::Query stored(&c);
    stored.open(QStringLiteral("select * from cb where id=?"), {id});
    if (stored.isEmpty()) throw db::RowChanged(bills.sql());
    const PaidBillRules rules = PaidBillRules::forProduct(dm.appState().Product);
    // An open bill's balance reaches the house only when it is paid; a stay that ended was settled
    // at its check-out (MoveStayBalance moves nothing for it).
    const bool paid = stored.asBool(QStringLiteral("isover"));
    const ClosedDocument doc = ClosedBill(stored);
    const Money change = paid ? balanceMoved(bills) - balanceMoved(stored) : Money();
    MoveStayBalance(c, doc, change, dm.appSettings().RoundToYuan);
    if (rules.auditSave || !change.isZero())
      dm.PostWithLog(bills, bills.asString(QStringLiteral("fw_code")), bills.asString(QStringLiteral("lxr")));
    else
      bills.post();
    // The terms the bill renews may have been corrected: the stay takes them from its documents
    // again, and lodgedesk's house its dates when the bill's were corrected.
    if (const QList<StayLink> stays = paid ? StayOnward(c, doc) : QList<StayLink>(); !stays.isEmpty()) {
      StayTermDates dates;
      // The dates moved with the stay: the house it lives in now takes them, as a deletion does.
      if (rules.rollBackHouse) {
        dates.paidUntil = bills.asDate(QStringLiteral("zjyxq")) != stored.asDate(QStringLiteral("zjyxq"));
        dates.utilities = bills.asDate(QStringLiteral("zjyxq_sd")) != stored.asDate(QStringLiteral("zjyxq_sd"));
      }
      ApplyStayTerms(c, stays.last().houseId, dm.appState().Product, dates);
    }
    transaction.commit();
    return QString();
  });
}

QString DeletePaidBill(DataModule& dm, db::Query& bills) {
  db::Connection& c = *dm.connection();
  const QString houseCode = bills.asString(QStringLiteral("fw_code"));
  const PaidBillRules rules = PaidBillRules::forProduct(dm.appState().Product);
  const ClosedDocument doc = ClosedBill(bills);
  db::Transaction transaction(c);
  bills.requireUnchanged();
  // A later bill of the stay reads on from this one's readings and its rent from this one's date.
  if (const QString refused = laterBillRefusal(c, bills); !refused.isEmpty()) return refused;
  // The stay the bill belongs to, in this house or the one it moved to; none when it has ended
  // (its balance was settled at the check-out and the house is another stay's now).
  const QList<StayLink> stays = StayOnward(c, doc);
  // After a room change the stay's bills in the houses it moved to read on from the dates this one
  // left, which moved with it: they go first.
  if (stays.size() > 1) {
    QVariantList values;
    db::Query later(&c);
    later.open(QStringLiteral("select top 1 fw_code from cb where ") + StayChainBills(stays.mid(1), values), values);
    if (!later.isEmpty())
      return QStringLiteral("该租户换房后在%1还有账单，它的日期从本账单接续，请先删除以后的账单！")
          .arg(later.asString(QStringLiteral("fw_code")));
  }
  // The house goes back to where it stood before the bill: the day before the bill's rent period
  // began (every month it charged, a skipped one too); a bill without a period to its reading date.
  const QDate rentStart = bills.asDate(QStringLiteral("cb_update"));
  StayTermDates dates;
  if (rules.rollBackHouse && !stays.isEmpty()) {
    dates.paidUntilFallback = rentStart.isValid() ? rentStart.addDays(-1) : bills.asDate(QStringLiteral("cbdatetime"));
    dates.paidUntil = bills.asMoney(QStringLiteral("fwzj")) > Money() && dates.paidUntilFallback.isValid();
    dates.utilities = bills.asDate(QStringLiteral("zjyxq_sd")).isValid();
  }
  // The house's balance moves back by what the payment moved it (yskye - up_yskye), so whatever
  // else moved it since stays.
  const Money change = balanceMoved(bills);
  if (rules.auditDelete)
    dm.DeleteWithLog(bills, houseCode, bills.asString(QStringLiteral("lxr")));
  else
    bills.remove();
  if (rules.rollBackHouse) MoveStayBalance(c, doc, -change, dm.appSettings().RoundToYuan);
  // The terms and dates its payment renewed go back to those the stay's documents left give.
  if (!stays.isEmpty()) ApplyStayTerms(c, stays.last().houseId, dm.appState().Product, dates);
  transaction.commit();
  return QString();
}

namespace {

// The latest date the house's current stay's documents give in a column: its first check-in's own
// (a stay moved in by a room change only carries on what its earlier houses' payments left) and
// its paid bills' across its room changes that match `billFilter`. Invalid when none gives one.
QDate LatestStayDate(db::Connection& c, const QList<StayLink>& stays, const QString& stayColumn,
                     const QString& billColumn, const QString& billFilter) {
  db::Query q(&c);
  q.open(QStringLiteral("select %1 as d from client_into where id=?").arg(stayColumn), {stays.last().id});
  QDate latest = q.isEmpty() ? QDate() : q.asDate(QStringLiteral("d"));
  QDate billed;
  if (stays.size() == 1 && stays.last().current) {
    // A stay that never moved: the house's few bills by its index (with isover in the condition
    // SQLite would otherwise walk every paid bill of the file).
    const QVariant d = c.scalarNative(
        QStringLiteral("SELECT max(substr(%1,1,10)) FROM cb INDEXED BY cb_fw_id_month "
                       "WHERE fw_id=?1 AND istrue=1 AND isover=1 AND %2")
            .arg(billColumn, billFilter),
        {stays.last().houseId});
    billed = QDate::fromString(d.toString(), Qt::ISODate);
  } else {
    QVariantList values;
    const QString ofStay = StayChainBills(stays, values);
    q.open(QStringLiteral("select max(%1) as d from cb where isover=true and %2 and (%3)").arg(billColumn, billFilter, ofStay),
           values);
    billed = q.isEmpty() ? QDate() : q.asDate(QStringLiteral("d"));
  }
  if (billed.isValid() && (!latest.isValid() || billed > latest)) latest = billed;
  return latest;
}

QDate PaidRentEndOf(db::Connection& c, const QList<StayLink>& stays) {
  return LatestStayDate(c, stays, QStringLiteral("zjyxq_zx"), QStringLiteral("zjyxq"), QStringLiteral("fwzj>0"));
}

}  // namespace

QDate PaidRentEnd(db::Connection& c, const QVariant& houseId) {
  const QList<StayLink> stays = StayBackward(c, houseId);
  return stays.isEmpty() ? QDate() : PaidRentEndOf(c, stays);
}

void ApplyStayTerms(db::Connection& c, const QVariant& houseId, ProductKind product, const StayTermDates& dates) {
  const QList<StayLink> stays = StayBackward(c, houseId);
  if (stays.isEmpty()) return;
  const bool home = product == ProductKind::Home;
  db::Query stay(&c);
  stay.open(QStringLiteral("select id,fwzj,jzlx_old,jfdate_old,enddate_old,zjyxq_sd from client_into where id=?"),
            {stays.first().id});
  if (stay.isEmpty()) return;
  QVariantList values;
  const QString ofStay = StayChainBills(stays, values);
  db::Query paid(&c);
  paid.open(QStringLiteral("select fw_id,fwzj_new,jzlx,jfdate,zjyxq,enddate from cb where isover=true and fwzj>0 and (") +
                ofStay + QStringLiteral(") order by thismonth desc,id desc"),
            values);
  // Each term from the latest paid bill with rent that renews it, else from the check-in: the rent
  // is the house's own, so only its bills renew it; the payment terms moved with the stay.
  Money rent = stay.asMoney(QStringLiteral("fwzj"));
  QString cycle = stay.asString(QStringLiteral("jzlx_old"));
  // The check-in's own settlement day and contract end (NULL in files from before they were kept:
  // then what the stay holds stays).
  QVariant settleDay = home ? QVariant() : stay.value(QStringLiteral("jfdate_old"));
  QVariant contractEnd = dateText(stay.asDate(QStringLiteral("enddate_old")));
  bool rentFound = false, termsFound = false;
  for (paid.first(); !paid.eof() && !(rentFound && termsFound); paid.next()) {
    if (!rentFound && paid.value(QStringLiteral("fw_id")).toLongLong() == houseId.toLongLong() &&
        paid.asMoney(QStringLiteral("fwzj_new")) > Money()) {
      rent = paid.asMoney(QStringLiteral("fwzj_new"));
      rentFound = true;
    }
    if (termsFound) continue;
    // lodgedesk's bill renews the stay's terms only with a settlement day to pass on; lodgehome's
    // keeps its settlement day.
    const int day = home ? -1
                         : SettleDayAfterPayment(static_cast<int>(paid.asInt(QStringLiteral("jfdate"))),
                                                 paid.asDate(QStringLiteral("zjyxq")));
    if (!home && day < 0) continue;
    termsFound = true;
    cycle = paid.asString(QStringLiteral("jzlx"));
    if (!home) settleDay = day;
    contractEnd = dateText(paid.asDate(QStringLiteral("enddate")));
  }
  if (rent > Money())
    c.executeNative(QStringLiteral("UPDATE baseinfo SET expand5=?1 WHERE flag=4 AND id=?2"), {rent.toPlainText(), houseId});
  if (!cycle.isEmpty())
    c.executeNative(QStringLiteral("UPDATE client_into SET jzlx=?1, jfdate=coalesce(?2,jfdate), enddate=coalesce(?3,enddate) "
                                   "WHERE id=?4"),
                    {cycle, settleDay, contractEnd, stay.value(QStringLiteral("id"))});
  if (dates.paidUntil) {
    // The end of the last rent period still paid: the stay's check-in or a paid bill left.
    const QDate end = PaidRentEndOf(c, stays);
    const QDate to = end.isValid() ? end : dates.paidUntilFallback;
    if (to.isValid())
      c.executeNative(QStringLiteral("UPDATE baseinfo SET zjyxq=?1 WHERE flag=4 AND id=?2"), {dateText(to), houseId});
  }
  if (dates.utilities) {
    // The utilities are paid up to the latest paid bill's date for them, else the check-in's.
    const QDate sd = LatestStayDate(c, stays, QStringLiteral("zjyxq_sd"), QStringLiteral("zjyxq_sd"), QStringLiteral("1=1"));
    if (sd.isValid())
      c.executeNative(QStringLiteral("UPDATE baseinfo SET zjyxq_sd=?1 WHERE flag=4 AND id=?2"), {dateText(sd), houseId});
  }
}

}  // namespace bill

namespace bill {

namespace {
QString printedBy(const QString& operatorName, const QDateTime& now) {
  return QLatin1Char(',') + db::quote(operatorName) + QStringLiteral(" as kdr,") +
         db::quote(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QStringLiteral(" as kdrq");
}
}  // namespace

QString RentPeriodColumn(bool home) {
  return QStringLiteral("iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.") +
         (home ? QStringLiteral("cb_thisdate") : QStringLiteral("zjyxq")) + QStringLiteral(")) as myrq");
}

QString PaidBillPrintSql(qlonglong billId, const QString& operatorName, const QDateTime& now, bool home) {
  return QStringLiteral("select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,") +
         RentPeriodColumn(home) +
         QStringLiteral(",iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq") +
         printedBy(operatorName, now) +
         QStringLiteral(" from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and c.flag=4 "
                        "and a.fw_id=c.id and a.id = ") +
         QString::number(billId);
}

QString ClientBillPrintSql(const QString& month, const QString& tenant, const QString& operatorName,
                           const QDateTime& now) {
  return QStringLiteral(
             "select cb_year as nf,cb_month as yf,*,iif(fwzj<0,'',Cstr(cb_update)+'至'+Cstr(zjyxq)) as myrq,"
             "iif(fwzj<0,'',Cstr(up_cbdatetime)+'至'+Cstr(cbdatetime)) as cbrq") +
         printedBy(operatorName, now) +
         QStringLiteral(" from cb where isover=false and istrue=true and thismonth=") +
         (db::isNumber(month) ? month : QStringLiteral("0")) + QStringLiteral(" and lxr=") + db::quote(tenant);
}

}  // namespace bill
