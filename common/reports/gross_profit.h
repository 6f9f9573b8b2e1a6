#pragma once
// Gross profit per month of a year: income and cost of each source (check-in charges, other
// income, expenses, bookings, check-outs, bills, extra fees) by month into stat_tj, rebuilt in
// one transaction. Income is what each document charged, not what was received: a balance a bill
// or extra fee brings in from the house was charged by the document before it and is not counted
// again; deposits are left out.
#include <functional>
#include <QString>

namespace db {
class Connection;
}

namespace grossprofit {

// Rebuilds stat_tj (thismonth, je income, je1 cost); step(done, 10) after each source.
void BuildGrossProfit(db::Connection& c, int year, const std::function<void(int, int)>& step = {});
// Month and gross profit (income minus cost, an empty value counted as 0).
QString GrossProfitSql();

}  // namespace grossprofit
