#include "common/engine/snapshot.h"

#include <QSet>
#include <vector>

#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace snapshot {
namespace {

struct RentedHouse {
  QString code;
  Money rent;  // expand5, the monthly rent; text that is no number counts 0
  QDate paidUntil;
  Money balance;
};

int monthKey(const QDate& d) { return d.year() * 100 + d.month(); }

std::vector<RentedHouse> rentedHouses(db::Connection& connection) {
  db::Query q(&connection);
  q.open(QStringLiteral("select code,expand5,zjyxq,yskye from baseinfo where flag=4 and expand10=true"));
  std::vector<RentedHouse> out;
  for (q.first(); !q.eof(); q.next())
    out.push_back({q.isNull(QStringLiteral("code")) ? QString() : q.asString(QStringLiteral("code")),
                   Money::fromVariant(q.value(QStringLiteral("expand5"))),
                   q.asDate(QStringLiteral("zjyxq")), q.asMoney(QStringLiteral("yskye"))});
  return out;
}

// Codes (without regard to case) of the houses whose current tenancy is paid beyond this month.
QSet<QString> paidBeyond(db::Connection& connection, int month) {
  db::Query q(&connection);
  q.open(QStringLiteral("select fw_code,zjyxq_zx from client_into where istrue=true"));
  QSet<QString> codes;
  for (q.first(); !q.eof(); q.next()) {
    const QDate until = q.asDate(QStringLiteral("zjyxq_zx"));
    if (until.isValid() && monthKey(until) > month && !q.isNull(QStringLiteral("fw_code")))
      codes.insert(q.asString(QStringLiteral("fw_code")).toLower());
  }
  return codes;
}

}  // namespace

QString DailyFigures::rateText() const { return Money::fromFen(rateHundredths).toPlainText(); }

std::optional<DailyFigures> ComputeDailySnapshot(db::Connection& connection, const QDate& today) {
  const int month = monthKey(today);
  const std::vector<RentedHouse> houses = rentedHouses(connection);
  const QSet<QString> beyond = paidBeyond(connection, month);

  Money counted, due, balances, overdueRent, overdueMonthlyRent;
  for (const RentedHouse& h : houses) {
    if (!h.code.isNull() && !beyond.contains(h.code.toLower())) counted += h.rent;
    balances += h.balance;
    if (!h.paidUntil.isValid()) continue;
    if (monthKey(h.paidUntil) == month) {
      due += h.rent;
    } else if (h.paidUntil < today) {
      // Months overdue counted as month boundaries from the paid-until date to today.
      const int months = (today.year() - h.paidUntil.year()) * 12 + today.month() - h.paidUntil.month();
      overdueRent += h.rent * months;
      overdueMonthlyRent += h.rent;
    }
  }
  if (counted.isZero()) return std::nullopt;

  DailyFigures f;
  f.day = today;
  f.rentCounted = counted;
  f.rentDue = due;
  f.outstanding = balances + overdueRent;
  // (1 - (E + U) / A) x 100, to two decimals.
  f.rateHundredths = (counted - due - overdueMonthlyRent).mulDiv(10000, counted.fen()).fen();
  return f;
}

std::optional<DailyFigures> SaveDailySnapshot(db::Connection& connection, const QDate& today) {
  db::Transaction transaction(connection);
  const std::optional<DailyFigures> f = ComputeDailySnapshot(connection, today);
  if (!f) return std::nullopt;
  const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
  connection.execute(QStringLiteral("delete from ws_zs where format(tjrq,'yyyymmdd')=%1")
                         .arg(db::quote(today.toString(QStringLiteral("yyyyMMdd")))));
  connection.execute(QStringLiteral("insert into ws_zs(tjrq,hj_zj,wsf,yskye,wcl) values(%1,%2,%3,%4,%5)")
                         .arg(db::quote(day), f->rentCounted.toPlainText(), f->rentDue.toPlainText(),
                              f->outstanding.toPlainText(), f->rateText()));
  transaction.commit();
  return f;
}

std::optional<DailyFigures> SaveDailySnapshot(db::Connection& connection) {
  return SaveDailySnapshot(connection, Clock::today());
}

bool UpdateReminderDate(db::Connection& connection, const QString& houseCode, bool utilitiesMonthly) {
  // Fixed texts with the house bound, run after every bill: one prepared statement each. A date
  // already right is left alone, so the house row is not written again (the date is stored in
  // the form the date function gives).
  static const QString fromRent = QStringLiteral(
      "UPDATE baseinfo SET zjyxq_ys = jet_dateplus(zjyxq, -(tq_ts)) WHERE flag = 4 AND expand10 = 1 AND code = ?1 "
      "AND zjyxq_ys IS NOT jet_dateplus(zjyxq, -(tq_ts))");
  static const QString fromUtilities = QStringLiteral(
      "UPDATE baseinfo SET zjyxq_ys = jet_dateplus(zjyxq_sd, -(tq_ts)) WHERE flag = 4 AND expand10 = 1 AND code = ?1 "
      "AND zjyxq_ys IS NOT jet_dateplus(zjyxq_sd, -(tq_ts))");
  try {
    connection.executeNative(utilitiesMonthly ? fromUtilities : fromRent, {houseCode});
    return true;
  } catch (const db::Error&) {
    return false;
  }
}

}  // namespace snapshot
