#pragma once
// lodgehome's monthly statistics without widgets: the money received and the bills still open in
// one month (the four pages of 实收未收), and the monthly roll of every house (cb1). Each rebuild
// runs in one transaction: a failing statement rolls the whole rebuild back and is named.
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace home {

// The month text yyyymm of a year and a month (the month padded to two digits).
QString MonthText(int year, int month);

// What a rebuild did: empty `failed` when every statement ran; else what failed, and the work
// table is as it was before.
struct RebuildResult {
  QString failed;
  bool ok() const { return failed.isEmpty(); }
};

// Page 0 "本月实收统计": dzday := money received for the month, one line per source, house and
// tenant. Check-ins are chosen by the month of their start but dated by the month of payment.
RebuildResult BuildReceivedMonth(db::Connection& c, const QString& month);
// Page 1 "本月未收统计": the open bills of the month per house (dzday is not touched).
QString UnreceivedMonthSql(const QString& month);
// Page 2 "实收明细表": dzday := the money received line by line with the fee breakdown, kinds "★".
RebuildResult BuildReceivedDetail(db::Connection& c, const QString& month);
// Page 3 "未收明细表": dzday := the open bills of the month with the fee breakdown.
RebuildResult BuildUnreceivedDetail(db::Connection& c, const QString& month);
// The list of pages 0, 2 and 3.
QString LedgerListSql();

// The monthly roll: cb1 := the lines of the month (bills with readings, new tenancies, check-out
// refunds, one line for each house with none of them). Each check-in and check-out of the month
// stands on exactly one line of its house: its own tenant's, else (a refund) a line of the house
// without one, else a line of its own. progress(done, total) between the steps.
struct RollResult : RebuildResult {
  // Houses whose area is empty or no number: counted with area 0.
  QStringList badArea;
};
RollResult BuildMonthlyRoll(db::Connection& c, const QString& month,
                            const std::function<void(int, int)>& progress = {});
// The roll's list with the house's office, area (0 when it is no number; on the house's first line
// only), balance and rent date, and the area not let.
QString MonthlyRollSql();

}  // namespace home
