#pragma once
// How late the current tenants pay: the client quality ranking (late days summed over the
// settled bills of each let house's contract, taken from the month overview of the previous
// month) and the late-day list of one house and client. No widgets.
#include <QDate>
#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace quality {

// The month analysed: the calendar month before today, and its 15th as the reference day.
struct AnalysisMonth {
  int year = 0;
  int month = 0;
  QDate reference;
};
AnalysisMonth AnalysisMonthOf(const QDate& today);

// Rebuilds start_month_yw as the month overview of the analysis month (reference day the
// 15th), which gives every let line its late days cjts; one transaction, a failure leaves the
// previous lines and throws db::Error. progress(done, total) steps through the houses.
void BuildLatePayerTable(db::Connection& c, const QDate& today, bool utilitiesMonthly,
                         const std::function<void(int, int)>& progress = {});

// The ten let lines that paid latest (khname, cjts: days late), latest first.
QString WorstClientsSql();
// The ten let lines that paid furthest ahead (khname, cjts: days ahead as a positive number),
// furthest ahead first.
QString BestClientsSql();

}  // namespace quality

namespace latedays {

// The settled bills of a house and client paid before or after the start of their rent period:
// thismonth, glc, fw_code, lxr, cb_update, cldate and ts (days from period start to payment),
// in bill-month order. Bills paid on the first day, or without a payment date, are left out.
QString LateBillsSql(const QString& houseCode, const QString& client);

}  // namespace latedays
