#pragma once
// The year rent-status dashboard: one line per house in the work table start_month_yw with a
// status code per month of the chosen year, this month's rent due and received, arrears,
// prepaid rent, contract figures and late days; its counters and list filters. No widgets.
#include <QDate>
#include <QString>
#include <array>
#include <QHash>
#include <functional>
#include <vector>

#include "platform/core/money.h"

namespace db {
class Connection;
}

namespace dash {

// Status codes of a month of the chosen year.
enum MonthCode { kNone = 0, kBillPaid = 1, kPaidAtCheckin = 2, kCovered = 3 };

// The computed part of one line of start_month_yw and what the computation reads of it.
struct YearLine {
  QString houseCode;   // fw_code
  bool let = false;    // expand10
  QString paymentType; // jzlx
  Money rent;          // zj: monthly rent
  Money balance;       // yskye
  Money contractRent;  // htze
  QDate paidUntil;     // zjyxq

  std::array<int, 12> month{};     // month1..month12
  std::array<Money, 12> monthRent; // zj1..zj12
  Money collected;                 // hj: rent collected under the contract
  qint64 lateDays = 0;             // cjts
  double completion = 0;           // ht_wcl
  Money dueThisMonth;              // byws
  Money arrears;                   // dqqf
  Money prepaid;                   // dqys
  Money paidThisMonth;             // bysf
  Money bookingDeposit;            // dj
};

// A rent period as yyyymm texts with the amount it carries.
struct RentPeriod {
  QString from;
  QString to;
  Money amount;
};

// What the computation reads of a line's house: the contract's paid bills (bill-month order)
// and check-ins, their totals, and the booking deposits held on the house code.
struct LineHistory {
  std::vector<RentPeriod> bills;     // only those that can touch the chosen year are needed
  std::vector<RentPeriod> checkins;
  Money billRent;                    // sum of fwzj over every paid bill of the contract
  qint64 lateDays = 0;               // sum of the days from period start to payment
  Money bookings;                    // sum of the booking rows (offsets negative)
};

// The routines on one line (one row of start_month_yw): the full fill runs them on every line,
// the single-house refresh on its own, so both give the same line.

// Marks the months of the period [from, to] that fall in the year with the code (bill paid or
// paid at check-in); a bill also records its rent against each month it marks first. Months
// already marked keep their code, except that a period running from before the year to after
// it marks all twelve months. Nothing for an empty bound, an end before the start, or a period
// wholly before or after the year.
void MarkRentMonthsRow(YearLine& line, const QString& from, const QString& to, Money amount,
                       const QString& year, MonthCode code);
// Months of the year up to the paid-until month (yyyymm) that are still unmarked become covered.
void MarkCoveredMonthsRow(YearLine& line, const QString& year, const QString& paidUntilMonth);
// A let line whose paid-until date lies in this month owes one period's rent now.
void CalcDueThisMonthRow(YearLine& line, const QDate& today);
// A let line with nothing due, overdue or prepaid beyond next month counts one period as received.
void CalcPaidThisMonthRow(YearLine& line);

// The month codes of a line from its contract's history: paid bills, then check-ins, then the
// months up to the paid-until date; the late days of a let line.
void MarkMonths(YearLine& line, const LineHistory& history, const QString& year);

// The histories of the lines' contracts, read in a few statements for all houses at once, or
// for the one house given (houseCode not empty).
class Histories {
 public:
  Histories(db::Connection& c, const QString& year, const QString& houseCode);
  LineHistory of(const QString& houseCode, const QString& contract) const;

 private:
  LineHistory& at(const QString& houseCode, const QString& contract);
  QHash<QString, LineHistory> contracts_;
  QHash<QString, Money> bookings_;
};

// Every computed column of a line from its start values (as the inserts leave them: hj the
// check-in's prepaid rent, the rest 0) and its history, for the year and today.
void ComputeLine(YearLine& line, const LineHistory& history, const QString& year, const QDate& today);

// A condition: the date column lies in the month (yyyymm); a time of day on the last day counts.
// A month text that is no month gives a condition no row meets.
QString InMonth(const QString& column, const QString& month);

// Calendar months from a to b, as Jet's DateDiff("m") counts them.
int MonthsBetween(const QDate& a, const QDate& b);

struct Options {
  QString year;                  // the year box
  QString houseFilter;           // part of a house code; empty: every house
  bool utilitiesMonthly = false; // reminder dates count from zjyxq_sd
  int contractExpiryDays = 60;
};

// The first fill of start_month_yw: the reminder dates of the let houses, then one line per
// let house with its current tenancy and one per vacant house; the conditions narrow the let
// houses (columns of baseinfo a and client_into b) and the vacant ones (baseinfo columns).
void InsertLines(db::Connection& c, bool utilitiesMonthly, const QString& letCondition,
                 const QString& vacantCondition);

// "分析数据": rebuilds start_month_yw for the year in one transaction (a failure leaves the
// previous lines); progress(done, total) is called once per house.
void BuildYearDashboard(db::Connection& c, const Options& options,
                        const std::function<void(int, int)>& progress = {});

// Recomputes the line of one house after an operation on it, exactly as a rebuild would make
// it: the line is taken anew from the house and its current tenancy and then computed. Nothing
// happens when the table holds no line of that house. Returns whether a line was refreshed.
bool RefreshHouseRow(db::Connection& c, const QString& houseCode, const Options& options);

// The list filters of the window.
enum class ListFilter { All, Vacant, Booked, Overdue, DueNow, ContractEnding };
QString ListSql(ListFilter filter, const QString& houseFilter, const QDate& today, int contractExpiryDays);

struct Counters {
  int vacant = 0, booked = 0, overdue = 0, dueNow = 0, contractEnding = 0;
};
Counters CountLines(db::Connection& c, const QDate& today, int contractExpiryDays);

// For the let lines whose paid-until month is the month (yyyymm): their open bills of the month
// give this month's receivable with its fee breakdown; without one, a month's rent. The bills
// of the month are those billed for it, or (byPaidUntil) those whose paid-until date lies in it.
void AddMonthReceivables(db::Connection& c, const QString& month, bool byPaidUntil = false);

}  // namespace dash
