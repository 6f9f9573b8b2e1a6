#pragma once
// The reports beyond the ledgers, the daily report and the monthly report by payment date, each
// against the documents: 对帐审核 by payment and by due date over a range and a house, 收入支出
// per day, 毛利 per month, the monthly report by due date, the year dashboard's money of each let
// house, the profit analysis's dated pages and deposits, and lodgehome's received and unreceived
// details and monthly roll.
#include <QDate>
#include <map>
#include <vector>

#include "simulator/ledger.h"

class DataModule;

namespace sim {

// Sums under names: a report's figures or the documents' own, compared name by name.
using Sums = std::map<QString, Money>;
void CompareSums(const Sums& want, const Sums& got, const QString& invariant, std::vector<Violation>* out);
// The year dashboard's money of each let house by the documents: "<code> 收租合计", "<code> 欠费"
// and "<code> 预收".
Sums DashboardMoney(const Snapshot& s, const QDate& today);

// The house overview, the rent falling due, the dashboard's counters, lists and single-house
// refresh, and the profit analysis's pages with their footers, against the documents; `turn`
// draws the month, basis, building and year of each.
std::vector<Violation> CheckReportViews(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                        const OtherMoneyBook& other, const QDate& today, int turn);

// `turn` picks the house the audit ledger is narrowed to (none every other turn).
std::vector<Violation> CheckMoreReports(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                        const OtherMoneyBook& other, const QDate& today, int turn);

// Every column of the reports' lines against the column of the document it shows: lodgehome's
// bill details and monthly roll, the year dashboard's lines, the daily report's balances.
std::vector<Violation> CheckReportColumns(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                          const QDate& today, int turn);

// The year dashboard's lines as BuildYearDashboard left them: what each copies of its house and
// current stay.
void CheckDashboardLineTexts(db::Connection& c, const Snapshot& s, std::vector<Violation>* out);
// The house overview's lines as BuildHouseOverview left them: what each copies of its house.
void CheckOverviewLineCopies(db::Connection& c, const Snapshot& s, std::vector<Violation>* out);

// The month columns and late days of the year dashboard's and the house overview's lines, the
// dashboard's rent falling due on a house's reminder day, and lodgehome's amounts due of the month
// received and new tenancies of its monthly roll; `turn` draws the house, month and basis.
std::vector<Violation> CheckLineMonths(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                       const OtherMoneyBook& other, const QDate& today, int turn);

// The fee columns of the daily report and of the audit ledger's list per day against the
// documents' fees, and lodgehome's 实收明细表's review marks and booking deposits of this month,
// the last and the months of reviewed paid bills.
std::vector<Violation> CheckReportFeeColumns(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                             const QDate& today);

// lodgehome's 实收汇总 and 实收明细表 of a month (yyyymm): every amount column of every line against
// the documents of each kind it shows.
void CheckHomeStatLines(db::Connection& c, const QString& month, std::vector<Violation>* out);
// Its 实收明细表's check-in lines (the page CheckHomeStatLines builds last): their dates and type.
void CheckHomeCheckinLineDates(db::Connection& c, const QString& month, std::vector<Violation>* out);
// The line of lodgehome's 实收明细表 or 未收明细表 a bill (a row of cb, every column) stands on: bills
// alike in every column the report groups by (two stays of one tenant on one house, read on the same
// day) share one line.
QString HomeDetailLineOf(const db::Query& bill);

}  // namespace sim
