#pragma once
// The house overview: for a chosen year and month (and optionally one building) one line per
// house in start_month_yw with the month codes of the year, the month's state, the money
// received and still due in the month by fee, arrears, prepaid rent and booking deposits, and
// extra lines for a check-out ("(退)") and a new check-in ("(入)") in a month whose bill was paid.
// Two ways of assigning money to the month: by due date and by rent collected. No widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace overview {

struct Options {
  int year = 0;
  int month = 0;                  // 1..12
  QString building;               // part of a building number; blank: every house
  bool byRentCollected = false;   // "收取租金查询"; else "应收日期查询"
  bool utilitiesMonthly = false;  // reminder dates count from zjyxq_sd
  QDate today;                    // the clock's day (invalid: Clock::today())
};

// The day of the query: the chosen year and month with today's day, cut to the month's last day
// when the month is shorter (the 31st in April is the 30th, the 29th of February in 2023 the 28th).
QDate QueryDate(int year, int month, const QDate& today);
// The same cut for a day one year back from a date (29 February gives 28 February).
QDate OneYearBack(const QDate& day);

// The month as yyyymm text, month always two digits.
QString MonthText(int year, int month);

// Rebuilds start_month_yw for the query in one transaction (a failure leaves the previous lines
// and throws db::Error). progress(done, total) steps through the houses, then the month's
// receivables and receipts.
void BuildHouseOverview(db::Connection& c, const Options& options,
                        const std::function<void(int, int)>& progress = {});

// The receipts of a month (yyyymm) on the lines that owe nothing beyond their balance or have
// paid in advance: the settled bills of the month (byPaidUntil: whose paid-until date lies in the
// month) with their fees; without a bill, the check-ins that started in the month (byPaidUntil:
// whose prepaid period ends in it); a check-out in the month adds a line "house(退)", a check-in in
// a month with a paid bill a line "house(入)". Lines added here are not visited again.
void AddMonthReceipts(db::Connection& c, const QString& month, bool byPaidUntil,
                      const std::function<void(int, int)>& progress = {});

// The list of the last query, by display order.
QString OverviewListSql();

}  // namespace overview
